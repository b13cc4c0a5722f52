/*
 * Publishes one result across threads: Finish fills the fields and sets done_ under the same mutex
 * that isDone and Wait lock.
 */
#include "platform/HttpRequest.h"

namespace rf {

bool HttpRequest::isDone() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

void HttpRequest::Wait() const {
    std::unique_lock<std::mutex> lock(mutex_);
    doneCv_.wait(lock, [this] { return done_; });
}

void HttpRequest::Finish(int status, std::string body, std::string error) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A later result is dropped, since the accessors read the fields without locking.
        if (done_) return;
        status_ = status;
        body_ = std::move(body);
        error_ = std::move(error);
        done_ = true;
    }
    doneCv_.notify_all();
}

}  // namespace rf
