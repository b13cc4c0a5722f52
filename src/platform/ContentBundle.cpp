/*
 * Turns the bytes of a bundle file into named entries and decodes an entry into an asset when it
 * is first asked for. FromMemory parses the bytes, indexes the names and adds the bundle to the
 * run's list; a background request does the same when it is polled after its download ends.
 * LoadAsset goes through Find, the cache and Decode. A template takes a longer path: its document
 * is checked, the assets it names are lent to the run's library, the content loader builds it, and
 * the library is put back. After Unload, Find reports nothing, which also turns off Bytes and
 * LoadAsset.
 */
#include "platform/ContentBundle.h"

#include <algorithm>
#include <set>

#include "core/Excerpt.h"
#include "platform/Application.h"
#include "platform/AssetDecoders.h"
#include "platform/Content.h"
#include "platform/Resources.h"
#include "platform/SceneTemplate.h"
#include "platform/Services.h"
#include "platform/TextAsset.h"

namespace rf {

// Bundles of one run made and not yet unloaded, in load order: templates may name their
// assets.
struct ContentBundle::Live {
    std::vector<std::weak_ptr<ContentBundle>> bundles;
    unsigned templatesLoaded = 0;  // numbers the names templates are kept under
};

namespace {

// What the run's services hold: its list, shared with its bundles.
struct RunBundles {
    std::shared_ptr<ContentBundle::Live> live = std::make_shared<ContentBundle::Live>();
};

std::string Quote(const std::string& s) {
    return Excerpt(s);
}

}  // namespace

ContentBundle::ContentBundle(std::shared_ptr<Live> live, std::vector<uint8_t> bytes,
                             std::string label)
    : live_(std::move(live)), label_(std::move(label)), bytes_(std::move(bytes)) {}

ContentBundle::~ContentBundle() {
    // The list's weak entry for this bundle has already expired; sweep it.
    std::erase_if(live_->bundles,
                  [](const std::weak_ptr<ContentBundle>& w) { return w.expired(); });
}

std::shared_ptr<ContentBundle> ContentBundle::FromMemory(Services& run, std::vector<uint8_t> bytes,
                                                         std::string label) {
    std::shared_ptr<Live> live = run.Get<RunBundles>().live;
    std::shared_ptr<ContentBundle> b(new ContentBundle(live, std::move(bytes), std::move(label)));
    // Parsed from the bundle's own copy of the bytes, since the entries' offsets are later applied
    // to bytes_. If this throws, the bundle is dropped before it reaches the run's list.
    b->entries_ = BundleFile::Parse(b->bytes_);
    for (size_t i = 0; i < b->entries_.size(); ++i) {
        b->names_.push_back(b->entries_[i].name);
        b->index_[b->entries_[i].name] = i;
    }
    live->bundles.push_back(b);
    return b;
}

std::shared_ptr<ContentBundleRequest> ContentBundle::LoadFromFileAsync(Services& run,
                                                                       const std::string& path) {
    // The path doubles as the label, so it is what error messages show for a bundle loaded this
    // way.
    return std::make_shared<ContentBundleRequest>(run, Application::StartDownload(run, path), path);
}

// The pointer refers into entries_, which is filled once in FromMemory and kept by Unload. The
// loaded_ test is what makes an unloaded bundle look empty, because its index still holds the
// names.
const BundleEntry* ContentBundle::Find(const std::string& name) const {
    auto it = index_.find(name);
    return loaded_ && it != index_.end() ? &entries_[it->second] : nullptr;
}

std::span<const uint8_t> ContentBundle::Bytes(const std::string& name) const {
    const BundleEntry* e = Find(name);
    if (!e) return {};
    // A view into bytes_, not a copy: Unload releases that storage, so the span must not be used
    // after it.
    return std::span<const uint8_t>(bytes_).subspan(e->offset, e->size);
}

std::shared_ptr<Asset> ContentBundle::LoadAsset(const std::string& name, Scene* scene) {
    const BundleEntry* e = Find(name);
    if (!e) return nullptr;
    // A cached asset is returned whatever scene is passed, so for a template the scene matters on
    // the first successful request.
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::shared_ptr<Asset> a;
    try {
        a = Decode(*e, scene);
    } catch (const Error&) {
        // Passed on unchanged: a template can pull in an asset of another bundle through
        // PublishNamedAssets, and that error already names the bundle and entry that failed.
        throw;
    } catch (const std::exception& err) {
        throw Error(label_ + " > " + KindName(e->kind) + " " + Quote(name) + ": " + err.what());
    }
    // Reached only when decoding succeeded, so a failed entry is tried afresh on the next request.
    cache_[name] = a;
    return a;
}

std::shared_ptr<Asset> ContentBundle::Decode(const BundleEntry& e, Scene* scene) {
    std::span<const uint8_t> data = std::span<const uint8_t>(bytes_).subspan(e.offset, e.size);
    std::shared_ptr<Asset> a;
    switch (e.kind) {
        case BundleAssetKind::Template:
            if (!scene) throw std::runtime_error("no scene to load the template into");
            // Returns straight away because LoadTemplate names its own result; the other kinds
            // break out to have the entry's name set below.
            return LoadTemplate(e, *scene);
        case BundleAssetKind::Mesh:
            a = AssetDecoders::DecodeMesh(data);
            break;
        case BundleAssetKind::Texture:
            a = AssetDecoders::DecodeTexture(data);
            break;
        case BundleAssetKind::Sound:
            a = AssetDecoders::DecodeSound(data);
            break;
        case BundleAssetKind::Text: {
            auto t = std::make_shared<TextAsset>();
            t->text.assign(data.begin(), data.end());
            a = t;
            break;
        }
    }
    a->name = e.name;
    return a;
}

Json ContentBundle::ParseTemplate(std::span<const uint8_t> data) {
    const Content::Limits& limits = Content::CurrentLimits();
    // Tested before parsing, so an oversized document costs no parse.
    if (data.size() > limits.fileBytes)
        throw std::runtime_error("larger than the limit of " +
                                 Resources::SizeText(limits.fileBytes));
    Json doc = ParseJson(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    // A bundle's template is one template and the assets it defines. "include" would read
    // files named by the bundle and "objects" would add live objects: both are refused.
    if (!doc.is_object()) throw std::runtime_error("expected a JSON object at the top");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "assets" && it.key() != "templates")
            throw std::runtime_error("key " + Quote(it.key()) +
                                     " is not allowed in a bundle template");
    // Each test guards the next one: presence, then type, then size, then the element's own shape.
    // LoadTemplate relies on this when it indexes templates[0] and reads its name without checking
    // again.
    if (!doc.contains("templates") || !doc["templates"].is_array() ||
        doc["templates"].size() != 1 || !doc["templates"][0].is_object() ||
        !doc["templates"][0].contains("name") || !doc["templates"][0]["name"].is_string())
        throw std::runtime_error("expected \"templates\" to hold exactly one named template");
    return doc;
}

std::shared_ptr<Asset> ContentBundle::LoadTemplate(const BundleEntry& e, Scene& scene) {
    Services& run = scene.services();
    Json doc = ParseTemplate(std::span<const uint8_t>(bytes_).subspan(e.offset, e.size));
    // These names are collected before anything is published. One that the library already has
    // stops the load here, because the clean-up below removes assets by name and would otherwise
    // take away somebody else's.
    std::vector<std::string> own;  // names of the assets the document defines
    if (doc.contains("assets") && doc["assets"].is_array())
        for (const Json& a : doc["assets"])
            if (a.is_object() && a.contains("name") && a["name"].is_string()) {
                std::string n = a["name"].get<std::string>();
                if (Assets::FindAny(run, n))
                    throw std::runtime_error("asset " + Quote(n) +
                                             " would replace an asset already loaded");
                own.push_back(n);
            }

    Json& tpl = doc["templates"][0];
    std::string authored = tpl["name"].get<std::string>();
    // Kept under a name of its own so that loading it again, or a scene template of the same
    // name, cannot clash.
    std::string unique =
        "bundle:" + label_ + ":" + e.name + ":" + std::to_string(++live_->templatesLoaded);
    // With label "ui" and entry "Ring", the run's third numbered load is kept as
    // "bundle:ui:Ring:3". The counter sits in the shared Live, so two bundles with the same label
    // still get different names. The authored name survives in objectName.
    tpl["name"] = unique;

    // Has to come before LoadSceneText, which resolves the names in the document against the
    // library.
    std::vector<std::string> published = PublishNamedAssets(run, doc);
    auto unpublish = [&] {
        // The template's components hold what they use; the library goes back to how it was.
        for (const std::string& n : published) Assets::Remove(run, n);
        for (const std::string& n : own) Assets::Remove(run, n);
    };
    try {
        Content::LoadSceneText(scene, doc.dump(), label_ + " > template " + Quote(e.name));
    } catch (...) {
        // Runs on failure as well as on success, so neither outcome leaves this template's assets
        // in the library.
        unpublish();
        throw;
    }
    unpublish();
    SceneObject* root = scene.FindTemplate(unique);
    if (!root) throw std::runtime_error("the template was not made");
    auto t = std::make_shared<SceneTemplate>(&scene, root);
    t->name = e.name;
    t->objectName = authored;
    return t;
}

std::vector<std::string> ContentBundle::PublishNamedAssets(Services& run, const Json& doc) {
    // Gathers every string value of the document, at any depth, without knowing which fields refer
    // to assets; a string that matches no entry is simply passed over below. The set removes
    // repeats, and the explicit stack takes the place of recursion.
    std::set<std::string> strings;
    std::vector<const Json*> stack{&doc};
    while (!stack.empty()) {
        const Json* j = stack.back();
        stack.pop_back();
        if (j->is_string())
            strings.insert(j->get<std::string>());
        else if (j->is_structured())
            for (const Json& child : *j) stack.push_back(&child);
    }
    // This bundle comes first, so its own entry wins over one of the same name elsewhere; the
    // others follow in load order. The strong references keep them alive while their assets are
    // decoded.
    std::vector<std::shared_ptr<ContentBundle>> sources{shared_from_this()};
    for (auto& w : live_->bundles)
        if (auto b = w.lock(); b && b.get() != this && b->loaded_) sources.push_back(b);
    std::vector<std::string> published;
    try {
        for (const std::string& s : strings) {
            // An asset already in the library takes precedence and is not listed as published, so
            // the clean-up leaves it in place.
            if (Assets::FindAny(run, s)) continue;
            for (auto& b : sources) {
                const BundleEntry* e = b->Find(s);
                // Template entries are skipped, which is why LoadAsset can be called here without
                // a scene.
                if (!e || e->kind == BundleAssetKind::Template) continue;
                Assets::Add(run, b->LoadAsset(s));
                published.push_back(s);
                break;
            }
        }
    } catch (...) {
        // The caller has no list to undo when this throws, so the assets added so far are taken
        // back here.
        for (const std::string& n : published) Assets::Remove(run, n);
        throw;
    }
    return published;
}

void ContentBundle::Unload(bool unloadAllLoadedObjects) {
    // A second call does nothing.
    if (!loaded_) return;
    // Must precede clearing the cache, which is where the templates taken from this bundle are
    // found.
    if (unloadAllLoadedObjects)
        for (auto& [n, a] : cache_)
            if (auto* t = dynamic_cast<SceneTemplate*>(a.get())) t->DestroyTemplate();
    cache_.clear();
    loaded_ = false;
    bytes_.clear();
    // Clearing a vector leaves its capacity in place; this asks for the memory itself to be given
    // back.
    bytes_.shrink_to_fit();
    std::erase_if(live_->bundles, [&](const std::weak_ptr<ContentBundle>& w) {
        auto s = w.lock();
        return !s || s.get() == this;
    });
}

bool ContentBundleRequest::isDone() {
    // Must be the first test: once finished, download_ has been reset and may not be touched.
    if (finished_) return true;
    if (!download_->isDone()) return false;
    finished_ = true;
    if (!download_->ok()) {
        error_ = download_->error();
    } else {
        try {
            // The bundle is made inside this poll, so parsing happens on the polling thread. A
            // format error ends up in error_ and leaves bundle_ null instead of escaping to the
            // caller.
            bundle_ = ContentBundle::FromMemory(run_, download_->TakeBytes(), label_);
        } catch (const std::exception& e) {
            error_ = label_ + ": " + e.what();
        }
    }
    download_.reset();
    return true;
}

}  // namespace rf
