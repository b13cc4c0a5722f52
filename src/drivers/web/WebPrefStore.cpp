#include "drivers/web/WebPrefStore.h"

#include <cmath>
#include <limits>

#include "core/Excerpt.h"
#include "core/Json.h"
#include "core/Log.h"

namespace rf::web {

namespace {

// The kind of a failure: the browser's error name before the first ':' ("QuotaExceededError"),
// so a message that differs only in its detail is not logged again.
std::string Kind(const std::string& error) {
    return error.substr(0, error.find(':'));
}

// Whether s is UTF-8 throughout, as JSON text must be.
bool IsUtf8(const std::string& s) {
    for (size_t i = 0, n; i < s.size(); i += n)
        if ((n = Utf8SequenceLength(s, i)) == 0) return false;
    return true;
}

}  // namespace

WebPrefStore::WebPrefStore(std::unique_ptr<TextStorage> storage, std::string key)
    : storage_(std::move(storage)), key_(std::move(key)) {
    Load();
}

WebPrefStore::~WebPrefStore() {
    Flush();
}

bool WebPrefStore::Load() {
    std::string error;
    std::optional<std::string> text = storage_->Read(key_, error);
    if (!error.empty()) {
        Fail("read", error);
        return false;
    }
    loaded_ = true;
    if (!text) return true;
    // Member by member: a value that cannot be read (a number beyond a double, a kind the
    // store does not keep) costs only itself, as a bad row does in the desktop's file.
    int dropped = 0;
    size_t read = 0;
    std::string firstDropped, broken;
    auto member = [&](std::string k, std::string_view text) {
        // What this session wrote before the stored set could be read wins over it.
        if (values_.Has(k)) return;
        std::string why;
        std::optional<Prefs::Value> v;
        try {
            v = FromJson(ParseJson(text), why);
        } catch (const JsonError& e) {
            why = e.what();
        }
        if (v) {
            values_.Set(k, std::move(*v));
            ++read;
        } else if (dropped++ == 0) {
            firstDropped = Excerpt(k) + ": " + why;
        }
    };
    if (!ReadJsonMembers(*text, member, &broken)) {
        Log::Error("preferences: \"" + key_ + "\" does not hold a JSON object (" + broken +
                   "); kept aside as \"" + key_ + ".corrupt\", " +
                   (read ? "keeping the " + std::to_string(read) + " value(s) read before that"
                         : std::string("starting from defaults")));
        std::string ignored;
        storage_->Write(key_ + ".corrupt", *text, ignored);
    }
    // On the console, for the player (a notice): the page shows no warnings.
    if (dropped)
        Log::Notice("preferences: dropped " + std::to_string(dropped) +
                    " stored value(s) that are not an int, a float or a string (first: " +
                    firstDropped + ")");
    return true;
}

std::optional<Prefs::Value> WebPrefStore::FromJson(const Json& v, std::string& why) {
    if (v.is_number_integer()) {
        // Unsigned is how the parser gives non-negative integers; both kinds must fit an int.
        bool fits = v.is_number_unsigned()
                        ? v.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max())
                        : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                              v.get<int64_t>() <= std::numeric_limits<int>::max();
        if (fits) return static_cast<int>(v.get<int64_t>());
        why = "an integer out of the range of int";
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max())
            return static_cast<float>(d);
        why = "a number out of the range of float";
    } else if (v.is_string()) {
        return v.get<std::string>();
    } else {
        why = std::string("a JSON ") + v.type_name();
    }
    return std::nullopt;
}

void WebPrefStore::Set(const std::string& key, Prefs::Value v) {
    values_.Set(key, std::move(v));
    dirty_ = true;
}

void WebPrefStore::SetInt(const std::string& key, int v) {
    Set(key, v);
}
void WebPrefStore::SetFloat(const std::string& key, float v) {
    Set(key, v);
}
void WebPrefStore::SetString(const std::string& key, const std::string& v) {
    Set(key, v);
}
void WebPrefStore::DeleteKey(const std::string& key) {
    if (values_.Erase(key)) dirty_ = true;
}

std::string WebPrefStore::Serialize() const {
    Json doc = Json::object();
    for (auto& [k, v] : values_) {
        if (!IsUtf8(k)) continue;
        if (const int* i = std::get_if<int>(&v)) {
            doc[k] = *i;
        } else if (const float* f = std::get_if<float>(&v)) {
            if (!std::isfinite(*f)) continue;
            // A float with an integral value still needs its fraction to read back as a float.
            double d = *f;
            doc[k] = d;
        } else if (const std::string& text = std::get<std::string>(v); IsUtf8(text)) {
            doc[k] = text;
        }
    }
    return doc.dump();
}

void WebPrefStore::Flush() {
    if (!dirty_) return;
    // Never write over a stored set that could not be read: read it first, keeping this
    // session's values over the stored ones.
    if (!loaded_ && !Load()) return;
    std::string error;
    if (!storage_->Write(key_, Serialize(), error)) {
        Fail("write", error.empty() ? "unknown error" : error);
        return;
    }
    dirty_ = false;
    if (!failure_.empty()) {
        Log::Info("preferences: saved again");
        failure_.clear();
    }
}

void WebPrefStore::Fail(const std::string& what, const std::string& error) {
    if (Kind(error) == Kind(failure_)) return;
    failure_ = error;
    Log::Error("preferences: could not " + what + " the stored set (" + error +
               "); the game goes on with its values in memory");
}

}  // namespace rf::web
