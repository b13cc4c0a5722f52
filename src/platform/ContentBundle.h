// A content bundle: named assets packed into one bundle file (docs/bundle-format.md), made
// for a run from bytes in memory or loaded from a file of the run's installed package in the
// background. Assets are decoded on request: scene templates (our content format), meshes,
// textures, sounds and text. The run keeps the list of its bundles not yet unloaded.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Json.h"
#include "platform/Asset.h"
#include "platform/BundleFile.h"
#include "platform/Download.h"

namespace rf {

class Scene;
class Services;
class ContentBundleRequest;

class ContentBundle : public std::enable_shared_from_this<ContentBundle> {
public:
    // An asset entry whose data cannot be decoded; what() names the bundle and the entry.
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // A template entry's document, checked as a load would check it: within the size and
    // nesting limits of content files, only "assets" and "templates", exactly one named
    // template. Throws std::runtime_error naming the rule.
    static Json ParseTemplate(std::span<const uint8_t> data);

    // Checks the bundle file; throws BundleFormatError. label names the bundle in messages.
    static std::shared_ptr<ContentBundle> FromMemory(Services& run, std::vector<uint8_t> bytes,
                                                     std::string label);
    // Reads path (a package address "{0}!assets/..." or "jar:file://{0}!/assets/...") of the
    // run's package on the package's reader thread; the request makes the bundle on the game
    // thread when polled.
    static std::shared_ptr<ContentBundleRequest> LoadFromFileAsync(Services& run,
                                                                   const std::string& path);

    ~ContentBundle();
    ContentBundle(const ContentBundle&) = delete;
    ContentBundle& operator=(const ContentBundle&) = delete;

    const std::string& label() const { return label_; }
    // Entry names in file order (the first is the bundle's main asset).
    const std::vector<std::string>& AssetNames() const { return names_; }
    const BundleEntry* Find(const std::string& name) const;
    // The stored bytes of an entry (empty for an unknown name or once unloaded).
    std::span<const uint8_t> Bytes(const std::string& name) const;
    // The whole bundle file as it was made.
    const std::vector<uint8_t>& fileBytes() const { return bytes_; }
    bool isLoaded() const { return loaded_; }

    // The asset named name, decoded on first request and shared after; nullptr when the
    // bundle has no such entry or is unloaded. Templates go into scene (an Error without
    // one). Throws Error for an entry that cannot be decoded.
    std::shared_ptr<Asset> LoadAsset(const std::string& name, Scene* scene = nullptr);

    // Frees the bundle. unloadAllLoadedObjects also destroys the templates taken from it;
    // otherwise whatever was taken stays for as long as its holders keep it.
    void Unload(bool unloadAllLoadedObjects);

    // The run's bundles (defined in ContentBundle.cpp), shared with them so that a bundle may
    // outlive its run.
    struct Live;

private:
    ContentBundle(std::shared_ptr<Live> live, std::vector<uint8_t> bytes, std::string label);
    std::shared_ptr<Asset> Decode(const BundleEntry& e, Scene* scene);
    std::shared_ptr<Asset> LoadTemplate(const BundleEntry& e, Scene& scene);
    // Puts the assets of live bundles that a template names into the run's library for its
    // load.
    std::vector<std::string> PublishNamedAssets(Services& run, const Json& doc);

    std::shared_ptr<Live> live_;
    std::string label_;
    std::vector<uint8_t> bytes_;
    std::vector<BundleEntry> entries_;
    std::vector<std::string> names_;
    std::map<std::string, size_t> index_;
    std::map<std::string, std::shared_ptr<Asset>> cache_;
    bool loaded_ = true;
};

// The background load of a content bundle; poll on the game thread.
class ContentBundleRequest {
public:
    ContentBundleRequest(Services& run, std::shared_ptr<Download> d, std::string label)
        : run_(run), download_(std::move(d)), label_(std::move(label)) {}
    // True once the file is read and the bundle made (or the load failed).
    bool isDone();
    // The bundle; null while running or when the load failed.
    const std::shared_ptr<ContentBundle>& bundle() const { return bundle_; }
    const std::string& error() const { return error_; }

private:
    Services& run_;
    std::shared_ptr<Download> download_;
    std::string label_;
    std::shared_ptr<ContentBundle> bundle_;
    std::string error_;
    bool finished_ = false;
};

}  // namespace rf
