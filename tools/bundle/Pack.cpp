// pack: one stored bundle per asset folder of SRC, named by the SHA-1 of its short name and
// scrambled with the key, plus "dep.all", into OUT/assets/AssetBundles/ (a directory) or
// into the zip archive OUT when it ends in ".zip".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "Commands.h"
#include "bundles/AssetBundleDataWriter.h"
#include "bundles/AssetBundleManager.h"
#include "bundles/RunTimeEncrypt.h"
#include "core/Excerpt.h"
#include "core/Hash.h"
#include "core/Json.h"
#include "core/OutputFile.h"
#include "drivers/zip/ZipPackage.h"
#include "platform/AssetDecoders.h"
#include "platform/BundleFile.h"
#include "platform/ContentBundle.h"
#include "platform/Package.h"
#include "platform/Resources.h"
#include "platform/Services.h"

namespace rf::tool {

namespace fs = std::filesystem;

namespace {

// Its presence is what makes a folder an asset folder: Pack looks for it, and ReadFolder leaves it
// out of the bundled files.
constexpr const char* kManifest = "bundle.json";
// Ends in a slash because file names are appended to it directly. The result serves both as the
// entry name in a zip and as the path below OUT.
constexpr const char* kStoreDir = "assets/AssetBundles/";

// A regular file of at most limit bytes (a bundle must fit one package read).
std::vector<uint8_t> ReadAll(const fs::path& p, size_t limit = Package::kMaxFileSize) {
    try {
        std::string bytes = Resources::ReadFile(p.string(), limit);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    } catch (const Resources::FileError& e) {
        // Rethrown as Failure so that main prints the message alone, without the program's name in
        // front.
        throw Failure(e.what());
    }
}

// Whole or not at all, never through a link planted at the path (core/OutputFile.h).
void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::string why;
    if (!WriteWholeFile(p.string(),
                        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        &why))
        throw Failure("cannot write the file " + why);
}

struct KindSuffix {
    const char* suffix;
    BundleAssetKind kind;
};
// The first match wins, but no suffix here is the tail of another, so the order is free. A plain
// ".json" entry would have to stand after the two longer ones.
const KindSuffix kSuffixes[] = {{".template.json", BundleAssetKind::Template},
                                {".mesh.json", BundleAssetKind::Mesh},
                                {".ppm", BundleAssetKind::Texture},
                                {".pam", BundleAssetKind::Texture},
                                {".wav", BundleAssetKind::Sound},
                                {".txt", BundleAssetKind::Text}};

// Changes ASCII letters only, whatever the locale, so other bytes of a UTF-8 name stay as they
// are. Short names and dependencies both pass through here, which is what lets them match later.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Checks that the file decodes, so that a broken asset fails the pack and not the game.
void CheckAsset(const fs::path& file, BundleAssetKind kind, const std::vector<uint8_t>& data) {
    // The decoded results are dropped: this is a test only, and the bundle gets the bytes as they
    // were read.
    try {
        switch (kind) {
            case BundleAssetKind::Mesh:
                AssetDecoders::DecodeMesh(data);
                break;
            case BundleAssetKind::Texture:
                AssetDecoders::DecodeTexture(data);
                break;
            case BundleAssetKind::Sound:
                AssetDecoders::DecodeSound(data);
                break;
            case BundleAssetKind::Template:
                ContentBundle::ParseTemplate(data);
                break;
            // Text has no format to check, so whatever bytes the file holds are accepted.
            case BundleAssetKind::Text:
                break;
        }
    } catch (const std::exception& e) {
        throw Failure(file.string() + ": " + e.what());
    }
}

// One asset folder on its way into the pack. The dependencies stay short names here, because the
// full names they stand for are known only once all folders are read; Pack then fills
// record.dependencies and moves bundle out.
struct Folder {
    fs::path dir;
    AssetBundleData record;
    std::vector<std::string> depShortNames;
    std::vector<uint8_t> bundle;
};

// Turns one folder into a finished but still unscrambled bundle: checks the manifest, lists and
// sorts the files, puts the main one first, checks each asset and writes them together. The first
// problem throws a Failure that names the file or folder.
Folder ReadFolder(const fs::path& dir) {
    Folder f;
    f.dir = dir;
    fs::path manifestPath = dir / kManifest;
    std::vector<uint8_t> text = ReadAll(manifestPath, Resources::kMaxTextFileBytes);
    Json m;
    try {
        m = ParseJson(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    } catch (const JsonError& e) {
        throw Failure(manifestPath.string() + ": " + e.what());
    }
    // Throws on every call, so the code after a failed check can rely on what was checked.
    auto fail = [&](const std::string& what) {
        throw Failure(manifestPath.string() + ": " + what);
    };
    if (!m.is_object()) fail("expected a JSON object");
    // Unknown keys are refused so that a misspelt one, say "dependancies", is reported instead of
    // silently ignored.
    for (auto it = m.begin(); it != m.end(); ++it)
        if (it.key() != "shortName" && it.key() != "kind" && it.key() != "dependencies" &&
            it.key() != "debugName" && it.key() != "main")
            fail("unknown key " + Excerpt(it.key()));
    if (!m.contains("shortName") || !m["shortName"].is_string() ||
        m["shortName"].get<std::string>().empty())
        fail("\"shortName\" must name the bundle");
    // Lowered before the file name is made from it, so "Ring" and "ring" give the same bundle name
    // and Pack refuses them as duplicates.
    f.record.shortName = Lower(m["shortName"].get<std::string>());
    f.record.fullName = AssetBundleManager::BundleFileName(f.record.shortName);
    // A missing key falls back to the folder's name, while an empty string written in the manifest
    // is still refused below.
    f.record.debugName = m.value("debugName", dir.filename().string());
    if (f.record.debugName.empty() || f.record.debugName.find_first_of("\r\n") != std::string::npos)
        fail("\"debugName\" must be one non-empty line");
    if (f.record.shortName.find_first_of("\r\n") != std::string::npos)
        fail("\"shortName\" must be one line");
    std::string kind = m.value("kind", "Asset");
    const std::pair<const char*, AssetBundleExportType> kinds[] = {
        {"Asset", AssetBundleExportType::Asset},
        {"Root", AssetBundleExportType::Root},
        {"RootAsset", AssetBundleExportType::RootAsset},
        {"Standalone", AssetBundleExportType::Standalone}};
    bool known = false;
    // The comma joins both assignments under the one if. The comparison is exact, so "asset" in
    // lower case is not known.
    for (auto& [n, t] : kinds)
        if (kind == n) f.record.compositeType = t, known = true;
    if (!known) fail("\"kind\" must be Asset, Root, RootAsset or Standalone, not " + Excerpt(kind));
    if (m.contains("dependencies")) {
        if (!m["dependencies"].is_array()) fail("\"dependencies\" must be a list of short names");
        // The order of the manifest is kept. Whether a bundle of that name exists cannot be told
        // yet and is left to Pack.
        for (const Json& d : m["dependencies"]) {
            if (!d.is_string()) fail("\"dependencies\" must be a list of short names");
            f.depShortNames.push_back(Lower(d.get<std::string>()));
        }
    }

    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename() == kManifest) continue;
        if (!e.is_regular_file())
            throw Failure(e.path().string() + ": an asset folder holds files only");
        files.push_back(e.path());
    }
    // A directory is listed in no fixed order. Sorting makes the same files give the same bundle,
    // and with it the same hash, on each run.
    std::sort(files.begin(), files.end());
    if (m.contains("main")) {
        if (!m["main"].is_string()) fail("\"main\" must name a file of the folder");
        // Compares whole paths, built from dir in the same way as the listed ones, so "main" must
        // be the plain file name with its suffix.
        auto it = std::find(files.begin(), files.end(), dir / m["main"].get<std::string>());
        if (it == files.end()) fail("\"main\" names no file of the folder");
        // Moves the main file to the front and keeps the others in order: with c as main, a b c d
        // becomes c a b d.
        std::rotate(files.begin(), it, it + 1);
    }
    std::vector<BundleFile::Source> sources;
    for (const fs::path& p : files) {
        std::string name = p.filename().string();
        const KindSuffix* ks = nullptr;
        // The name must be longer than the suffix, so a file called just ".wav" is refused and not
        // packed under an empty name. Case counts too: "hit.WAV" matches nothing.
        for (const KindSuffix& k : kSuffixes)
            if (name.size() > std::strlen(k.suffix) &&
                name.compare(name.size() - std::strlen(k.suffix), std::string::npos, k.suffix) ==
                    0) {
                ks = &k;
                break;
            }
        if (!ks)
            throw Failure(p.string() +
                          ": unknown asset type (expected .template.json, .mesh.json, .ppm, .pam, "
                          ".wav or .txt)");
        // The asset's name is the file name without its suffix: "ball.mesh.json" has 14
        // characters, the suffix 10, which leaves "ball".
        BundleFile::Source s{ks->kind, name.substr(0, name.size() - std::strlen(ks->suffix)),
                             ReadAll(p)};
        CheckAsset(p, s.kind, s.data);
        // Names must differ across kinds as well: "hit.wav" and "hit.txt" would both be "hit".
        for (const auto& other : sources)
            if (other.name == s.name)
                throw Failure(p.string() + ": a second asset named " + Excerpt(s.name));
        sources.push_back(std::move(s));
    }
    // Reached when the folder holds nothing but its manifest.
    if (sources.empty()) throw Failure(dir.string() + ": the asset folder is empty");
    try {
        f.bundle = BundleFile::Write(sources);
    } catch (const std::invalid_argument& e) {
        throw Failure(dir.string() + ": " + e.what());
    }
    // Each file passed this limit when it was read, but together they can still exceed it.
    if (f.bundle.size() > Package::kMaxFileSize)
        throw Failure(dir.string() + ": the bundle would be " + std::to_string(f.bundle.size()) +
                      " bytes; the game reads files of at most " +
                      Resources::SizeText(Package::kMaxFileSize));
    // Taken over the plain bundle, before Pack scrambles it, so the hash does not depend on the
    // key.
    f.record.hash = Hash::ToHex(Hash::Sha1(f.bundle.data(), f.bundle.size()));
    return f;
}

