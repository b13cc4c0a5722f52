// Writes the ringfall(6) manual page from the program's table of flags:
//   ringfall-manpage VERSION DATE OUT_FILE
#include <fstream>
#include <iostream>

#include "app/Flags.h"
#include "manpage/ManPage.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: ringfall-manpage VERSION DATE OUT_FILE\n";
        return 2;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << rf::manpage::ManPage(rf::app::FlagTable(), rf::app::kExitStatus, {argv[1], argv[2]});
    out.close();
    if (!out) {
        std::cerr << "ringfall-manpage: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
