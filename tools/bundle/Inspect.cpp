// inspect: reads a dependency file through the game's readers and prints its index as one
// JSON line: {"records": [...], "shortNames": {...}}.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "Commands.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/BundleReadError.h"
#include "platform/Json.h"

namespace rf::tool {

int Inspect(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Failure(file + ": cannot read the file");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ByteStream stream(bytes);
    std::unique_ptr<AssetBundleDataReader> reader = AssetBundleManager::CreateReader(stream);
    // The game treats these as "no index"; for a person inspecting the file they are faults.
    if (!reader) {
        if (bytes.size() < 5)
            throw Failure(file + ": byte " + std::to_string(bytes.size()) + ": the file is " +
                          std::to_string(bytes.size()) + " bytes, too short for a dependency file");
        throw Failure(file + ": byte 0: no \"ABD\" tag: not a dependency file");
    }
    size_t tagAt = bytes[0] == 0xEF ? 6 : 3;
    if (bytes[tagAt] != 'T' && bytes[tagAt] != 'B')
        throw Failure(file + ": byte " + std::to_string(tagAt) + ": unknown form \"" +
                      std::string(1, static_cast<char>(bytes[tagAt])) + "\" (expected \"T\" or \"B\")");
    try {
        reader->Read(stream);
    } catch (const BundleReadError& e) {
        throw Failure(file + ": " + e.what());
    }
    Json records = Json::array();
    for (const auto& r : reader->Records()) {
        Json j;
        j["debugName"] = r->debugName;
        j["fullName"] = r->fullName;
        j["shortName"] = r->shortName;
        j["hash"] = r->hash;
        j["compositeType"] = static_cast<int32_t>(r->compositeType);
        j["dependencies"] = r->dependencies;
        records.push_back(std::move(j));
    }
    // Short names in the order they first appear.
    Json shortNames = Json::object();
    for (const auto& [shortName, fullName] : reader->ShortNames()) shortNames[shortName] = fullName;
    // Names from a file need not be valid UTF-8: replace what is not, rather than fail.
    Json doc = {{"records", records}, {"shortNames", shortNames}};
    std::printf("%s\n", doc.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
    return 0;
}

}  // namespace rf::tool
