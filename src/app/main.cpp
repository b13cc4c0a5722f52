// The ringfall program: parses the flags and runs the game with the bot at hand (see --help).
#include <iostream>

#include "app/Flags.h"
#include "app/Runner.h"
#include "bot/Autoplay.h"

int main(int argc, char** argv) {
    rf::app::ParseResult parsed =
        rf::app::ParseFlags(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "ringfall: " << parsed.error << "\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << rf::app::HelpText();
        return 0;
    }
    return rf::app::Run(parsed.options, std::cerr, &rf::bot::StartAutoplay);
}
