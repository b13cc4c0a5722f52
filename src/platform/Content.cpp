/*
 * Builds scenes from JSON: it checks the data, makes assets, templates and objects, and then sets
 * the components' fields. Load works in passes, so that fields are read only once the objects
 * exist and a reference can point forwards. BuildObject queues component entries in pending_, and
 * a JsonFieldReader later hands each entry's values to the component through its Fields method.
 * Process-wide registries supply further loaders and the generators, which must be registered
 * before a load needs them. A failed load throws Error naming the place in the data, after Undo
 * has taken back what was made.
 */
#include "platform/Content.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include "core/Excerpt.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Resources.h"

namespace rf::Content {
namespace {

// A function-local static is built on first use, so other files can register during their own
// static initialisation, in whatever order that runs. The two generator registries work the same
// way.
std::map<std::string, AssetLoader>& AssetLoaders() {
    static std::map<std::string, AssetLoader> m;
    return m;
}
std::map<std::string, MeshGenerator>& MeshGenerators() {
    static std::map<std::string, MeshGenerator> m;
    return m;
}
std::map<std::string, TextureGenerator>& TextureGenerators() {
    static std::map<std::string, TextureGenerator> m;
    return m;
}

Limits& LimitsSlot() {
    static Limits limits;
    return limits;
}

// Messages quote what the file says; a rule that quotes more (a component's Validate) is cut.
[[noreturn]] void Fail(const std::string& where, const std::string& rule) {
    throw Error(PrintableLine(where + ": " + rule, 1000));
}

std::string Quote(const std::string& s) {
    return Excerpt(s);
}

// A key as the file spells it when it is a plain name, else quoted.
std::string Key(const std::string& k) {
    // Up to 64 letters, digits, '_', '-' or '.' pass as they are: max_speed stays bare, while an
    // empty name or one with a space is quoted.
    bool plain = !k.empty() && k.size() <= 64;
    for (char c : k)
        plain = plain &&
                (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.');
    return plain ? k : Excerpt(k);
}

float Num(const Json& j, const std::string& where) {
    float v = 0;
    if (!j.is_number()) Fail(where, "expected a number");
    if (!JsonFloat(j, v)) Fail(where, j.dump() + " is outside the range of a float");
    return v;
}

int Whole(const Json& j, const std::string& where) {
    int v = 0;
    if (!j.is_number_integer()) Fail(where, "expected a whole number");
    if (!JsonInt(j, v)) Fail(where, j.dump() + " is outside the range of an int");
    return v;
}

Vec3 ReadVec3(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) Fail(where, "expected [x, y, z]");
    return {Num(j[0], where), Num(j[1], where), Num(j[2], where)};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes two spellings with different scales: hex pairs are divided by 255, array entries must
// already lie in 0..1. In "#FF8000", FF gives 255 / 255 = 1, 80 gives 8 * 16 + 0 = 128 and so
// about 0.502, 00 gives 0, and alpha keeps its preset 1 because there is no fourth pair.
ColorRGBA ReadColor(const Json& j, const std::string& where) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s = s.substr(1);
        // Only a length of 6 or 8 gets past here, which keeps s[i + 1] in range and i / 2 within
        // 0..3 in the loop below.
        if (s.size() != 6 && s.size() != 8)
            Fail(where, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        float ch[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < s.size(); i += 2) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0)
                Fail(where, "not a hexadecimal colour: " + Quote(j.get<std::string>()));
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return {ch[0], ch[1], ch[2], ch[3]};
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        Fail(where, "expected [r, g, b] or [r, g, b, a]");
    ColorRGBA c{Num(j[0], where), Num(j[1], where), Num(j[2], where),
                j.size() == 4 ? Num(j[3], where) : 1.0f};
    for (float v : {c.r, c.g, c.b, c.a})
        if (v < 0 || v > 1) Fail(where, "colour channels must lie in 0..1");
    return c;
}

// Resolves "@/abs/path", "@rel/path", "@.", "@..", "#Template/path", each optionally ":Type".
struct RefTarget {
    Object* object = nullptr;
    std::string error;
};

// Follows a '/'-separated path from start, ".." going up to the parent. Empty parts and "." stay
// put, so "A//./B" equals "A/B" and an empty path gives start itself. Once a step finds nothing,
// cur is null, which ends the loop and is the result.
SceneObject* WalkPath(SceneObject* start, const std::string& path) {
    SceneObject* cur = start;
    // This start is an offset into path and hides the parameter of that name. For "A/B" it goes 0,
    // 2, 4: the second find gives npos, which min cuts to the length 3, and 4 < 3 ends the loop.
    for (size_t start = 0; cur && start < path.size();) {
        size_t end = std::min(path.find('/', start), path.size());
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..")
            cur = cur->parent();
        else
            cur = cur->FindChild(part);
    }
    return cur;
}

// Finds the C++ class behind a registered name by creating one component and asking typeid for its
// actual type. The prototype stays in protos, so later calls with that name create nothing.
// Callers must test found first, since an unknown name yields typeid(void).
const std::type_info& PrototypeType(const std::string& typeName, bool& found) {
    static std::map<std::string, std::unique_ptr<Component>> protos;
    auto it = protos.find(typeName);
    if (it == protos.end()) {
        std::unique_ptr<Component> c = Registry::Create(typeName);
        found = c != nullptr;
        if (!found) return typeid(void);  // not kept: a file may name any number of types
        it = protos.emplace(typeName, std::move(c)).first;
    }
    found = true;
    return typeid(*it->second);
}

// Walks a component's fields and sets them from a JSON object.
class JsonFieldReader : public FieldVisitor {
public:
    // root is kept by pointer, so the JSON must outlive the reader. It becomes the bottom frame,
    // whose empty where makes Where fall back on where_; lists and records push further frames. A
    // field absent from the JSON is left untouched, so a default or a value from an earlier entry
    // stands.
    JsonFieldReader(Scene& scene, const Json& root, SceneObject* context, std::string where)
        : scene_(scene), context_(context), where_(std::move(where)) {
        frames_.push_back({&root, 0, {}, ""});
    }

