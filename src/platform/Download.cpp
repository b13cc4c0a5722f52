/*
 * Stores a read's outcome, then sets done_ with release order, so a poller that sees it done also
 * sees the result.
 */
#include "platform/Download.h"

namespace rf {

void Download::Succeed(std::vector<uint8_t> bytes) {
    bytes_ = std::move(bytes);
    done_.store(true, std::memory_order_release);
}

void Download::Fail(std::string error) {
    // An empty message would make ok() report success.
    error_ = error.empty() ? "read failed" : std::move(error);
    done_.store(true, std::memory_order_release);
}

}  // namespace rf
