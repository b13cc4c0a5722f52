/*
 * Runs one blocking libcurl transfer per thread. Get starts a thread on Run, which hands the
 * outcome to the HttpRequest through Finish. Caller and thread share only that request: cancelling
 * goes in through it, where OnProgress sees it, and the result comes out. The client keeps each
 * request beside its thread until a later Get or the destructor joins it.
 */
#include "drivers/curl/CurlHttpClient.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>
#include <vector>

namespace rf {

namespace {

// Lives as Run's own parameter, so the raw pointers given to libcurl stay valid until
// curl_easy_perform returns.
struct Transfer {
    std::shared_ptr<HttpRequest> request;
    HttpLimits limits;
    std::string body;
    bool tooLarge = false;
};

// The size is checked before appending, so body never exceeds the limit: with a limit of 1000 and
// 900 bytes held, a chunk of 100 is kept and one of 101 ends the transfer.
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

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->request->cancelled() ? 1 : 0;
}

void Run(Transfer t, std::string url) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        t.request->Finish(0, {}, "cannot start a request");
        return;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(t.limits.maxRedirects));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.limits.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(t.limits.totalTimeoutMs));
    // Refuses early when the server announces its size; an answer of unannounced length is caught
    // by OnBody.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(t.limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // timeouts without signals, safe on threads
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "ringfall");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default; without this OnProgress would not run and a cancel would
    // go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);

    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    std::string error;
    // tooLarge comes first because OnBody's stop arrives as a plain write error, whose own text
    // would hide the reason.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        error = "the answer is larger than " + std::to_string(t.limits.maxBodyBytes) + " bytes";
    else if (code == CURLE_ABORTED_BY_CALLBACK)
        error = "cancelled";
    else if (code == CURLE_OPERATION_TIMEDOUT)
        error = "no answer within " + std::to_string(t.limits.totalTimeoutMs) + " ms";
    else if (code != CURLE_OK)
        error = curl_easy_strerror(code);
    // Only a whole answer has a status worth reporting as the server's.
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT ||
        code == CURLE_COULDNT_RESOLVE_HOST)
        status = 0;
    t.request->Finish(static_cast<int>(status), error.empty() ? std::move(t.body) : std::string(),
                      std::move(error));
}

class CurlHttpClient : public HttpClient {
public:
    CurlHttpClient() {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

    // A std::thread destroyed while joinable ends the process, so each is joined, after a cancel
    // that cuts the wait short.
    ~CurlHttpClient() override {
        for (auto& [request, thread] : running_) {
            request->Cancel();
            thread.join();
        }
    }

    std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpLimits& limits) override {
        // Threads of requests that have finished are joined here, so a long run keeps few.
        std::erase_if(running_, [](auto& r) {
            // The join is brief, as Finish is the last thing Run does. running_ has no lock, so
            // calls of Get must not overlap.
            if (!r.first->isDone()) return false;
            r.second.join();
            return true;
        });
        auto request = std::make_shared<HttpRequest>();
        running_.emplace_back(request,
                              std::thread(&Run, Transfer{request, limits, {}, false}, url));
        return request;
    }

private:
    std::vector<std::pair<std::shared_ptr<HttpRequest>, std::thread>> running_;
};

}  // namespace

std::unique_ptr<HttpClient> CreateCurlHttpClient() {
    return std::make_unique<CurlHttpClient>();
}

}  // namespace rf