    // Call this after the component's Fields has returned: only then is it known which keys no
    // field asked for.
    void Finish() { CheckUnused(frames_.back()); }

    void Value(const char* n, bool& v) override {
        if (const Json* j = Lookup(n)) {
            if (!j->is_boolean()) Fail(Where(n), "expected true or false");
            v = j->get<bool>();
        }
    }
    void Value(const char* n, int& v) override {
        if (const Json* j = Lookup(n)) v = Whole(*j, Where(n));
    }
    void Value(const char* n, float& v) override {
        if (const Json* j = Lookup(n)) v = Num(*j, Where(n));
    }
    void Value(const char* n, std::string& v) override {
        if (const Json* j = Lookup(n)) {
            if (!j->is_string()) Fail(Where(n), "expected a string");
            v = j->get<std::string>();
        }
    }
    void Value(const char* n, Vec2& v) override {
        if (const Json* j = Lookup(n)) {
            if (!j->is_array() || j->size() != 2) Fail(Where(n), "expected [x, y]");
            v = {Num((*j)[0], Where(n)), Num((*j)[1], Where(n))};
        }
    }
    void Value(const char* n, Vec3& v) override {
        if (const Json* j = Lookup(n)) v = ReadVec3(*j, Where(n));
    }
    void Value(const char* n, ColorRGBA& v) override {
        if (const Json* j = Lookup(n)) v = ReadColor(*j, Where(n));
    }
    void Value(const char* n, Rect& v) override {
        if (const Json* j = Lookup(n)) {
            if (!j->is_array() || j->size() != 4) Fail(Where(n), "expected [x, y, width, height]");
            std::string w = Where(n);
            v = {Num((*j)[0], w), Num((*j)[1], w), Num((*j)[2], w), Num((*j)[3], w)};
        }
    }
    // JSON null clears the reference, whereas a missing key leaves it as it is. A path that leads
    // nowhere throws in Resolve and does not clear it.
    void Reference(const char* n, RefSlot slot) override {
        const Json* j = Lookup(n);
        if (!j) return;
        std::string w = Where(n);
        if (j->is_null()) {
            slot.ref->SetObject(nullptr);
            return;
        }
        if (!j->is_string()) Fail(w, "expected a reference such as \"@/Path\" or \"#Template\"");
        Object* o = Resolve(j->get<std::string>(), slot, w);
        slot.ref->SetObject(o);
    }
    void AssetRef(const char* n, AssetSlot slot) override {
        const Json* j = Lookup(n);
        if (!j) return;
        std::string w = Where(n);
        if (j->is_null()) {
            slot.set(slot.field, nullptr);
            return;
        }
        if (!j->is_string()) Fail(w, "expected an asset name");
        auto a = Assets::FindAny(scene_.services(), j->get<std::string>());
        if (!a) Fail(w, "no asset named " + Quote(j->get<std::string>()));
        if (!slot.set(slot.field, a)) Fail(w, "asset " + Quote(a->name) + " is of the wrong type");
    }
    // False means that the key is absent and no frame was pushed, so EndList may follow only a
    // true result. The limit is checked before count reaches the component.
    bool BeginList(const char* n, size_t& count) override {
        const Json* j = Lookup(n);
        if (!j) return false;
        if (!j->is_array()) Fail(Where(n), "expected a list");
        if (j->size() > LimitsSlot().listEntries)
            Fail(Where(n), "a list of " + std::to_string(j->size()) + " entries (at most " +
                               std::to_string(LimitsSlot().listEntries) + ")");
        count = j->size();
        frames_.push_back({j, 0, {}, Where(n)});
        return true;
    }
    void EndList() override { frames_.pop_back(); }
    bool BeginRecord(const char* n) override {
        const Json* j = Lookup(n);
        if (!j) return false;
        if (!j->is_object()) Fail(Where(n), "expected an object of fields");
        frames_.push_back({j, 0, {}, Where(n)});
        return true;
    }
    void EndRecord() override {
        CheckUnused(frames_.back());
        frames_.pop_back();
    }

private:
    struct Frame {
        const Json* json;
        size_t next;  // next list element
        std::set<std::string> used;
        std::string where;
    };

