/*
 * Fetches settings in the background and holds them as typed values that the getters read by name.
 * Start clears what an earlier start left, loads the cache and sends the request; Poll later takes
 * the finished request, parses it with ParseBody, replaces the values, writes the cache and calls
 * the handlers through Deliver. A failed or unusable answer leaves the values as they were, so
 * cached ones stay in force. The values, request and handlers sit in one State obtained from
 * Services, and the functions here take no lock on it.
 */
#include "platform/RemoteSettings.h"

#include <cmath>
#include <limits>
#include <optional>

#include "core/Json.h"
#include "core/Log.h"
#include "core/Trace.h"
#include "core/WebAddress.h"
#include "platform/Resources.h"
#include "platform/Services.h"

namespace rf::RemoteSettings {

namespace {

// A run's service: its values, its fetch and the completion handlers. A fetch still running
// when the run ends is cancelled, and the client waits for it.
struct State {
    Values values;
    std::shared_ptr<HttpClient> client;
    std::shared_ptr<HttpRequest> fetch;
    Setup setup;
    long startFrame = 0;
    std::vector<std::pair<int, CompletedHandler>> handlers;
    int nextHandlerId = 1;
    ~State() {
        if (fetch) fetch->Cancel();
    }
};

// Reads the top-level members of one JSON object as events (nlohmann's SAX interface), so a
// hostile answer builds no tree: nested lists and objects are only counted through. The
// content's JSON type parses it, so one parser serves both.
class BodyReader {
public:
    using json = Json;
    Values values;
    std::vector<std::string> skipped;
    std::string error;

    bool null() { return Scalar(std::nullopt); }
    bool boolean(bool v) { return Scalar(Value(v)); }
    bool number_integer(json::number_integer_t v) {
        // -2147483648 still fits an int; -2147483649 goes to Float, which rounds it to
        // -2147483648.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return Scalar(Value(static_cast<int>(v)));
        return Float(static_cast<double>(v));
    }
    bool number_unsigned(json::number_unsigned_t v) {
        // The parser reports whole numbers without a minus sign here, so only the upper bound
        // needs a test.
        if (v <= static_cast<json::number_unsigned_t>(std::numeric_limits<int>::max()))
            return Scalar(Value(static_cast<int>(v)));
        return Float(static_cast<double>(v));
    }
    bool number_float(json::number_float_t v, const json::string_t&) { return Float(v); }
    bool string(json::string_t& v) { return Scalar(Value(std::move(v))); }
    bool binary(json::binary_t&) { return Scalar(std::nullopt); }
    bool start_object(size_t) { return Open(); }
    bool end_object() { return Close(); }
    bool start_array(size_t) {
        if (depth_ == 0) return Fail("expected a JSON object, got a list");
        return Open();
    }
    bool end_array() { return Close(); }
    bool key(json::string_t& k) {
        // Deeper keys are dropped, so key_ still names the top-level member while its contents go
        // by.
        if (depth_ == 1) key_ = std::move(k);
        return true;
    }
    bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception&) {
        return Fail("not JSON (at byte " + std::to_string(position) + ")");
    }

private:
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }
    // For {"a":[[1]]} the outer list finds depth_ at 1 and records a, the inner one finds 2 and
    // records nothing, and Scalar passes over the 1.
    bool Open() {
        if (depth_ == 1) skipped.push_back(key_);  // a member that is a list or an object
        ++depth_;
        return true;
    }
    bool Close() {
        --depth_;
        return true;
    }
    bool Float(double v) {
        // Checked before the cast, since converting a double beyond float's range is undefined;
        // 1e39 is left out.
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
            return Scalar(std::nullopt);
        return Scalar(Value(static_cast<float>(v)));
    }
    bool Scalar(std::optional<Value> v) {
        if (depth_ == 0) return Fail("expected a JSON object, got a single value");
        if (depth_ > 1) return true;  // inside a skipped member
        // A repeated key overwrites the earlier value, but a repeat of an unsupported kind leaves
        // that value in place and adds the key to skipped.
        if (v)
            values[key_] = std::move(*v);
        else
            skipped.push_back(key_);
        return true;
    }
    int depth_ = 0;
    std::string key_;
};

