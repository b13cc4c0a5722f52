// Loads the scene from content files (JSON): assets, templates and live objects with their
// components and tuned fields. The format is described in docs/content-format.md.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/Json.h"
#include "platform/Asset.h"
#include "platform/Resources.h"
#include "platform/Scene.h"

namespace rf {
class Mesh;
class Texture;
}  // namespace rf

namespace rf::Content {

// A content file that is missing, malformed or breaks a rule. what() names the file, the
// entry and the rule, e.g. `content/tower.json: templates "Ring5" > Enemy.m_numParts: ...`.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Makes an asset from its JSON entry (the "type" selects the loader) for the run whose scene
// is loaded (its content folder holds the files an entry names). Throw Error (or any
// std::exception, whose message is wrapped) for bad parameters.
using AssetLoader = std::function<std::shared_ptr<Asset>(const Json& entry, Services& run)>;
void AddAssetLoader(const std::string& type, AssetLoader loader);

// Named generators for {"type": "Mesh", "generator": NAME, "params": {...}} and for
// {"type": "Texture", "generator": NAME, "params": {...}}.
using MeshGenerator = std::function<std::shared_ptr<Mesh>(const Json& params)>;
using TextureGenerator = std::function<std::shared_ptr<Texture>(const Json& params)>;
void AddMeshGenerator(const std::string& name, MeshGenerator g);
void AddTextureGenerator(const std::string& name, TextureGenerator g);

// Reading generator parameters. Each throws std::invalid_argument naming "params.<key>".
namespace Params {
// params must be an object whose keys are all among keys.
void CheckKeys(const Json& params, std::initializer_list<const char*> keys);
float Number(const Json& params, const char* key, float def);
int Whole(const Json& params, const char* key, int def);
bool Flag(const Json& params, const char* key, bool def);
}  // namespace Params

// Upper bounds on what one load reads and makes. The game's content stays far below them
// (files of 20 KB, objects 4 deep, lists of tens); a load that goes over one fails with an
// Error naming the rule. JSON nesting is bounded by kMaxJsonDepth (platform/Json.h).
struct Limits {
    size_t fileBytes = Resources::kMaxTextFileBytes;  // each file, and text given to LoadSceneText
    size_t files = 64;                                // files of one load, the first included
    size_t objects = 10000;      // scene objects one load makes, template copies included
    int objectDepth = 64;        // a scene object's depth in its tree, the root being 1
    size_t listEntries = 10000;  // entries of one list field
};
const Limits& CurrentLimits();
// Replaces the limits (tests and fuzzing use smaller ones); returns the previous ones.
Limits SetLimits(const Limits& limits);

// Registers a generator or loader from a .cpp file at start-up.
struct Registration {
    explicit Registration(std::function<void()> fn) { fn(); }
};

// Loads the file at path, and the files its "include" list names (relative to it), into
// scene. Objects wake after every field of every file is set. On error nothing stays
// loaded: the objects, templates and assets made so far are removed, then Error is thrown.
void LoadScene(Scene& scene, const std::string& path);
// The same for text already in memory; label names it in messages.
void LoadSceneText(Scene& scene, const std::string& text, const std::string& label);

// Sets a component's fields from a JSON object (keys are field names). Used by the loader
// and by tests. Unknown keys are an error.
void SetFields(Scene& scene, Component& c, const Json& fields, SceneObject* context,
               const std::string& where);

}  // namespace rf::Content