    // The JSON value for field n of the current frame (the next element inside a list).
    const Json* Lookup(const char* n) {
        Frame& f = frames_.back();
        // A null name asks for the next element of a list. Each such call moves next on by one and
        // notes the index for Where; past the end the result is null and the field keeps its
        // value.
        if (!n) {
            if (!f.json->is_array() || f.next >= f.json->size()) return nullptr;
            lastIndex_ = f.next;
            return &(*f.json)[f.next++];
        }
        if (!f.json->is_object()) return nullptr;
        auto it = f.json->find(n);
        if (it == f.json->end()) return nullptr;
        f.used.insert(n);
        return &*it;
    }

    // Spells out a field's place for messages. If where_ is W, the list steps is "W > steps", its
    // third element "W > steps[2]", and time inside that element "W > steps[2].time". A null n
    // uses lastIndex_, so it must follow the Lookup of that same element.
    std::string Where(const char* n) const {
        const Frame& f = frames_.back();
        std::string base = f.where.empty() ? where_ : f.where;
        if (!n) return base + "[" + std::to_string(lastIndex_) + "]";
        return base + (f.where.empty() ? " > " : ".") + n;
    }

    void CheckUnused(const Frame& f) {
        if (!f.json->is_object()) return;
        for (auto it = f.json->begin(); it != f.json->end(); ++it) {
            // The component entry's own "type" names its class and is not a field. Inside a nested
            // record more than one frame is open, and "type" is a key like any other.
            if (it.key() == "type" && frames_.size() == 1) continue;
            if (!f.used.count(it.key()))
                Fail((f.where.empty() ? where_ : f.where) + " > " + Key(it.key()), "unknown field");
        }
    }

    // Turns a reference into the object or component that the slot takes. "#Door/Handle:Hinge"
    // splits at the last ':' into a path and the type Hinge; Door is looked up as a template, and
    // WalkPath goes on to Handle. With a type, the first component of exactly that class is used.
    // Without one, the object itself is preferred, then its first component that the slot accepts.
    Object* Resolve(const std::string& text, RefSlot slot, const std::string& w) {
        std::string path = text, type;
        size_t colon = text.rfind(':');
        if (colon != std::string::npos) {
            path = text.substr(0, colon);
            type = text.substr(colon + 1);
        }
        SceneObject* obj = nullptr;
        if (path.size() >= 2 && path[0] == '@' && path[1] == '/') {
            std::string p = path.substr(2);
            size_t slash = p.find('/');
            std::string head = p.substr(0, slash);
            // For "@/Room/Lamp" head is Room and the rest is Lamp. The first live root named Room
            // decides: if it has no Lamp, a later root of the same name is not tried.
            for (auto& r : scene_.roots())
                if (r->name == head && !r->IsDestroyed()) {
                    obj = slash == std::string::npos ? r.get()
                                                     : WalkPath(r.get(), p.substr(slash + 1));
                    break;
                }
        } else if (!path.empty() && path[0] == '@') {
            // Relative to the object that owns the component: "@." is that object, "@.." its
            // parent. Without a context such a reference fails below.
            obj = context_ ? WalkPath(context_, path.substr(1)) : nullptr;
        } else if (!path.empty() && path[0] == '#') {
            std::string p = path.substr(1);
            size_t slash = p.find('/');
            SceneObject* t = scene_.FindTemplate(p.substr(0, slash));
            obj = (t && slash != std::string::npos) ? WalkPath(t, p.substr(slash + 1)) : t;
        } else {
            Fail(w, "a reference starts with '@' (scene object) or '#' (template): " + Quote(text));
        }
        if (!obj) Fail(w, "no object at " + Quote(path));
        if (!type.empty()) {
            bool found = false;
            const std::type_info& ti = PrototypeType(type, found);
            if (!found) Fail(w, "unknown component type " + Quote(type));
            for (size_t i = 0; i < obj->componentCount(); ++i)
                if (typeid(*obj->component(i)) == ti) {
                    if (!slot.accepts(obj->component(i)))
                        Fail(w, Quote(text) + " is not of the field's type");
                    return obj->component(i);
                }
            Fail(w, "no " + Key(type) + " on " + Quote(path));
        }
        if (slot.accepts(obj)) return obj;
        for (size_t i = 0; i < obj->componentCount(); ++i)
            if (slot.accepts(obj->component(i))) return obj->component(i);
        Fail(w, Quote(text) + " has no component of the field's type");
    }

