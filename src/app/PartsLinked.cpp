// The device parts linked into the program: the modules' functions called directly.
#include "app/Parts.h"

namespace rf::app::parts {

int RunWindow(const Options& options, TextOut& err, BotFactory bot) {
    return ringfall_run_window(&options, &err, bot);
}

// The module function hands over a raw pointer, owned by the returned unique_ptr from here on; a
// null pointer gives an empty one.
std::unique_ptr<AudioServer> OpenAudioDevice(std::string* why) {
    return std::unique_ptr<AudioServer>(ringfall_open_audio_device(why));
}

std::unique_ptr<AudioServer> OpenAudioLoopback(MixSink sink, std::string* why) {
    // sink is this call's own copy, so its address holds only until the call returns.
    return std::unique_ptr<AudioServer>(ringfall_open_audio_loopback(&sink, why));
}

#ifndef __EMSCRIPTEN__
std::unique_ptr<HttpClient> CreateHttpClient() {
    return std::unique_ptr<HttpClient>(ringfall_create_http_client());
}

std::shared_ptr<Package> OpenZipPackage(const std::string& path) {
    // Stays null if the call sets nothing.
    std::shared_ptr<Package> out;
    ringfall_open_zip_package(&path, &out);
    return out;
}
#endif

}  // namespace rf::app::parts
