/*
 * Carries a folder of small files across sessions as one stored text, a JSON object of file name
 * to content. Restore unpacks it into dir_; Save packs the folder again and writes only when the
 * text differs from stored_, the last text known to be in storage.
 */
#include "drivers/web/DataFiles.h"

#include <filesystem>

#include "core/Json.h"
#include "core/Log.h"
#include "core/OutputFile.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;

namespace rf::web {

namespace {

// Keeps a stored name inside dir_: joining "data" with "/x" gives "/x", and ".." would climb out.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

void DataFiles::Restore() {
    std::string error;
    std::optional<std::string> text = storage_.Read(kKey, error);
    if (!text) return;  // nothing stored, or no storage (the preference store says so)
    Json doc;
    try {
        doc = ParseJson(*text);
    } catch (const JsonError&) {
    }
    // Text that fails to parse leaves doc null, so it ends here too, with stored_ unchanged.
    if (!doc.is_object()) {
        Log::Warning(std::string("data files: \"") + kKey +
                     "\" does not hold a JSON object; ignored");
        return;
    }
    int skipped = 0;
    for (auto& [name, value] : doc.items()) {
        if (!PlainName(name) || !value.is_string()) {
            ++skipped;
            continue;
        }
        if (!Resources::WriteTextFile((fs::path(dir_) / name).string(), value.get<std::string>()))
            Log::Warning("data files: cannot write " + (fs::path(dir_) / name).string());
    }
    if (skipped)
        Log::Warning("data files: skipped " + std::to_string(skipped) +
                     " stored entries that are not a plain file name with text");
    stored_ = *text;
}

void DataFiles::Save() {
    // Built from nothing each time, so a deleted file's entry goes with the next write.
    Json doc = Json::object();
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_, ec)) {
        std::string name = e.path().filename().string();
        bool unfinished = IsTemporaryName(name);
        if (!e.is_regular_file(ec) || unfinished) continue;
        if (e.file_size(ec) > kMaxFile) continue;
        if (std::optional<std::string> text = Resources::ReadTextFile(e.path().string()))
            doc[name] = *text;
    }
    // The default handler throws on invalid UTF-8; replace substitutes U+FFFD.
    std::string text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
    // An empty folder writes "{}" only over earlier text.
    if (text == stored_ || (stored_.empty() && doc.empty())) return;
    std::string error;
    if (!storage_.Write(kKey, text, error)) {
        // Compares up to the first colon: "full: 5" after "full: 9" is not logged again.
        if (error.substr(0, error.find(':')) != failure_.substr(0, failure_.find(':')))
            Log::Error("data files: could not store them (" + error +
                       "); they last until the page closes");
        failure_ = error;
        return;
    }
    stored_ = std::move(text);
    failure_.clear();
}

}  // namespace rf::web