    Scene& scene_;
    SceneObject* context_;
    std::string where_;
    std::vector<Frame> frames_;
    size_t lastIndex_ = 0;
};

// Refuses any key it does not know. Messages name the key alone, and LoadAssets puts the file and
// asset in front. The texture must already be in Assets, so it has to stand earlier in the list,
// in an included file, or come from before the load.
std::shared_ptr<Asset> LoadMaterial(Services& run, const Json& e) {
    auto m = std::make_shared<Material>();
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& k = it.key();
        if (k == "type" || k == "name") continue;
        if (k == "colors") {
            if (!it->is_object()) Fail("colors", "expected an object of colours");
            for (auto c = it->begin(); c != it->end(); ++c)
                m->SetColor(c.key(), ReadColor(*c, "colors." + Key(c.key())));
        } else if (k == "texture") {
            if (!it->is_string()) Fail(k, "expected a texture name");
            m->mainTexture = Assets::Find<Texture>(run, it->get<std::string>());
            if (!m->mainTexture) Fail(k, "no texture named " + Quote(it->get<std::string>()));
        } else if (k == "shader") {
            if (!it->is_string()) Fail(k, "expected a shader name");
            m->shader = it->get<std::string>();
        } else {
            Fail(Key(k), "unknown key");
        }
    }
    return m;
}

// Picks the registered function named by the entry's "generator". The result refers into the
// process-wide registry, so nothing is copied.
template <class Map>
auto& Generator(Map& map, const Json& e) {
    if (!e.contains("generator") || !e["generator"].is_string())
        Fail("generator", "expected a generator name");
    auto it = map.find(e["generator"].template get<std::string>());
    if (it == map.end())
        Fail("generator",
             "no generator named " + Quote(e["generator"].template get<std::string>()));
    return it->second;
}

std::shared_ptr<Asset> LoadMesh(const Json& e) {
    return Generator(MeshGenerators(), e)(e.value("params", Json::object()));
}

std::shared_ptr<Asset> LoadTexture(const Json& e) {
    return Generator(TextureGenerators(), e)(e.value("params", Json::object()));
}

std::shared_ptr<Asset> LoadSprite(Services& run, const Json& e) {
    auto s = std::make_shared<Sprite>();
    if (!e.contains("texture") || !e["texture"].is_string())
        Fail("texture", "expected a texture name");
    s->texture = Assets::Find<Texture>(run, e["texture"].get<std::string>());
    if (!s->texture) Fail("texture", "no texture named " + Quote(e["texture"].get<std::string>()));
    if (e.contains("rect")) {
        const Json& r = e["rect"];
        if (!r.is_array() || r.size() != 4) Fail("rect", "expected [x, y, width, height]");
        s->rect = {Num(r[0], "rect"), Num(r[1], "rect"), Num(r[2], "rect"), Num(r[3], "rect")};
    } else {
        // No rect means the whole texture: {0, 0, 64, 32} for a width of 64 and a height of 32.
        s->rect = {0, 0, static_cast<float>(s->texture->width),
                   static_cast<float>(s->texture->height)};
    }
    if (e.contains("pivot")) {
        const Json& p = e["pivot"];
        if (!p.is_array() || p.size() != 2) Fail("pivot", "expected [x, y]");
        s->pivot = {Num(p[0], "pivot"), Num(p[1], "pivot")};
    }
    if (e.contains("pixelsPerUnit")) s->pixelsPerUnit = Num(e["pixelsPerUnit"], "pixelsPerUnit");
    return s;
}

// BuildObject refuses keys outside this set, so a new key must be added here as well as read
// there.
const std::set<std::string> kObjectKeys = {"name",       "template", "active",   "layer",
                                           "static",     "position", "rotation", "scale",
                                           "components", "children"};

// One load: everything made so far, so that a failure can remove it again.
class Load {
public:
    explicit Load(Scene& scene) : scene_(scene) {}