// A bundle that needs itself, through its dependencies, can never be loaded before them: the
// first folder on such a circle is named with the circle.
void RefuseCycles(const std::vector<Folder>& folders) {
    // Holds pointers into folders, so the vector must not grow while this runs. Pack calls it
    // after the last folder is added.
    std::map<std::string, const Folder*> byShort;
    for (const Folder& f : folders) byShort[std::string(f.record.shortName)] = &f;
    // OnPath marks the folders between the root and the current one, Done those whose dependencies
    // have all been followed. Unseen must stay first: a folder not yet in the map gets the value
    // zero.
    enum Mark { Unseen, OnPath, Done };
    std::map<const Folder*, Mark> mark;
    // One level of a depth-first walk kept on its own stack instead of by recursion; next is the
    // index of the dependency to follow when the walk comes back to this folder.
    struct Step {
        const Folder* folder;
        size_t next;
    };
    for (const Folder& root : folders) {
        if (mark[&root] != Unseen) continue;
        std::vector<Step> path{{&root, 0}};
        mark[&root] = OnPath;
        while (!path.empty()) {
            // This reference dies when push_back below grows the path, so next is advanced before
            // that and top is not used afterwards.
            Step& top = path.back();
            if (top.next == top.folder->depShortNames.size()) {
                // Done folders are not entered again, so two bundles sharing a dependency are no
                // circle and the shared one is walked once.
                mark[top.folder] = Done;
                path.pop_back();
                continue;
            }
            auto it = byShort.find(top.folder->depShortNames[top.next++]);
            if (it == byShort.end()) continue;  // a missing one is refused later, by name
            const Folder* dep = it->second;
            // Meeting a folder that is still on the path closes a circle; one that lists itself is
            // caught here too.
            if (mark[dep] == OnPath) {
                std::string circle;
                bool on = false;
                // Skips the steps that only lead to the circle. With a needing b, b needing c and
                // c needing b, the path is a, b, c and the text becomes "b -> c -> b".
                for (const Step& st : path) {
                    on = on || st.folder == dep;
                    if (on) circle += Excerpt(std::string(st.folder->record.shortName)) + " -> ";
                }
                throw Failure((dep->dir / kManifest).string() +
                              ": the dependencies go round in a circle: " + circle +
                              Excerpt(std::string(dep->record.shortName)) +
                              " (a bundle cannot be loaded before itself)");
            }
            if (mark[dep] == Unseen) {
                mark[dep] = OnPath;
                path.push_back({dep, 0});
            }
        }
    }
}

}  // namespace

