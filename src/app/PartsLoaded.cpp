// The device parts of the desktop program, each loaded from its module the first time a run
// needs it. A module stays loaded for the rest of the process (dlopen counts the handles, so
// asking again finds the one loaded). The modules resolve the program's own symbols against
// the program, which exports them.
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "app/Parts.h"
#include "core/Log.h"
#include "platform/HttpRequest.h"

namespace fs = std::filesystem;

namespace rf::app::parts {

namespace {

// The module's file: beside the program (a build tree), else where an installation puts it.
fs::path ModuleFile(const char* name) {
    std::error_code ec;
    fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    fs::path here = dir / name;
    if (fs::exists(here, ec)) return here;
    return dir / RINGFALL_MODULE_DIR / name;
}

// The function a module exports, or null with *why.
template <class F>
F* Find(const char* module, const char* function, std::string* why) {
    std::string file = ModuleFile(module).string();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* f = handle ? dlsym(handle, function) : nullptr;
    if (!f) {
        const char* error = dlerror();
        *why = std::string("cannot load ") + module + " (" + (error ? error : file) + ")";
        return nullptr;
    }
    return reinterpret_cast<F*>(f);
}

// Loads the HTTP part at the first request: a run with no remote settings to fetch makes the
// client but never asks it for anything.
class LoadedHttpClient : public HttpClient {
public:
    std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpLimits& limits) override {
        if (!client_ && failed_.empty()) {
            std::string why;
            auto* create = Find<decltype(ringfall_create_http_client)>(
                "ringfall-http.so", "ringfall_create_http_client", &why);
            client_.reset(create ? create() : nullptr);
            if (!client_) {
                failed_ = why.empty() ? "the HTTP part made no client" : why;
                Log::Warning("http: " + failed_);
            }
        }
        if (client_) return client_->Get(url, limits);
        auto request = std::make_shared<HttpRequest>();
        request->Finish(0, {}, failed_);
        return request;
    }

private:
    std::unique_ptr<HttpClient> client_;
    std::string failed_;
};

}  // namespace

int RunWindow(const Options& options, TextOut& err, BotFactory bot) {
    std::string why;
    auto* run =
        Find<decltype(ringfall_run_window)>("ringfall-window.so", "ringfall_run_window", &why);
    if (!run) {
        err << "ringfall: no window: " << why << "\n";
        return 2;
    }
    return run(&options, &err, bot);
}

std::unique_ptr<AudioServer> OpenAudioDevice(std::string* why) {
    auto* open = Find<decltype(ringfall_open_audio_device)>("ringfall-sound.so",
                                                            "ringfall_open_audio_device", why);
    return std::unique_ptr<AudioServer>(open ? open(why) : nullptr);
}

std::unique_ptr<AudioServer> OpenAudioLoopback(MixSink sink, std::string* why) {
    auto* open = Find<decltype(ringfall_open_audio_loopback)>("ringfall-sound.so",
                                                              "ringfall_open_audio_loopback", why);
    return std::unique_ptr<AudioServer>(open ? open(&sink, why) : nullptr);
}

std::unique_ptr<HttpClient> CreateHttpClient() {
    return std::make_unique<LoadedHttpClient>();
}

std::shared_ptr<Package> OpenZipPackage(const std::string& path) {
    std::string why;
    auto* open = Find<decltype(ringfall_open_zip_package)>("ringfall-zip.so",
                                                           "ringfall_open_zip_package", &why);
    if (!open) throw PackageError(path + ": zip archives cannot be read: " + why);
    std::shared_ptr<Package> out;
    open(&path, &out);
    return out;
}

}  // namespace rf::app::parts
