// The program's parts that bring libraries a run may not use: the window (SDL, OpenGL), the
// sound (OpenAL), HTTP (libcurl and its TLS) and zip archives (libzip, with libcrypto). The
// desktop program loads each from a module beside it the first time a run needs it
// (PartsLoaded.cpp), so that a headless run loads none of those libraries unless it writes
// sound, fetches remote settings or opens a zip package; the tests, benchmarks, tools and the
// browser build link them in (PartsLinked.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/App.h"
#include "app/Flags.h"
#include "core/TextOut.h"
#include "platform/Audio.h"
#include "platform/HttpClient.h"
#include "platform/Package.h"

namespace rf::app::parts {

// Receives a rendered mix: interleaved stereo 16-bit frames (OpenAlAudio::kMixRate a second).
using MixSink = std::function<void(std::span<const int16_t> interleaved)>;

// The game in a window (WindowLoop.h).
int RunWindow(const Options& options, TextOut& err, BotFactory bot);
// Sound through the default device; null with *why when none opens.
std::unique_ptr<AudioServer> OpenAudioDevice(std::string* why);
// The mix rendered without a device into sink; null with *why when it cannot be.
std::unique_ptr<AudioServer> OpenAudioLoopback(MixSink sink, std::string* why);
// HTTP requests, and zip archives as packages (a Package::Opener): desktop only (the browser
// has its own HTTP client and no zip archives, WebBackends.cpp).
std::unique_ptr<HttpClient> CreateHttpClient();
std::shared_ptr<Package> OpenZipPackage(const std::string& path);

}  // namespace rf::app::parts

// What each module exports, by these names; the linked parts call the same functions. Plain
// names (no C++ mangling) so that the program can look them up; objects are handed over as
// raw pointers the caller then owns.
extern "C" {
int ringfall_run_window(const rf::app::Options* options, rf::TextOut* err, rf::app::BotFactory bot);
rf::AudioServer* ringfall_open_audio_device(std::string* why);
rf::AudioServer* ringfall_open_audio_loopback(const rf::app::parts::MixSink* sink,
                                              std::string* why);
rf::HttpClient* ringfall_create_http_client();
void ringfall_open_zip_package(const std::string* path, std::shared_ptr<rf::Package>* out);
}
