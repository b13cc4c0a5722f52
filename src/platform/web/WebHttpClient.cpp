#include "platform/web/WebHttpClient.h"

#include <emscripten/fetch.h>

#include "platform/web/PageLoop.h"

#include <cstring>
#include <set>
#include <string>

namespace rf::web {

namespace {

class FetchHttpClient;

// One fetch in flight, owned by its client until it finishes.
struct Transfer {
    FetchHttpClient* client;
    std::shared_ptr<HttpRequest> request;
    HttpLimits limits;
    emscripten_fetch_t* fetch = nullptr;
};

class FetchHttpClient : public HttpClient {
public:
    ~FetchHttpClient() override {
        for (Transfer* t : running_) {
            if (t->fetch) emscripten_fetch_close(t->fetch);  // no callback comes after this
            t->request->Finish(0, {}, "cancelled");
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
        emscripten_fetch_close(t->fetch);
        t->client->running_.erase(t);
        delete t;
    }

    // A whole answer, whatever its status, or none (status 0: no connection, a timeout, a
    // cross-origin refusal).
    static void OnDone(emscripten_fetch_t* f) {
        auto* t = static_cast<Transfer*>(f->userData);
        if (f->status == 0) {
            End(t, 0, {}, "no answer");
            return;
        }
        if (static_cast<size_t>(f->numBytes) > t->limits.maxBodyBytes) {
            End(t, f->status, {}, "the answer is larger than " + std::to_string(t->limits.maxBodyBytes) + " bytes");
            return;
        }
        End(t, f->status, std::string(f->data, static_cast<size_t>(f->numBytes)), {});
    }

    // Gives up as soon as the answer grows past the limit, or when the request is cancelled.
    static void OnProgress(emscripten_fetch_t* f) {
        auto* t = static_cast<Transfer*>(f->userData);
        uint64_t sofar = f->dataOffset + f->numBytes;
        if (t->request->cancelled()) End(t, 0, {}, "cancelled");
        else if (sofar > t->limits.maxBodyBytes || f->totalBytes > t->limits.maxBodyBytes)
            // totalBytes: the length the server announced, 0 when it did not
            End(t, f->status, {}, "the answer is larger than " + std::to_string(t->limits.maxBodyBytes) + " bytes");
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
