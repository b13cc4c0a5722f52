// Asset-bundle costs: reading a 10,000-record dependency file in each form, analysing it,
// and a batch of 1,000 bundle loads through the manager's 100 request slots (files in
// memory), and the inspect command's output for 300,000 records. Targets: text read <= 10 ms,
// binary read <= 3 ms, Analyze <= 2 ms, the batch's frame work <= 50 ms, inspect <= 2 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "bundles/AssetBundleDataWriter.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/RunTimeEncrypt.h"
#include "core/Hash.h"
#include "platform/Application.h"
#include "platform/BundleFile.h"
#include "platform/MemoryPackage.h"
#include "platform/Resources.h"
#include "platform/Services.h"

using namespace rf;

namespace {

// n records named as the packer names them; each depends on up to three earlier ones.
std::vector<AssetBundleData> Records(int n) {
    std::vector<AssetBundleData> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        AssetBundleData d;
        d.shortName = "bundles/level" + std::to_string(i % 50) + "/asset" + std::to_string(i);
        d.fullName = AssetBundleManager::BundleFileName(d.shortName);
        d.debugName = "asset" + std::to_string(i);
        d.hash = d.fullName.substr(0, 40);
        d.compositeType = static_cast<AssetBundleExportType>(1 + i % 4);
        for (int k = 1; k <= i % 4 && i - k * 7 >= 0; ++k)
            d.dependencies.push_back(out[i - k * 7].fullName);
        out.push_back(std::move(d));
    }
    return out;
}

#ifdef __GLIBC__
// Grows the heap by at least `bytes` of touched pages and keeps them (no trimming on free),
// so that what follows carves its memory from pages the process already has.
void WarmHeap(size_t bytes) {
    constexpr size_t kBlock = 16 << 20;
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // so that the blocks come from the heap itself
    std::vector<char*> blocks;
    blocks.reserve(bytes / kBlock + 1);  // first, so that it lies below the blocks
    for (size_t done = 0; done < bytes; done += kBlock) {
        auto* p = static_cast<char*>(std::malloc(kBlock));
        if (!p) break;
        for (size_t at = 0; at < kBlock; at += 4096) static_cast<volatile char*>(p)[at] = 1;
        blocks.push_back(p);
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
}
// Hands every free page back to the system, so that what follows touches fresh pages.
void ColdHeap() {
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
    malloc_trim(0);
}
#else
void WarmHeap(size_t) {}
void ColdHeap() {}
#endif

// Reads the file 40 times, keeping every index to the end (freeing one is not part of
// reading it, and the allocator's tidying after a free would land in the next read). Each
// read takes about 6.3 MB. Warm, the heap already holds touched pages for all of them, so
// a read costs the reader's own work; fresh, every read lands in pages the process never
// touched and pays the system's first-touch page faults too (about 1,600 per read).
void ReadDependencyFile(benchmark::State& state, bool binary, bool freshMemory) {
    {
        auto records = Records(10000);
        std::vector<uint8_t> file = binary ? AssetBundleDataWriter::WriteBinary(records)
                                           : AssetBundleDataWriter::WriteText(records);
        records.clear();
        records.shrink_to_fit();
        if (freshMemory)
            ColdHeap();
        else
            WarmHeap(size_t{320} << 20);
        std::vector<std::unique_ptr<AssetBundleDataReader>> kept;
        if (!freshMemory) {
            // One untimed round of the same reads first: the first use of the warmed pages is
            // still slow on this VM (about twice the steady cost), the later ones are not.
            for (int64_t i = 0; i < state.max_iterations; ++i) {
                ByteStream s(file);
                auto reader = AssetBundleManager::CreateReader(s);
                reader->Read(s);
                kept.push_back(std::move(reader));
            }
            kept.clear();
        }
        for (auto _ : state) {
            state.PauseTiming();
            ByteStream s(file);  // the copy is the caller's, not the reader's
            state.ResumeTiming();
            auto reader = AssetBundleManager::CreateReader(s);
            reader->Read(s);
            benchmark::DoNotOptimize(reader->infoMap().size());
            kept.push_back(std::move(reader));
        }
        state.counters["records"] = 10000;
        state.counters["bytes"] = static_cast<double>(file.size());
    }
}

void BM_ReadText10k(benchmark::State& state) {
    ReadDependencyFile(state, false, false);
}
void BM_ReadBinary10k(benchmark::State& state) {
    ReadDependencyFile(state, true, false);
}
void BM_ReadText10k_FreshMemory(benchmark::State& state) {
    ReadDependencyFile(state, false, true);
}
void BM_ReadBinary10k_FreshMemory(benchmark::State& state) {
    ReadDependencyFile(state, true, true);
}

void BM_Analyze10k(benchmark::State& state) {
    std::vector<uint8_t> file = AssetBundleDataWriter::WriteBinary(Records(10000));
    ByteStream s(file);
    auto reader = AssetBundleManager::CreateReader(s);
    reader->Read(s);
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& [k, r] : reader->infoMap()) {  // back to as read
            r->isAnalyzed = false;
            r->dependList.reset();
        }
        state.ResumeTiming();
        reader->Analyze();
    }
}

