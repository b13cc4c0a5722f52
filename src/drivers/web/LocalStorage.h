// The page's window.localStorage as TextStorage, and the browser's preference store on it.
// Where there is no localStorage (node, storage switched off) every call fails with a reason.
#pragma once

#include <memory>

#include "drivers/web/TextStorage.h"
#include "platform/Prefs.h"

namespace rf::web {

std::unique_ptr<TextStorage> CreateLocalStorage();

}  // namespace rf::web

namespace rf::Prefs {
// A WebPrefStore on localStorage under the key "ringfall.prefs".
std::unique_ptr<PrefStore> CreateBrowserStore();
}  // namespace rf::Prefs
