// HTTP GET through the browser's fetch (emscripten's fetch API), as the remote settings' client
// in the page. The browser follows redirects itself, over http and https only, and applies its
// own cross-origin rules; the total time and the body's size are bounded here. Under node
// (the headless game) there is no fetch: every request fails at once.
#pragma once

#include <memory>

#include "platform/HttpClient.h"

namespace rf::web {

std::unique_ptr<HttpClient> CreateFetchHttpClient();

}  // namespace rf::web
