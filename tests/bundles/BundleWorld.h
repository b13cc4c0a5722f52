// Shared fixtures for the bundle tests: bundle files and dependency records built in memory,
// and a scene with a bundle manager reading from an installed in-memory package.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bundles/AssetBundleDataWriter.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/RunTimeEncrypt.h"
#include "core/Hash.h"
#include "core/Log.h"
#include "platform/Application.h"
#include "platform/BundleFile.h"
#include "platform/MemoryPackage.h"
#include "platform/Resources.h"

namespace bt {

using namespace rf;

inline std::vector<uint8_t> Bytes(std::string_view s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A record's list of names as plain strings, to compare with expected ones.
inline std::vector<std::string> Names(const std::pmr::vector<std::pmr::string>& names) {
    return std::vector<std::string>(names.begin(), names.end());
}

// A bundle file with one text entry.
inline std::vector<uint8_t> TextBundle(const std::string& text = "hello",
                                       const std::string& name = "main") {
    return BundleFile::Write({{BundleAssetKind::Text, name, Bytes(text)}});
}

// The hash the dependency index records for a bundle file (before scrambling).
inline std::string HashOf(const std::vector<uint8_t>& file) {
    return Hash::ToHex(Hash::Sha1(file.data(), file.size()));
}

inline AssetBundleData Record(const std::string& shortName,
                              const std::vector<std::string>& depShortNames = {},
                              AssetBundleExportType type = AssetBundleExportType::Asset) {
    AssetBundleData r;
    r.shortName = shortName;
    r.fullName = AssetBundleManager::BundleFileName(shortName);
    r.debugName = shortName;
    r.hash = "0";
    r.compositeType = type;
    for (const std::string& d : depShortNames)
        r.dependencies.emplace_back(AssetBundleManager::BundleFileName(d));
    return r;
}

constexpr uint8_t kKey = 0x5a;

// A scene with a manager, an installed memory package and a fixed key. Log lines collect
// in log.
struct BundleWorld : ::testing::Test {
    std::shared_ptr<MemoryPackage> pkg = std::make_shared<MemoryPackage>("mem");
    AssetBundleManager* mgr = nullptr;
    std::vector<AssetBundleData> records;
    std::vector<std::string> log;
    std::vector<std::string> trace;  // "event:debugName"
    int logId = 0;
    std::string dataDir =
        ::testing::TempDir() + "ringfall-bundles-data-" + std::to_string(::getpid());
    Scene scene;  // last: destroyed first, while what its manager reports to still exists

    void SetUp() override {
        Application::InstallPackage(scene.services(), pkg);
        Resources::SetDataDir(scene.services(), dataDir);
        RunTimeEncrypt::SetKey(scene.services(), kKey);
        logId = Log::Subscribe([this](Log::Level, const std::string& m) { log.push_back(m); });
        mgr = MakeManager();
        mgr->onTrace = [this](const AssetBundleTrace& t) {
            const AssetBundleData* d = t.loader ? t.loader->bundleData.get()
                                       : t.info ? t.info->data.get()
                                                : nullptr;
            trace.push_back(std::string(t.event) + ":" + (d ? std::string(d->debugName) : "?"));
        };
    }
    void TearDown() override {
        std::filesystem::remove_all(dataDir);
        Log::Unsubscribe(logId);
    }
    virtual AssetBundleManager* MakeManager() {
        return scene.CreateObject(AssetBundleManager::NAME)->Add<AssetBundleManager>();
    }

    static std::string Stored(std::string_view fullName) {
        return "assets/AssetBundles/" + std::string(fullName);
    }

    // Stores a scrambled bundle for shortName and adds its record, with the file's hash.
    void AddBundle(const std::string& shortName, const std::vector<std::string>& deps = {},
                   std::vector<uint8_t> file = TextBundle()) {
        records.push_back(Record(shortName, deps));
        records.back().hash = HashOf(file);
        for (uint8_t& b : file) b ^= kKey;
        pkg->AddFile(Stored(records.back().fullName), std::move(file));
    }
    void InitIndex(bool binary = false) {
        ByteStream s(binary ? AssetBundleDataWriter::WriteBinary(records)
                            : AssetBundleDataWriter::WriteText(records));
        mgr->Init(s, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Frame(1.0f / 60, 1.0f / 60);
    }
    // Runs frames until the batch ends; false when it does not within max frames.
    bool RunBatch(int max = 200) {
        for (int i = 0; i < max; ++i) {
            scene.Frame(1.0f / 60, 1.0f / 60);
            if (!mgr->isCurrentLoading()) return true;
        }
        return false;
    }
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(trace.begin(), trace.end(), entry));
    }
    bool Logged(const std::string& part) const {
        for (const std::string& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace bt
