/*
 * Turns each trace event into one line of JSON and passes the finished line to the output and the
 * hash, so both get the same bytes. Install routes rf::Trace to a writer through a file-wide
 * pointer, because the sink is a plain function with no object of its own. Log messages re-enter
 * by the same path as events. The frame and time are cached, so events can still be stamped once
 * the scene is detached.
 */
#include "app/TraceWriter.h"

#include <cmath>

#include "app/TraceHash.h"
#include "core/Log.h"
#include "core/NumberText.h"
#include "core/Trace.h"
#include "platform/Scene.h"

namespace rf::app {
namespace {

// A later Install by another writer replaces this; Sink drops events while it is null.
TraceWriter* g_active = nullptr;

void Sink(const char* ev, const Json& fields) {
    if (g_active) g_active->Write(ev, fields);
}

void WriteNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {  // JSON has no NaN or infinity: keep them readable as text
        out += std::isnan(v) ? "\"nan\"" : (v > 0 ? "\"inf\"" : "\"-inf\"");
        return;
    }
    std::string s = NumberText::Fixed6(v);
    // A tiny negative such as -0.0000001 rounds to minus zero; dropping the sign gives both zeros
    // the same bytes.
    if (s == "-0.000000") s = "0.000000";
    out += s;
}

void WriteString(std::string& out, const std::string& s) {
    // Invalid UTF-8 (a file name, a message from a library) becomes U+FFFD, not an exception.
    out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Recurses by hand so that floats at any depth get the fixed format, which dump() would not give
// them.
void WriteJson(std::string& out, const Json& v) {
    switch (v.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                WriteString(out, it.key());
                out += ':';
                WriteJson(out, it.value());
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            for (size_t i = 0; i < v.size(); ++i) {
                if (i) out += ',';
                WriteJson(out, v[i]);
            }
            out += ']';
            break;
        }
        case Json::value_t::string:
            WriteString(out, v.get_ref<const std::string&>());
            break;
        // The stored type decides, not the value: a float 2.0 becomes 2.000000, an integer 2 stays
        // 2.
        case Json::value_t::number_float:
            WriteNumber(out, v.get<double>());
            break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::boolean:
        case Json::value_t::null:
            out += v.dump();
            break;
        default:
            out += "null";
            break;  // binary and discarded values never reach a trace
    }
}

TraceWriter::~TraceWriter() {
    Uninstall();
}

void TraceWriter::Install() {
    if (installed_) return;
    installed_ = true;
    g_active = this;
    Trace::SetSink(&Sink);
    // TraceHash ignores log lines, so a writer with only a hash needs no subscription.
    if (out_)
        logSub_ = Log::Subscribe([](Log::Level level, const std::string& msg) {
            Trace::Emit("log", {{"level", Log::LevelName(level)}, {"msg", msg}});
        });
}

void TraceWriter::Uninstall() {
    if (!installed_) return;
    installed_ = false;
    if (logSub_) Log::Unsubscribe(logSub_);
    logSub_ = 0;
    // If another writer has installed itself since, its sink must stay in place.
    if (g_active == this) {
        g_active = nullptr;
        Trace::SetSink(nullptr);
    }
    if (out_) out_->Flush();
}

void TraceWriter::SetScene(const Scene* scene) {
    // Keeps the old scene's last frame and time; the second call takes the new scene's, or does
    // nothing on null.
    UpdateClock();
    scene_ = scene;
    UpdateClock();
}

void TraceWriter::UpdateClock() {
    if (!scene_) return;
    frame_ = scene_->frameCount();
    time_ = scene_->time();
}

void TraceWriter::Write(const char* ev, const Json& fields) {
    UpdateClock();
    std::string line;
    line.reserve(128);
    line += "{\"frame\":";
    line += std::to_string(frame_);
    line += ",\"t\":";
    WriteNumber(line, time_);
    line += ",\"ev\":";
    WriteString(line, ev);
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            line += ',';
            WriteString(line, it.key());
            line += ':';
            WriteJson(line, it.value());
        }
    } else if (!fields.is_null()) {
        line += ",\"value\":";  // an event given a bare value instead of fields
        WriteJson(line, fields);
    }
    line += "}\n";
    if (out_) *out_ << line;
    if (hash_) hash_->Line(ev, line);
}

}  // namespace rf::app
