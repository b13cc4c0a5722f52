// Recycled containers for the bookkeeping of loaded bundles: records take theirs when made
// and give them back, emptied, when disposed. Game thread only.
#pragma once

#include <memory>
#include <vector>

namespace rf {

template <class C>
class ContainerPool {
public:
    static std::unique_ptr<C> Take() {
        auto& free = Free();
        if (free.empty()) return std::make_unique<C>();
        std::unique_ptr<C> c = std::move(free.back());
        free.pop_back();
        return c;
    }
    static void Give(std::unique_ptr<C> c) {
        if (!c) return;
        c->clear();
        if (Free().size() < kKeep) Free().push_back(std::move(c));
    }

private:
    static constexpr size_t kKeep = 256;
    static std::vector<std::unique_ptr<C>>& Free() {
        static std::vector<std::unique_ptr<C>> free;
        return free;
    }
};

}  // namespace rf