    // Reads every document first, then makes assets, templates and objects in that order, because
    // each step looks up names made by the ones before. The source is text if given, else the file
    // at path. A standard exception inside the try undoes the load and reaches the caller as an
    // Error.
    void Run(const std::string& rootLabel, const std::string* text, const std::string& path) {
        try {
            if (text)
                AddDocument(*text, rootLabel, "");
            else
                AddFile(path);
            for (auto& d : docs_) LoadAssets(d);
            for (auto& d : docs_) BuildList(d, "templates", true);
            scene_.BeginDeferredWake();
            deferred_ = true;
            for (auto& d : docs_) BuildList(d, "objects", false);
            // Fields wait until all objects stand, so "@/Lamp" resolves even if Lamp is listed
            // last. Entries run in the order they were queued: those inherited from a template
            // come before the object's own, so the object's values win.
            for (auto& p : pending_) {
                JsonFieldReader reader(scene_, *p.fields, p.context, p.where);
                p.component->Fields(reader);
                reader.Finish();
            }
            // A separate pass, so that a Validate that looks at another component finds that one's
            // fields already set.
            for (auto& p : pending_)
                if (std::string msg = p.component->Validate(); !msg.empty()) Fail(p.where, msg);
            scene_.EndDeferredWake();
            deferred_ = false;
        } catch (const std::exception& e) {
            Undo();
            if (dynamic_cast<const Error*>(&e)) throw;
            throw Error(e.what());
        }
        // Reached only when all fields are set and validated. Waking one root may run code that
        // destroys a later one, hence the test each time.
        for (SceneObject* r : roots_)
            if (!r->IsDestroyed()) scene_.WakeTree(r);
    }

private:
    struct Doc {
        Json json;
        std::string label;
        std::string dir;
    };
    // One component entry waiting for its fields. The fields pointer leads into a Doc in docs_ and
    // stays valid because no document is added once building starts; context is where relative
    // references begin.
    struct Pending {
        Component* component;
        const Json* fields;
        SceneObject* context;
        std::string where;
    };

    // visiting_ holds only the files of the current include chain. A file that includes itself,
    // directly or through others, fails, while two files may both include a third, which is then
    // read twice and counts twice towards the file limit. The canonical form makes "./b.json" and
    // "b.json" one entry.
    void AddFile(const std::string& path) {
        std::string label = PrintableLine(path, 512);
        std::error_code ec;
        std::string canon = std::filesystem::weakly_canonical(path, ec).string();
        if (visiting_.count(canon)) Fail(label, "includes itself");
        std::string text;
        try {
            text = Resources::ReadFile(path, LimitsSlot().fileBytes);
        } catch (const Resources::FileError& e) {
            throw Error(e.what());
        }
        visiting_.insert(canon);
        AddDocument(text, label, std::filesystem::path(path).parent_path().string());
        visiting_.erase(canon);
    }

    void AddDocument(const std::string& text, const std::string& label, const std::string& dir) {
        if (++files_ > LimitsSlot().files)
            Fail(label, "more than " + std::to_string(LimitsSlot().files) + " files in one load");
        if (text.size() > LimitsSlot().fileBytes)
            Fail(label, "larger than the limit of " + Resources::SizeText(LimitsSlot().fileBytes));
        Json j;
        try {
            j = ParseJson(text);
        } catch (const JsonError& e) {
            Fail(label, e.what());
        }
        if (!j.is_object()) Fail(label, "expected a JSON object at the top");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "include" && it.key() != "assets" && it.key() != "templates" &&
                it.key() != "objects")
                Fail(label, "unknown top-level key " + Quote(it.key()));
        if (j.contains("include")) {
            if (!j["include"].is_array())
                Fail(label + " > include", "expected a list of file names");
            for (auto& inc : j["include"]) {
                if (!inc.is_string()) Fail(label + " > include", "expected a file name");
                std::filesystem::path p = std::filesystem::path(dir) / inc.get<std::string>();
                AddFile(p.string());
            }
        }
        // Pushed after its includes, so that each pass reaches an included document before the one
        // that includes it. A scene can therefore use templates and textures from its includes.
        docs_.push_back({std::move(j), label, dir});
    }

