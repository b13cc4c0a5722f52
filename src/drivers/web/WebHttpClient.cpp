#include "drivers/web/WebHttpClient.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <set>
#include <string>

#include "drivers/web/PageLoop.h"

namespace rf::web {

namespace {

class FetchHttpClient;

// One fetch in flight, owned by its client until it finishes.
struct Transfer {
    FetchHttpClient* client;
    std::shared_ptr<HttpRequest> request;
    HttpLimits limits;
    emscripten_fetch_t* fetch = nullptr;
    bool ended = false;  // finished; closing the fetch calls its error handler once more
};

class FetchHttpClient : public HttpClient {
public:
    ~FetchHttpClient() override {
        for (Transfer* t : running_) {
            t->request->Finish(0, {}, "cancelled");
            t->ended = true;
            if (t->fetch) emscripten_fetch_close(t->fetch);  // no callback comes after this
            delete t;
        }
    }

    std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpLimits& limits) override {
        auto request = std::make_shared<HttpRequest>();
        auto* t = new Transfer{this, request, limits};
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(limits.totalTimeoutMs);
        attr.userData = t;
        attr.onsuccess = &OnDone;
        attr.onerror = &OnDone;
        attr.onprogress = &OnProgress;
        running_.insert(t);
        t->fetch = emscripten_fetch(&attr, url.c_str());
        return request;
    }

private:
    static void End(Transfer* t, int status, std::string body, std::string error) {
        t->request->Finish(status, std::move(body), std::move(error));
        t->ended = true;
        emscripten_fetch_close(t->fetch);
        t->client->running_.erase(t);
        delete t;
    }

    // A whole answer, whatever its status, or none (status 0: no connection, a timeout, a
    // cross-origin refusal).
    static void OnDone(emscripten_fetch_t* f) {
        auto* t = static_cast<Transfer*>(f->userData);
        if (t->ended) return;
        if (f->status == 0) {
            End(t, 0, {}, "no answer");
            return;
        }
        if (static_cast<size_t>(f->numBytes) > t->limits.maxBodyBytes) {
            End(t, f->status, {},
                "the answer is larger than " + std::to_string(t->limits.maxBodyBytes) + " bytes");
            return;
        }
        End(t, f->status, std::string(f->data, static_cast<size_t>(f->numBytes)), {});
    }

    // Gives up as soon as the answer grows past the limit, or when the request is cancelled:
    // the browser's request is aborted first (closing the fetch alone would leave it running,
    // its later events reaching the freed fetch).
    static void OnProgress(emscripten_fetch_t* f) {
        auto* t = static_cast<Transfer*>(f->userData);
        if (t->ended) return;
        // totalBytes: the length the server announced, 0 when it did not.
        bool tooLarge = f->dataOffset + f->numBytes > t->limits.maxBodyBytes ||
                        f->totalBytes > t->limits.maxBodyBytes;
        if (!tooLarge && !t->request->cancelled()) return;
        // clang-format off
        EM_ASM({
            var xhr = Fetch.xhrs[$0 - 1];
            if (xhr) xhr.abort();
        }, f->id);
        // clang-format on
        if (tooLarge)
            End(t, f->status, {},
                "the answer is larger than " + std::to_string(t->limits.maxBodyBytes) + " bytes");
        else
            End(t, 0, {}, "cancelled");
    }

    std::set<Transfer*> running_;
};

class NoNetwork : public HttpClient {
public:
    std::shared_ptr<HttpRequest> Get(const std::string&, const HttpLimits&) override {
        auto request = std::make_shared<HttpRequest>();
        request->Finish(0, {}, "no network for the game under node");
        return request;
    }
};

}  // namespace

std::unique_ptr<HttpClient> CreateFetchHttpClient() {
    if (InNode()) return std::make_unique<NoNetwork>();
    return std::make_unique<FetchHttpClient>();
}

}  // namespace rf::web
