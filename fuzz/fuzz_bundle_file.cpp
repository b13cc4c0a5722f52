// Content bundle files and the assets in them. The checksum is set right before the bundle
// is made, so that the inputs reach the entry and asset decoders (under the small content
// limits of FuzzLimits.h, so that templates and meshes reach theirs).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzLimits.h"
#include "core/Hash.h"
#include "platform/ContentBundle.h"
#include "platform/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rf::fuzz::UseSmallLimits();
    static rf::Scene* scene = new rf::Scene();
    std::vector<uint8_t> bytes(data, data + size);
    try {
        rf::BundleFile::Parse(bytes, false);
    } catch (const rf::BundleFormatError&) {
        return 0;
    }
    rf::Hash::Sha1Digest sum = rf::Hash::Sha1(bytes.data() + 40, bytes.size() - 40);
    std::memcpy(bytes.data() + 20, sum.data(), sum.size());
    std::shared_ptr<rf::ContentBundle> b =
        rf::ContentBundle::FromMemory(scene->services(), std::move(bytes), "fuzz");
    for (const std::string& name : b->AssetNames()) {
        try {
            b->LoadAsset(name, scene);
        } catch (const rf::ContentBundle::Error&) {
        }
    }
    b->Unload(true);
    scene->Frame(0, 0);  // frees what was destroyed
    return 0;
}