    void LoadAssets(const Doc& d) {
        if (!d.json.contains("assets")) return;
        const Json& list = d.json["assets"];
        if (!list.is_array()) Fail(d.label + " > assets", "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& e = list[i];
            std::string where = d.label + " > assets[" + std::to_string(i) + "]";
            if (!e.is_object()) Fail(where, "expected an object");
            if (!e.contains("name") || !e["name"].is_string() ||
                e["name"].get<std::string>().empty())
                Fail(where, "an asset needs a \"name\"");
            std::string name = e["name"].get<std::string>();
            where = d.label + " > assets " + Quote(name);
            if (!e.contains("type") || !e["type"].is_string())
                Fail(where, "an asset needs a \"type\"");
            Services& run = scene_.services();
            // A name from before this load may be taken over, but the same name twice within one
            // load is an error; added_ tells the two cases apart.
            if (Assets::FindAny(run, name) && added_.count(name))
                Fail(where, "a second asset with this name");
            std::string type = e["type"].get<std::string>();
            std::shared_ptr<Asset> a;
            try {
                if (type == "Material")
                    a = LoadMaterial(run, e);
                else if (type == "Mesh")
                    a = LoadMesh(e);
                else if (type == "Texture")
                    a = LoadTexture(e);
                else if (type == "Sprite")
                    a = LoadSprite(run, e);
                else if (auto it = AssetLoaders().find(type); it != AssetLoaders().end())
                    a = it->second(e, run);
                else
                    Fail(where, "unknown asset type " + Quote(type));
            } catch (const Error& err) {
                std::string msg = err.what();
                // Loaders report only their own key, as in "shader: expected a shader name", so
                // the place is put in front. A message that already begins with it, such as the
                // unknown type above, passes unchanged.
                if (msg.rfind(where, 0) == 0) throw;
                Fail(where, msg);
            } catch (const std::exception& err) {
                Fail(where, err.what());
            }
            if (!a) Fail(where, "the loader made nothing");
            a->name = name;
            if (auto old = Assets::FindAny(run, name); old && !replaced_.count(name))
                replaced_[name] = old;
            added_.insert(name);
            Assets::Add(run, a);
        }
    }

