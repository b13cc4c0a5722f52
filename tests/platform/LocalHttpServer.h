// A small HTTP/1.1 server on 127.0.0.1 for tests of the HTTP client: one thread per
// connection, each answered by a handler from the request's path, then closed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rf::test {

class LocalHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string location;  // a Location header, for redirects
        int stallMs = 0;       // wait this long (or until the server stops) before answering
    };
    using Handler = std::function<Reply(const std::string& path)>;

    explicit LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
        // Binding and listening come before the thread starts, so Url is usable as soon as the
        // constructor returns: clients that connect before the first accept wait in the backlog.
        listen_ = BindLoopback(port_);
        listen(listen_, 16);
        acceptor_ = std::thread([this] { Accept(); });
    }

    ~LocalHttpServer() {
        {
            // Set under the lock so that a stalled reply cannot check stop_, miss the notification
            // and then sleep out its full time.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        // The acceptor is joined first: after that nothing adds to connections_, and the loop
        // below can walk it without a lock. The listening socket is closed last because the
        // acceptor polls it.
        acceptor_.join();
        for (std::thread& t : connections_) t.join();
        close(listen_);
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_; }

    // An address where nothing listens: a port that was just free.
    static std::string RefusedUrl(const std::string& path) {
        int port = 0;
        close(BindLoopback(port));
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    // A socket bound to a free port of 127.0.0.1 (written to port).
    static int BindLoopback(int& port) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // The port stays 0, which lets the system pick a free one; getsockname then tells which it
        // was.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        return s;
    }

    void Accept() {
        while (!Stopping()) {
            pollfd p{listen_, POLLIN, 0};
            // The 20 ms limit brings the loop back to Stopping even when no client connects; a
            // plain accept would block and the destructor would wait for it.
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept(listen_, nullptr, nullptr);
            if (c < 0) continue;
            connections_.emplace_back([this, c] { Serve(c); });
        }
    }

    void Serve(int c) {
        std::string request;
        char buf[4096];
        // A request may arrive in pieces, so it is read up to the blank line that ends the
        // headers. A body is not waited for or looked at.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        // Counted before the handler and the stall, so a test can see a request that is still
        // waiting for its answer.
        ++requests_;
        size_t sp = request.find(' '), sp2 = request.find(' ', sp + 1);
        // For "GET /a/b HTTP/1.1" the spaces are at 3 and 8, which gives 4 characters from
        // position 4: "/a/b". A request without a space counts as "/".
        std::string path = sp == std::string::npos ? "/" : request.substr(sp + 1, sp2 - sp - 1);
        // Runs on the connection's own thread and without the lock, so a handler that shares data
        // between requests must guard it itself.
        Reply r = handler_(path);
        if (r.stallMs > 0) {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(r.stallMs), [this] { return stop_; });
        }
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Length: " +
                           std::to_string(r.body.size()) + "\r\nConnection: close\r\n";
        if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
        std::string all = head + "\r\n" + r.body;
        for (size_t sent = 0; sent < all.size();) {
            // MSG_NOSIGNAL turns a client that has gone, after a timeout for instance, into an
            // error here; otherwise SIGPIPE could end the test program. One send may take only
            // part of the data, hence the loop.
            ssize_t n = send(c, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        close(c);
    }

    bool Stopping() {
        std::lock_guard<std::mutex> lock(mutex_);
        return stop_;
    }

    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // only the acceptor adds, only the destructor joins
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<int> requests_{0};
};

}  // namespace rf::test
