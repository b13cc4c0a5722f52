// HTTP GET requests for the platform's own services (the remote settings), run by a backend
// (curl/) off the game thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/HttpRequest.h"

namespace rf {

// Bounds of one request; the defaults suit a small settings file on a phone network.
struct HttpLimits {
    int connectTimeoutMs = 3000;      // to have a connection
    int totalTimeoutMs = 5000;        // for the whole request, redirects included
    size_t maxBodyBytes = 64 * 1024;  // a longer answer fails
    int maxRedirects = 3;             // more fail
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts a GET of url within limits; http and https only, for redirects too. The request
    // finishes on its own; destroying the client cancels and waits for what is in flight.
    virtual std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpLimits& limits) = 0;
};

}  // namespace rf