    // Builds the root objects listed under key. The name is read leniently here, before
    // BuildObject checks the entry, so that messages can show an unnamed one by its index, as in
    // "objects [2]". A template name must be new to the scene and not just to this load.
    void BuildList(const Doc& d, const char* key, bool asTemplates) {
        if (!d.json.contains(key)) return;
        const Json& list = d.json[key];
        if (!list.is_array()) Fail(d.label + " > " + key, "expected a list of objects");
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& e = list[i];
            std::string name = e.is_object() && e.contains("name") && e["name"].is_string()
                                   ? e["name"].get<std::string>()
                                   : "";
            std::string where = d.label + " > " + key + " " +
                                (name.empty() ? "[" + std::to_string(i) + "]" : Quote(name));
            if (asTemplates && !name.empty() && scene_.FindTemplate(name))
                Fail(where, "a second template with this name");
            BuildObject(e, nullptr, asTemplates, where);
        }
    }

    // Makes one object and, by recursion, its children. It starts either as a copy of a template,
    // which the entry then adjusts, or as a new object. Components are matched or added at once,
    // but their fields are only queued in pending_.
    SceneObject* BuildObject(const Json& e, SceneObject* parent, bool asTemplate,
                             const std::string& where) {
        if (!e.is_object()) Fail(where, "expected an object");
        for (auto it = e.begin(); it != e.end(); ++it)
            if (!kObjectKeys.count(it.key())) Fail(where + " > " + Key(it.key()), "unknown key");
        if (!e.contains("name") || !e["name"].is_string())
            Fail(where, "an object needs a \"name\"");
        std::string name = e["name"].get<std::string>();
        const Limits& limits = LimitsSlot();
        int depth = parent ? Depth(parent) + 1 : 1;

        SceneObject* o;
        std::vector<Component*> unmatched;
        if (e.contains("template")) {
            if (!e["template"].is_string()) Fail(where + " > template", "expected a template name");
            SceneObject* t = scene_.FindTemplate(e["template"].get<std::string>());
            if (!t)
                Fail(where + " > template",
                     "no template named " + Quote(e["template"].get<std::string>()));
            // While a template is being built, an object inside it may name that same template;
            // the copy is refused here.
            if (parent && parent->IsDescendantOf(t))
                Fail(where, "a template cannot contain a copy of itself");
            // Copies multiply: checked before the copy is made.
            TreeSize tree = SizeOf(t);
            // The copy's root lands at depth, so its lowest level is depth - 1 + height: a
            // template 3 levels high placed at depth 2 fills levels 2 to 4, and 2 - 1 + 3 = 4.
            if (depth - 1 + tree.height > limits.objectDepth)
                Fail(where, "objects nested deeper than " + std::to_string(limits.objectDepth) +
                                " (a copy of " + Quote(t->name) + ", " +
                                std::to_string(tree.height) + " deep, at depth " +
                                std::to_string(depth) + ")");
            Count(tree.objects, where);
            o = scene_.CopyTree(t, parent, asTemplate);
            o->name = name;
            // Must come before the object's own entries are queued below, or the template's values
            // would overwrite them.
            InheritPending(t, o);
            for (size_t i = 0; i < o->componentCount(); ++i) unmatched.push_back(o->component(i));
        } else {
            if (depth > limits.objectDepth)
                Fail(where, "objects nested deeper than " + std::to_string(limits.objectDepth));
            Count(1, where);
            o = asTemplate && !parent ? scene_.CreateTemplate(name)
                                      : scene_.CreateObject(name, parent);
        }
        if (!parent) (asTemplate ? templates_ : roots_).push_back(o);  // so a failure can remove it
        if (e.contains("layer")) {
            int layer = -1;
            if (!JsonInt(e["layer"], layer) || layer < 0 || layer > 31)
                Fail(where + " > layer", "expected a layer number 0..31");
            o->layer = layer;
        }
        if (e.contains("static")) {
            if (!e["static"].is_boolean()) Fail(where + " > static", "expected true or false");
            o->isStatic = e["static"].get<bool>();
        }
        if (e.contains("position"))
            o->SetLocalPosition(ReadVec3(e["position"], where + " > position"));
        if (e.contains("rotation"))
            o->SetLocalEulerAngles(ReadVec3(e["rotation"], where + " > rotation"));
        if (e.contains("scale")) o->SetLocalScale(ReadVec3(e["scale"], where + " > scale"));

        if (e.contains("components")) {
            const Json& comps = e["components"];
            if (!comps.is_array()) Fail(where + " > components", "expected a list");
            for (size_t i = 0; i < comps.size(); ++i) {
                const Json& c = comps[i];
                std::string cw = where + " > components[" + std::to_string(i) + "]";
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    Fail(cw, "a component needs a \"type\"");
                std::string type = c["type"].get<std::string>();
                cw += " " + Key(type);
                bool found = false;
                const std::type_info& ti = PrototypeType(type, found);
                if (!found) Fail(cw, "unknown component type " + Quote(type));
                Component* target = nullptr;
                // An entry takes over the first copied component of exactly its class that no
                // earlier entry took. With one Light in the template and two Light entries, the
                // first adjusts the copied Light and the second finds none left and adds its own.
                // Without a template the list is empty, so each entry adds a component.
                for (auto it = unmatched.begin(); it != unmatched.end(); ++it)
                    if (typeid(**it) == ti) {
                        target = *it;
                        unmatched.erase(it);
                        break;
                    }
                if (!target) target = o->AddComponent(Registry::Create(type));
                pending_.push_back({target, &c, o, cw});
            }
        }
        if (e.contains("children")) {
            const Json& kids = e["children"];
            if (!kids.is_array()) Fail(where + " > children", "expected a list");
            for (size_t i = 0; i < kids.size(); ++i) {
                const Json& k = kids[i];
                std::string kn = k.is_object() && k.contains("name") && k["name"].is_string()
                                     ? Key(k["name"].get<std::string>())
                                     : "[" + std::to_string(i) + "]";
                // These children are built in addition to the ones a template copy brought along;
                // they are not matched to them by name.
                BuildObject(k, o, asTemplate, where + " / " + kn);
            }
        }
        if (e.contains("active")) {
            if (!e["active"].is_boolean()) Fail(where + " > active", "expected true or false");
            o->SetActive(e["active"].get<bool>());
        }
        return o;
    }

    // A copy of a template made before the template's fields are set gets the same field
    // entries, resolved against the copy (so references inside the tree land in the copy).
    void InheritPending(const SceneObject* src, SceneObject* dst) {
        // Source and copy are walked side by side, on the footing that CopyTree keeps the order of
        // components and children, so index i means the same one in both.
        for (size_t i = 0; i < src->componentCount() && i < dst->componentCount(); ++i) {
            Component* from = src->component(i);
            // n is fixed first because the loop appends to pending_. The entry is copied out
            // before push_back, which may move the vector's storage.
            size_t n = pending_.size();
            for (size_t k = 0; k < n; ++k)
                if (pending_[k].component == from) {
                    Pending p = pending_[k];
                    p.component = dst->component(i);
                    p.context = dst;
                    pending_.push_back(std::move(p));
                }
        }
        for (size_t i = 0; i < src->childCount() && i < dst->childCount(); ++i)
            InheritPending(src->child(i), dst->child(i));
    }

    struct TreeSize {
        size_t objects = 0;
        int height = 0;  // levels, the root being 1
    };
    // Walks the tree with its own stack, pairing each object with its level. A root with two
    // children, one of which has a child, gives 4 objects and height 3.
    static TreeSize SizeOf(const SceneObject* root) {
        TreeSize size;
        std::vector<std::pair<const SceneObject*, int>> stack{{root, 1}};
        while (!stack.empty()) {
            auto [o, level] = stack.back();
            stack.pop_back();
            ++size.objects;
            size.height = std::max(size.height, level);
            for (size_t i = 0; i < o->childCount(); ++i) stack.push_back({o->child(i), level + 1});
        }
        return size;
    }
    static int Depth(const SceneObject* o) {
        int d = 0;
        for (; o; o = o->parent()) ++d;
        return d;
    }
    // The count runs over the whole load and includes templates, so their objects use up the limit
    // as well as the scene's.
    void Count(size_t made, const std::string& where) {
        objects_ += made;
        if (objects_ > LimitsSlot().objects)
            Fail(where, "more than " + std::to_string(LimitsSlot().objects) +
                            " scene objects in one load");
    }

    // The deferral is closed first if the failure came while it was open. New assets must go
    // before old ones return: if the load replaced Wood, both added_ and replaced_ hold that name,
    // and the other order would remove the restored asset again.
    void Undo() {
        if (deferred_) scene_.EndDeferredWake();
        for (SceneObject* r : roots_) scene_.DestroyImmediate(r);
        for (SceneObject* t : templates_) scene_.DestroyImmediate(t);
        for (const std::string& n : added_) Assets::Remove(scene_.services(), n);
        for (auto& [n, old] : replaced_) Assets::Add(scene_.services(), old);
    }

    Scene& scene_;
    std::deque<Doc> docs_;
    std::set<std::string> visiting_;
    std::vector<Pending> pending_;
    std::vector<SceneObject*> roots_, templates_;
    std::set<std::string> added_;
    std::map<std::string, std::shared_ptr<Asset>> replaced_;
    bool deferred_ = false;
    size_t files_ = 0;
    size_t objects_ = 0;
};

}  // namespace