// What `ringfall-bundle inspect` does with a 300,000-record text file once it is read:
// the reading and the one line of JSON. Target 2 s (the line used to take a minute: its
// short names went into an object whose keys are found by search).
void BM_InspectLine300k(benchmark::State& state) {
    std::vector<uint8_t> file = AssetBundleDataWriter::WriteText(Records(300000));
    size_t bytes = 0;
    for (auto _ : state) {
        ByteStream s(file);
        auto reader = AssetBundleManager::CreateReader(s);
        reader->Read(s);
        std::ostringstream line;
        AssetBundleDataWriter::WriteIndexLine(*reader, line);
        bytes = line.str().size();
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["line_bytes"] = static_cast<double>(bytes);
}

// 1,000 bundles of about 300 bytes, one in ten depending on the one before it.
void BM_LoadBatch1000(benchmark::State& state) {
    const uint8_t key = 0x5a;
    Services run;
    RunTimeEncrypt::SetKey(run, key);
    Resources::SetDataDir(run, "/tmp/ringfall-bench-data");
    auto pkg = std::make_shared<MemoryPackage>("bench");
    std::vector<AssetBundleData> records;
    std::vector<std::string> paths;
    for (int i = 0; i < 1000; ++i) {
        AssetBundleData d;
        d.shortName = "bundles/b" + std::to_string(i);
        d.fullName = AssetBundleManager::BundleFileName(d.shortName);
        d.debugName = d.shortName;
        if (i % 10 == 9) d.dependencies.emplace_back(records.back().fullName);
        std::vector<uint8_t> file =
            BundleFile::Write({{BundleAssetKind::Text, "main",
                                std::vector<uint8_t>(256, static_cast<uint8_t>('a' + i % 26))}});
        d.hash = Hash::ToHex(Hash::Sha1(file.data(), file.size()));  // checked at load
        for (uint8_t& b : file) b ^= key;
        pkg->AddFile("assets/AssetBundles/" + std::string(d.fullName), std::move(file));
        paths.emplace_back(d.shortName);
        records.push_back(std::move(d));
    }
    std::vector<uint8_t> dep = AssetBundleDataWriter::WriteBinary(records);
    Application::InstallPackage(run, pkg);
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(run);
        auto* mgr = scene->CreateObject(AssetBundleManager::NAME)->Add<AssetBundleManager>();
        ByteStream s(dep);
        mgr->Init(s, nullptr);
        scene->Frame(1.0f / 60, 1.0f / 60);  // the manager starts
        int loaded = 0;
        state.ResumeTiming();
        for (const std::string& p : paths)
            mgr->Load(p, [&](const auto& info) { loaded += info != nullptr; });
        do {
            scene->Frame(1.0f / 60, 1.0f / 60);
            ++frames;
        } while (mgr->isCurrentLoading());
        state.PauseTiming();
        if (loaded != 1000) state.SkipWithError("not every bundle loaded");
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_ReadText10k)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ReadBinary10k)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ReadText10k_FreshMemory)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ReadBinary10k_FreshMemory)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_Analyze10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBatch1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectLine300k)->Unit(benchmark::kMillisecond);
