// What the game tells its page (web/index.html) as it goes: Module.rfEvent(name, text), when
// the page has it. The page draws its own controls from them (the share control, the replay's
// offer at its end).
#pragma once

#include <string>

namespace rf::web {

void TellPage(const std::string& name, const std::string& text);

// The replay a shared link carries (Module.rfSharedReplay: the text after "#replay=" in the
// page's address, as the page found it); "" when the page has none.
std::string SharedReplayText();

}  // namespace rf::web