namespace Params {

// Refuses a misspelt name that would otherwise fall back on a default unnoticed. The helpers here
// throw std::invalid_argument naming only the parameter; when a loader or generator lets it
// through, LoadAssets catches it and adds the file and asset.
void CheckKeys(const Json& params, std::initializer_list<const char*> keys) {
    if (!params.is_object()) throw std::invalid_argument("params: expected an object");
    for (auto it = params.begin(); it != params.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) throw std::invalid_argument("params." + it.key() + ": unknown parameter");
    }
}

// The default serves only for an absent key; a present value of the wrong kind, null included,
// throws. Whole and Flag follow the same rule.
float Number(const Json& params, const char* key, float def) {
    if (!params.contains(key)) return def;
    const Json& v = params[key];
    float out = 0;
    if (!v.is_number())
        throw std::invalid_argument(std::string("params.") + key + ": expected a number");
    if (!JsonFloat(v, out))
        throw std::invalid_argument(std::string("params.") + key + ": " + v.dump() +
                                    " is outside the range of a float");
    return out;
}

int Whole(const Json& params, const char* key, int def) {
    if (!params.contains(key)) return def;
    const Json& v = params[key];
    int out = 0;
    if (!v.is_number_integer())
        throw std::invalid_argument(std::string("params.") + key + ": expected a whole number");
    if (!JsonInt(v, out))
        throw std::invalid_argument(std::string("params.") + key + ": " + v.dump() +
                                    " is outside the range of an int");
    return out;
}

bool Flag(const Json& params, const char* key, bool def) {
    if (!params.contains(key)) return def;
    const Json& v = params[key];
    if (!v.is_boolean())
        throw std::invalid_argument(std::string("params.") + key + ": expected true or false");
    return v.get<bool>();
}

}  // namespace Params

const Limits& CurrentLimits() {
    return LimitsSlot();
}

// Returns the limits that were in force, so that a caller can put them back with a second call.
Limits SetLimits(const Limits& limits) {
    Limits old = LimitsSlot();
    LimitsSlot() = limits;
    return old;
}

// Registering the same type again replaces the earlier loader; the generators below behave alike.
void AddAssetLoader(const std::string& type, AssetLoader loader) {
    AssetLoaders()[type] = std::move(loader);
}
void AddMeshGenerator(const std::string& name, MeshGenerator g) {
    MeshGenerators()[name] = std::move(g);
}
void AddTextureGenerator(const std::string& name, TextureGenerator g) {
    TextureGenerators()[name] = std::move(g);
}

void LoadScene(Scene& scene, const std::string& path) {
    Load(scene).Run(path, nullptr, path);
}

// The text has no directory of its own, so its includes are looked up from the working directory;
// label stands in for the file name in messages.
void LoadSceneText(Scene& scene, const std::string& text, const std::string& label) {
    Load(scene).Run(label, &text, "");
}

// Sets the fields of one component at once, outside a load and without calling Validate. Nothing
// is undone here: fields read before a failure keep their new values.
void SetFields(Scene& scene, Component& c, const Json& fields, SceneObject* context,
               const std::string& where) {
    JsonFieldReader reader(scene, fields, context, where);
    c.Fields(reader);
    reader.Finish();
}

}  // namespace rf::Content