template <class T>
const T* Find(Services& run, std::string_view key) {
    const Values& v = run.Get<State>().values;
    auto it = v.find(key);
    // Null both for a missing key and for a value of another type, which is how the getters come
    // to treat them alike. The pointer lasts only until the values are replaced.
    return it == v.end() ? nullptr : std::get_if<T>(&it->second);
}

Json ToJson(const Values& values) {
    Json j = Json::object();
    // visit keeps each value's own type in the JSON: a float 2 is written as 2.0 and comes back as
    // a float, so a cached answer compares equal to the same one fetched again.
    for (const auto& [k, v] : values) std::visit([&, &key = k](const auto& x) { j[key] = x; }, v);
    return j;
}

void LoadCache(State& s, const Setup& setup) {
    if (setup.cacheFile.empty()) return;
    std::string unreadable;
    std::optional<std::string> text = Resources::ReadTextFile(setup.cacheFile, &unreadable);
    if (!text) {
        // Not there is the first launch; anything else the player hears of, once.
        if (!unreadable.empty())
            Log::Notice("remote settings: ignoring the cache " + unreadable +
                        "; the game starts from the default settings");
        return;
    }
    auto ignore = [&](const std::string& why) {
        Log::Warning("remote settings: ignoring the cache " + setup.cacheFile + ": " + why);
    };
    // Read within the nesting limit: the values are written out again below, which recurses.
    Json j;
    try {
        j = ParseJson(*text);
    } catch (const JsonError& e) {
        return ignore(e.what());
    }
    if (!j.is_object() || !j.contains("url") || !j["url"].is_string() || !j.contains("values"))
        return ignore("not a cache file");
    if (j["url"].get<std::string>() != setup.url) return;  // another server's answer
    Values cached;
    std::string why;
    // Goes back to text so that ParseBody applies the same type rules to the cache as to an
    // answer. The size limit is lifted, and s.values changes only on success.
    if (!ParseBody(j["values"].dump(), cached, why, nullptr, std::numeric_limits<size_t>::max()))
        return ignore(why);
    s.values = std::move(cached);
}

void WriteCache(const Setup& setup, const Values& values) {
    if (setup.cacheFile.empty()) return;
    Json j = {{"url", setup.url}, {"values", ToJson(values)}};
    std::string why;
    if (!Resources::WriteTextFile(setup.cacheFile, j.dump(2) + "\n", &why))
        Log::Notice("remote settings: cannot write the cache " + why);
}

// A handler removed during delivery is still called this time, and one added waits for the next
// completion.
void Deliver(State& s, bool fromServer, bool changed, int status) {
    Trace::Emit("remote", {{"status", status}, {"changed", changed}, {"fromServer", fromServer}});
    // A copy: a handler may add or remove handlers.
    auto handlers = s.handlers;
    for (auto& [id, h] : handlers) h(fromServer, changed, status);
}

}  // namespace

