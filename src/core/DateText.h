// Dates read back from the text strftime wrote (C's strptime is JavaScript in the browser
// build, a kilobyte of script).
#pragma once

#include <ctime>
#include <string_view>

namespace rf {

// Reads text as strftime writes fmt with C's English names: a blank in fmt stands for any
// number of blanks, %A and %B take a day or month name in full or its first three letters in
// any case, %d %m %H %M %S one or two digits and %Y up to four, in their range; other
// characters stand for themselves. Blanks may follow, nothing else. Sets the fields read, the
// others 0; false for any other conversion.
bool ReadDate(std::string_view text, const char* fmt, std::tm& tm);

}  // namespace rf
