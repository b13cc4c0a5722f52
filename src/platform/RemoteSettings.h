// Remotely served settings: a set of typed key-value pairs fetched from a server in the
// background (HttpClient), kept in a cache file so that a launch without network starts from
// the last good answer, and read by name with a default. Game thread, apart from the fetch.
// The values, the fetch and the completion handlers belong to the run's services.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/HttpClient.h"

namespace rf {

class Services;

namespace RemoteSettings {

using Value = std::variant<int, float, bool, std::string>;
using Values = std::map<std::string, Value, std::less<>>;

// Parses a server's answer: a JSON object of at most maxBytes whose members are whole numbers
// (int when they fit 32 bits), other numbers (float), true or false, or text. Members of
// other kinds (null, lists, objects, numbers beyond a float) are left out, each named in
// skipped when given. False, with why, when body is not such an object; out is then untouched.
bool ParseBody(std::string_view body, Values& out, std::string& why,
               std::vector<std::string>* skipped = nullptr,
               size_t maxBytes = HttpLimits{}.maxBodyBytes);

// Typed reads: the value under key when it has that type, else def (absent, nothing
// fetched, another type). A whole number also reads as a float.
int GetInt(Services& run, std::string_view key, int def);
float GetFloat(Services& run, std::string_view key, float def);
bool GetBool(Services& run, std::string_view key, bool def);
std::string GetString(Services& run, std::string_view key, const std::string& def);
// The values in force.
const Values& values(Services& run);

// Called when a fetch has completed: fromServer when the server's answer was taken, changed
// when that changed the values, status the HTTP status (0 when no answer came).
using CompletedHandler = std::function<void(bool fromServer, bool changed, int status)>;
int AddCompletedHandler(Services& run, CompletedHandler h);  // an id for RemoveCompletedHandler
void RemoveCompletedHandler(Services& run, int id);

struct Setup {
    std::string url;        // "" or an http(s) address
    std::string cacheFile;  // where the last good answer is kept; "" for none
    HttpLimits limits;
};

// Starts over with setup: the values of the cache file (when it holds an answer from the
// same address), then a fetch of the address on client. Without an address there is no fetch
// and no cache: every read gives its default. An address that is not a web address is refused
// with a warning in the log, as no address. frame is the scene's frame count now.
void Start(Services& run, std::shared_ptr<HttpClient> client, const Setup& setup, long frame);
// Once per frame on the game thread, with the scene's frame count: when the fetch has
// finished, takes a good answer (and writes the cache), emits the trace event "remote"
// {status, changed, fromServer} and calls the completion handlers. Never in the frame that
// started the fetch.
void Poll(Services& run, long frame);
// Blocks until the fetch in flight, if any, has finished (bounded by its time limits), so a
// headless run sees the completion in a fixed frame.
void WaitForFetch(Services& run);
// Cancels a fetch in flight and forgets the values and the setup (handlers stay).
void Stop(Services& run);
// Replaces the values in force, as an answer would (tests of the game's readers).
void SetValues(Services& run, Values v);
// A completion handed over from elsewhere (a replay's recorded one): as Poll does for a
// finished fetch, takes values when fromServer, emits "remote" and calls the handlers; writes
// no cache.
void Complete(Services& run, Values values, bool fromServer, bool changed, int status);

}  // namespace RemoteSettings

}  // namespace rf
