// One HTTP GET in flight: started by an HttpClient backend, finished from the backend's
// thread, read on the game thread once done.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace rf {

class HttpRequest {
public:
    bool isDone() const;
    // Blocks until the backend has finished the request.
    void Wait() const;

    // Valid once done. status is the HTTP status of the last answer (0 when none came: no
    // connection, a timeout); error says why the request failed (no answer, an answer too
    // large, too many redirects), empty when a whole answer arrived, whatever its status.
    int status() const { return status_; }
    const std::string& body() const { return body_; }
    const std::string& error() const { return error_; }

    // Asks the backend to give up soon; it then finishes the request with an error.
    void Cancel() { cancel_ = true; }
    bool cancelled() const { return cancel_; }

    // Backend side: called once, from any thread.
    void Finish(int status, std::string body, std::string error);

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable doneCv_;
    bool done_ = false;
    std::atomic<bool> cancel_{false};
    int status_ = 0;
    std::string body_, error_;
};

}  // namespace rf
