// The libcurl client against a server on 127.0.0.1: answers, failures and the limits.
#include <gtest/gtest.h>

#include "drivers/curl/CurlHttpClient.h"
#include "fixtures/LocalHttpServer.h"

using namespace rf;
using test::LocalHttpServer;

namespace {

// Checks how a libcurl client reports the outcomes of a GET. This function answers for the local
// server by path, and the tests compare the finished request's status, body and error. The first
// test walks a table of outcomes under tight time limits; the second ends requests early, by
// cancelling one and by destroying the client under another. Results are read only after Wait, or
// after the client's destruction.
LocalHttpServer::Reply Serve(const std::string& path) {
    if (path == "/good") return {200, R"({"inapp_rate_level_android": 3})", "", 0};
    if (path == "/missing") return {404, "not found", "", 0};
    if (path == "/slow") return {200, "{}", "", 10000};
    if (path == "/big") return {200, std::string(70000, ' ') + "{}", "", 0};
    if (path == "/redirect") return {302, "", "/good", 0};
    if (path == "/loop") return {302, "", "/loop", 0};
    if (path == "/to-file") return {302, "", "file:///etc/passwd", 0};
    return {500, "?", "", 0};
}

}  // namespace

TEST(CurlHttpClientTest, AnswersFailuresAndLimits) {
    LocalHttpServer server(&Serve);
    HttpLimits quick;
    quick.connectTimeoutMs = 300;
    quick.totalTimeoutMs = 300;  // short, so the slow case does not hold the suite up
    // A failed row expects an empty body but keeps the last status received: /big sends 70002
    // bytes against a cap of 65536 and still reports 200, the redirects that cannot be completed
    // report 302, and 0 means no response arrived.
    const struct {
        std::string url;
        int status;
        std::string body;
        const char* error;  // a part of the reason, "" for a whole answer
    } cases[] = {
        {server.Url("/good"), 200, R"({"inapp_rate_level_android": 3})", ""},
        {server.Url("/missing"), 404, "not found", ""},
        {server.Url("/redirect"), 200, R"({"inapp_rate_level_android": 3})", ""},
        {LocalHttpServer::RefusedUrl("/good"), 0, "", "connect"},
        {server.Url("/slow"), 0, "", "no answer within 300 ms"},
        {server.Url("/big"), 200, "", "larger than 65536 bytes"},
        {server.Url("/loop"), 302, "", "redirect"},
        {server.Url("/to-file"), 302, "", "protocol"},
    };
    auto client = CreateCurlHttpClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::shared_ptr<HttpRequest> r = client->Get(c.url, quick);
        r->Wait();
        ASSERT_TRUE(r->isDone());
        EXPECT_EQ(r->status(), c.status);
        EXPECT_EQ(r->body(), c.body);
        // Searching for "" would succeed in any reason, so a row that expects a whole answer needs
        // the exact comparison.
        if (*c.error == 0)
            EXPECT_EQ(r->error(), "");
        else
            EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
    }
}

TEST(CurlHttpClientTest, CancelledOrAbandonedRequestsEndAtOnce) {
    LocalHttpServer server(&Serve);
    auto client = CreateCurlHttpClient();
    std::shared_ptr<HttpRequest> cancelled = client->Get(server.Url("/slow"), HttpLimits{});
    cancelled->Cancel();
    cancelled->Wait();
    EXPECT_EQ(cancelled->error(), "cancelled");

    // Holding the shared pointer keeps the request readable once the client is destroyed.
    std::shared_ptr<HttpRequest> abandoned = client->Get(server.Url("/slow"), HttpLimits{});
    client.reset();  // cancels what is in flight and waits for it
    EXPECT_TRUE(abandoned->isDone());
    EXPECT_NE(abandoned->error(), "");
}
