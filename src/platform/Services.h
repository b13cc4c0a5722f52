// The services of one running game in one object: the preference store, the content and data
// folders, the input handlers and the asset library. The application owns one for its run and
// makes it current; Prefs, Resources, Input and Assets reach the current one, so a run starts
// with fresh services and leaves none of its own behind. Without an application (tests, tools)
// the process's own serves.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace rf {

class Services {
public:
    Services() = default;
    // Makes the services that were current before this one current again.
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The services made current last and still alive, else the process's.
    static Services& Current();
    void MakeCurrent();

    // The state a service keeps (its type is private to the service's file), made on first use.
    template <class T>
    T& Get() {
        static const char key = 0;
        for (auto& [k, p] : slots_)
            if (k == &key) return *static_cast<T*>(p.get());
        auto made = std::make_shared<T>();
        T& state = *made;
        slots_.emplace_back(&key, std::move(made));
        return state;
    }

private:
    std::vector<std::pair<const void*, std::shared_ptr<void>>> slots_;
    Services* previous_ = nullptr;
    bool madeCurrent_ = false;
};

}  // namespace rf
