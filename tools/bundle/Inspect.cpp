// inspect: reads a dependency file through the game's readers and prints its index as one
// JSON line: {"records": [...], "shortNames": {...}}.
#include <iostream>

#include "Commands.h"
#include "bundles/AssetBundleDataWriter.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/BundleReadError.h"
#include "core/Excerpt.h"
#include "platform/Package.h"
#include "platform/Resources.h"

namespace rf::tool {

int Inspect(const std::string& file) {
    std::vector<uint8_t> bytes;
    try {
        std::string text = Resources::ReadFile(file, Package::kMaxFileSize);
        bytes.assign(text.begin(), text.end());
    } catch (const Resources::FileError& e) {
        throw Failure(e.what());
    }
    size_t size = bytes.size();
    size_t tagAt = size > 0 && bytes[0] == 0xEF ? 6 : 3;
    char form = tagAt < size ? static_cast<char>(bytes[tagAt]) : 0;
    ByteStream stream(std::move(bytes));
    std::unique_ptr<AssetBundleDataReader> reader = AssetBundleManager::CreateReader(stream);
    // The game treats these as "no index"; for a person inspecting the file they are faults.
    if (!reader) {
        if (size < 5)
            throw Failure(file + ": byte " + std::to_string(size) + ": the file is " +
                          std::to_string(size) + " bytes, too short for a dependency file");
        throw Failure(file + ": byte 0: no \"ABD\" tag: not a dependency file");
    }
    if (form != 'T' && form != 'B')
        throw Failure(file + ": byte " + std::to_string(tagAt) + ": unknown form " +
                      Excerpt(std::string(1, form)) + " (expected \"T\" or \"B\")");
    try {
        reader->Read(stream);
    } catch (const BundleReadError& e) {
        throw Failure(file + ": " + e.what());
    }
    AssetBundleDataWriter::WriteIndexLine(*reader, std::cout);
    std::cout << '\n';
    std::cout.flush();
    return 0;
}

}  // namespace rf::tool
