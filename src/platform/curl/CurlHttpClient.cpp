#include "platform/curl/CurlHttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <thread>
#include <vector>

namespace rf {

namespace {

// libcurl is opened at the first request, not with the program: with the TLS libraries it
// pulls in, loading it cost every start of the game about 4 ms, and most runs fetch nothing.
struct Curl {
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    std::string error;  // why it cannot be used; empty when it can
};

template <class F>
void Find(void* lib, const char* name, F& f, std::string& error) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    if (!f && error.empty()) error = std::string("libcurl has no ") + name;
}

Curl OpenCurl() {
    Curl c;
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        c.error = std::string("cannot load libcurl (") + (why ? why : "libcurl.so.4") + ")";
        return c;
    }
    CURLcode (*globalInit)(long) = nullptr;
    Find(lib, "curl_global_init", globalInit, c.error);
    Find(lib, "curl_easy_init", c.easyInit, c.error);
    Find(lib, "curl_easy_setopt", c.easySetopt, c.error);
    Find(lib, "curl_easy_perform", c.easyPerform, c.error);
    Find(lib, "curl_easy_getinfo", c.easyGetinfo, c.error);
    Find(lib, "curl_easy_cleanup", c.easyCleanup, c.error);
    Find(lib, "curl_easy_strerror", c.easyStrerror, c.error);
    if (c.error.empty() && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.error = "cannot start libcurl";
    return c;  // the library stays loaded: requests may run until the program ends
}

// Opened on the game thread by the first request, before any request thread starts (the
// global set-up of libcurl is not safe against other threads using it).
const Curl& Lib() {
    static const Curl lib = OpenCurl();
    return lib;
}

struct Transfer {
    std::shared_ptr<HttpRequest> request;
    HttpLimits limits;
    std::string body;
    bool tooLarge = false;
};

// Returning less than the n bytes handed in makes libcurl stop. The sum is tested before
// appending, so with a limit of 1000 and 900 held, a block of 100 fits and one of 101 ends the
// transfer with the body still at 900.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->limits.maxBodyBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
}

// libcurl calls this while a transfer runs, and a nonzero result ends it with
// CURLE_ABORTED_BY_CALLBACK, which Run reports as cancelled.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->request->cancelled() ? 1 : 0;
}

void Run(Transfer t, std::string url) {
    const Curl& lib = Lib();
    CURL* curl = lib.easyInit();
    if (!curl) {
        t.request->Finish(0, {}, "cannot start a request");
        return;
    }
    lib.easySetopt(curl, CURLOPT_URL, url.c_str());
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easySetopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(t.limits.maxRedirects));
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.limits.connectTimeoutMs));
    lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(t.limits.totalTimeoutMs));
    lib.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limits.maxBodyBytes));
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);  // timeouts without signals, safe on threads
    lib.easySetopt(curl, CURLOPT_USERAGENT, "ringfall");
    lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    lib.easySetopt(curl, CURLOPT_WRITEDATA, &t);
    lib.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    lib.easySetopt(curl, CURLOPT_XFERINFODATA, &t);

    CURLcode code = lib.easyPerform(curl);
    long status = 0;
    lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib.easyCleanup(curl);

    std::string error;
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        error = "the answer is larger than " + std::to_string(t.limits.maxBodyBytes) + " bytes";
    else if (code == CURLE_ABORTED_BY_CALLBACK)
        error = "cancelled";
    else if (code == CURLE_OPERATION_TIMEDOUT)
        error = "no answer within " + std::to_string(t.limits.totalTimeoutMs) + " ms";
    else if (code != CURLE_OK)
        error = lib.easyStrerror(code);
    // Only a whole answer has a status worth reporting as the server's.
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT || code == CURLE_COULDNT_RESOLVE_HOST)
        status = 0;
    t.request->Finish(static_cast<int>(status), error.empty() ? std::move(t.body) : std::string(), std::move(error));
}

class CurlHttpClient : public HttpClient {
public:
    // Cancel comes before join, or the join would wait for the transfer to run its full course.
    ~CurlHttpClient() override {
        for (auto& [request, thread] : running_) {
            request->Cancel();
            thread.join();
        }
    }

    std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpLimits& limits) override {
        // Threads of requests that have finished are joined here, so a long run keeps few.
        std::erase_if(running_, [](auto& r) {
            if (!r.first->isDone()) return false;
            r.second.join();
            return true;
        });
        auto request = std::make_shared<HttpRequest>();
        if (const std::string& error = Lib().error; !error.empty()) {
            request->Finish(0, {}, error);
            return request;
        }
        running_.emplace_back(request, std::thread(&Run, Transfer{request, limits, {}, false}, url));
        return request;
    }

private:
    std::vector<std::pair<std::shared_ptr<HttpRequest>, std::thread>> running_;
};

}  // namespace

std::unique_ptr<HttpClient> CreateCurlHttpClient() { return std::make_unique<CurlHttpClient>(); }

}  // namespace rf
