// One read of a file from the installed package, filled in by the package's reader thread
// and polled on the game thread. The result fields are valid once isDone() is true.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace rf {

class Download {
public:
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // Done and read in full.
    bool ok() const { return isDone() && error_.empty(); }
    // Why the read failed; empty while running and on success.
    const std::string& error() const { return error_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

    // Backend side: each is called once, from any thread.
    void Succeed(std::vector<uint8_t> bytes);
    void Fail(std::string error);

private:
    std::atomic<bool> done_{false};
    std::string error_;
    std::vector<uint8_t> bytes_;
};

}  // namespace rf