bool ParseBody(std::string_view body, Values& out, std::string& why,
               std::vector<std::string>* skipped, size_t maxBytes) {
    if (body.size() > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    BodyReader reader;
    bool ok = Json::sax_parse(body.begin(), body.end(), &reader);
    if (!ok || !reader.error.empty()) {
        why = reader.error.empty() ? "not JSON" : reader.error;
        return false;
    }
    out = std::move(reader.values);
    if (skipped) *skipped = std::move(reader.skipped);
    return true;
}

int GetInt(Services& run, std::string_view key, int def) {
    const int* v = Find<int>(run, key);
    return v ? *v : def;
}

// The fallback goes one way: 3 reads as 3.0 here, but GetInt on 3.0 gives def.
float GetFloat(Services& run, std::string_view key, float def) {
    if (const float* v = Find<float>(run, key)) return *v;
    if (const int* v = Find<int>(run, key)) return static_cast<float>(*v);
    return def;
}

bool GetBool(Services& run, std::string_view key, bool def) {
    const bool* v = Find<bool>(run, key);
    return v ? *v : def;
}

std::string GetString(Services& run, std::string_view key, const std::string& def) {
    const std::string* v = Find<std::string>(run, key);
    return v ? *v : def;
}

const Values& values(Services& run) {
    return run.Get<State>().values;
}

int AddCompletedHandler(Services& run, CompletedHandler h) {
    State& s = run.Get<State>();
    int id = s.nextHandlerId++;
    s.handlers.emplace_back(id, std::move(h));
    return id;
}

void RemoveCompletedHandler(Services& run, int id) {
    std::erase_if(run.Get<State>().handlers, [id](const auto& p) { return p.first == id; });
}

void Start(Services& run, std::shared_ptr<HttpClient> client, const Setup& setup, long frame) {
    // Comes first so that an empty or refused address also ends the earlier fetch and leaves no
    // old values.
    Stop(run);
    State& s = run.Get<State>();
    if (setup.url.empty()) return;
    if (std::string why = CheckWebAddress(setup.url); !why.empty()) {
        Log::Warning("remote settings: not fetching " + QuoteForLog(setup.url) + ": " + why);
        return;
    }
    s.setup = setup;
    s.client = std::move(client);
    // Runs before the client test, so cached values are there even with no client to fetch with.
    LoadCache(s, setup);
    if (!s.client) return;
    s.startFrame = frame;
    s.fetch = s.client->Get(setup.url, setup.limits);
}

void Poll(Services& run, long frame) {
    State& s = run.Get<State>();
    if (!s.fetch || !s.fetch->isDone() || frame <= s.startFrame) return;
    // Taken out of the state before any handler runs, so the completion is delivered once and a
    // request that a handler starts is not cleared afterwards.
    std::shared_ptr<HttpRequest> done = std::move(s.fetch);
    s.fetch.reset();
    int status = done->status();
    const std::string& from = s.setup.url;
    if (!done->error().empty() || status != 200) {
        Log::Warning("remote settings: no answer taken from " + QuoteForLog(from) + ": " +
                     (done->error().empty() ? "status " + std::to_string(status) : done->error()));
        Deliver(s, false, false, status);
        return;
    }
    Values fresh;
    std::string why;
    std::vector<std::string> skipped;
    if (!ParseBody(done->body(), fresh, why, &skipped, s.setup.limits.maxBodyBytes)) {
        Log::Warning("remote settings: the answer from " + QuoteForLog(from) + " is " + why +
                     "; keeping the values");
        // The status is still 200 here, so handlers must look at fromServer to tell that nothing
        // was taken.
        Deliver(s, false, false, status);
        return;
    }
    for (const std::string& k : skipped)
        Log::Warning("remote settings: " + QuoteForLog(k) +
                     " is not a number, a flag or a text; left out");
    // Compared before the move below. The values in force may be the cached ones, so an answer
    // equal to the cache reports no change. Types count too: 1 and 1.0 differ.
    bool changed = fresh != s.values;
    s.values = std::move(fresh);
    WriteCache(s.setup, s.values);
    Deliver(s, true, changed, status);
}

void WaitForFetch(Services& run) {
    if (std::shared_ptr<HttpRequest> f = run.Get<State>().fetch) f->Wait();
}

void Stop(Services& run) {
    State& s = run.Get<State>();
    // Cancelled before the client is dropped, which would otherwise wait for a request still
    // running.
    if (s.fetch) s.fetch->Cancel();
    s.fetch.reset();
    s.client.reset();  // a client waits for its requests as it goes
    s.values.clear();
    s.setup = {};
    s.startFrame = 0;
}

void SetValues(Services& run, Values v) {
    run.Get<State>().values = std::move(v);
}

void Complete(Services& run, Values values, bool fromServer, bool changed, int status) {
    State& s = run.Get<State>();
    // Without fromServer the values passed in are ignored; changed is handed on as given, not
    // worked out here.
    if (fromServer) s.values = std::move(values);
    Deliver(s, fromServer, changed, status);
}

}  // namespace rf::RemoteSettings
