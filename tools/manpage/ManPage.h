// The ringfall(6) manual page, written in the man macros from the program's table of flags
// (app/Flags.h), so the page lists what the parser takes, as --help does.
#pragma once

#include <string>
#include <vector>

#include "app/Flags.h"

namespace rf::manpage {

struct PageInfo {
    std::string version;  // "1.0.0"
    std::string date;     // "2027-01-03"
};

// The whole page: name, synopsis, description, the options by section in the table's order,
// exit status, files, the licence.
std::string ManPage(const std::vector<app::FlagInfo>& flags, const char* exitStatus,
                    const PageInfo& info);

// Text as roff prints it: backslashes doubled, hyphens as hyphens (\-), a line's leading dot or
// quote protected.
std::string Roff(const std::string& text);

}  // namespace rf::manpage
