// The services of one run in one object: the preference store, the content and data folders,
// the input handlers, the asset library, the remote settings, the device and the quality
// level, the installed package, the canvases and the live content bundles. Whoever runs the
// game (the application, a test, a tool) makes one and hands it to its scene; the functions of
// each service take it (Prefs::Get(run), Input::Touch(run, true), ...), and components reach it
// through their scene. Nothing of a run is kept anywhere else, so the next run starts afresh.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace rf {

class Services {
public:
    Services() = default;
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The state a service keeps (its type is private to the service's file), made on first use.
    template <class T>
    T& Get() {
        static const char key = 0;  // one address per type: the slot's name, holding nothing
        for (auto& [k, p] : slots_)
            if (k == &key) return *static_cast<T*>(p.get());
        auto made = std::make_shared<T>();
        T& state = *made;
        slots_.emplace_back(&key, std::move(made));
        return state;
    }

private:
    std::vector<std::pair<const void*, std::shared_ptr<void>>> slots_;
};

}  // namespace rf
