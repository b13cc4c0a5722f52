#include "platform/Services.h"

namespace rf {

Services::~Services() {
    // Later services go first: a store that commits on closing may still log and trace.
    while (!slots_.empty()) slots_.pop_back();
}

}  // namespace rf
