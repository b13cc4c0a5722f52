// HTTP GET requests on libcurl: each request on a thread of its own, within its limits (time,
// body size, redirects), http and https only, with the peer's certificate checked.
#pragma once

#include <memory>

#include "platform/HttpClient.h"

namespace rf {

std::unique_ptr<HttpClient> CreateCurlHttpClient();

}  // namespace rf