// Reads and checks all folders before anything is written, so a bad asset, a circle or an unknown
// dependency leaves OUT untouched. The output is gathered in one map from inner path to bytes,
// which then goes to the zip or the directory.
int Pack(const std::string& src, const std::string& out, bool binary, std::optional<int> key) {
    std::error_code ec;
    // With an error code a path that does not exist just gives false, and no exception is thrown.
    if (!fs::is_directory(src, ec)) throw Failure(src + ": not a directory");
    if (!key) {
        Services run;  // the program's own content folder
        std::optional<uint8_t> k = RunTimeEncrypt::bunldekey(run);
        if (!k) throw Failure("no key: give --key N or set \"bunldekey\" in content/bundles.json");
        key = *k;
    }
    std::vector<fs::path> dirs;
    // Folders without a manifest and loose files in SRC are passed over without a message.
    for (const auto& e : fs::directory_iterator(src))
        if (e.is_directory() && fs::exists(e.path() / kManifest)) dirs.push_back(e.path());
    // Fixes the order of the records in dep.all, which would otherwise follow the directory
    // listing.
    std::sort(dirs.begin(), dirs.end());
    if (dirs.empty()) throw Failure(src + ": no asset folder (a folder with a " + kManifest + ")");

    std::vector<Folder> folders;
    std::map<std::string, std::string> fullByShort;
    for (const fs::path& d : dirs) {
        folders.push_back(ReadFolder(d));
        // Refers into the vector and is good only until the next push_back.
        const AssetBundleData& r = folders.back().record;
        if (!fullByShort.emplace(r.shortName, r.fullName).second)
            throw Failure(d.string() + ": a second bundle with the short name " +
                          Excerpt(r.shortName));
    }
    RefuseCycles(folders);
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<AssetBundleData> records;
    // A second pass, because a dependency may name a folder that sorts after the one needing it.
    for (Folder& f : folders) {
        for (const std::string& d : f.depShortNames) {
            auto it = fullByShort.find(d);
            if (it == fullByShort.end())
                throw Failure((f.dir / kManifest).string() + ": dependency " + Excerpt(d) +
                              " is no bundle of " + src);
            f.record.dependencies.emplace_back(it->second);
        }
        records.push_back(f.record);
        std::vector<uint8_t> stored = std::move(f.bundle);
        // XOR with one byte, which the same XOR undoes: with key 15, 0x41 is stored as 0x4E. Key 0
        // leaves the bundle as it is. The dependency file added below is not scrambled.
        for (uint8_t& b : stored) b ^= static_cast<uint8_t>(*key);
        files[kStoreDir + std::string(f.record.fullName)] = std::move(stored);
    }
    // Written after the loop, since the records need their resolved dependencies first.
    files[std::string(kStoreDir) + "dep.all"] = binary ? AssetBundleDataWriter::WriteBinary(records)
                                                       : AssetBundleDataWriter::WriteText(records);

    // The ending must be lower case and have something before it; an OUT of just ".zip" is taken
    // as a directory.
    if (out.size() > 4 && out.compare(out.size() - 4, 4, ".zip") == 0) {
        try {
            ZipPackage::Write(out, files);
        } catch (const PackageError& e) {
            throw Failure(e.what());
        }
    } else {
        // Folders that already exist are no error, so packing into the same OUT again works.
        fs::create_directories(fs::path(out) / kStoreDir, ec);
        if (ec) throw Failure(out + ": cannot create " + kStoreDir + ": " + ec.message());
        for (auto& [inner, bytes] : files) WriteAll(fs::path(out) / inner, bytes);
    }
    std::printf("packed %zu bundles into %s (%s dependency file)\n", records.size(), out.c_str(),
                binary ? "binary" : "text");
    return 0;
}

}  // namespace rf::tool
