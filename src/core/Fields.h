// Field description for components and records: one Fields(FieldVisitor&) method per type
// names its tuned fields once; the content loader, template copies and debug dumps walk it.
//
//   void Fields(FieldVisitor& v) override {
//       Field(v, "m_velocity", m_velocity);
//       Field(v, "m_prefBrick", m_prefBrick);   // Ref<SceneObject>, std::vector<...>, records
//   }
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/Math.h"
#include "core/Object.h"

namespace rf {

class Asset;

// Slot for a Ref<T> field: reads and writes the target, checking its type.
struct RefSlot {
    RefBase* ref;
    bool (*accepts)(Object*);
    const char* typeName;
};

// Slot for a std::shared_ptr<AssetType> field.
struct AssetSlot {
    std::shared_ptr<Asset> (*get)(void* field);
    bool (*set)(void* field, const std::shared_ptr<Asset>& a);  // false on a type mismatch
    void* field;
    const char* typeName;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    // name is nullptr for list elements.
    virtual void Value(const char* name, bool& v) = 0;
    virtual void Value(const char* name, int& v) = 0;
    virtual void Value(const char* name, float& v) = 0;
    virtual void Value(const char* name, std::string& v) = 0;
    virtual void Value(const char* name, Vec2& v) = 0;
    virtual void Value(const char* name, Vec3& v) = 0;
    virtual void Value(const char* name, ColorRGBA& v) = 0;
    virtual void Value(const char* name, Rect& v) = 0;
    virtual void Reference(const char* name, RefSlot slot) = 0;
    virtual void AssetRef(const char* name, AssetSlot slot) = 0;
    // A list: the visitor may change count (a reader sets it); false skips the list.
    virtual bool BeginList(const char* name, size_t& count) = 0;
    virtual void EndList() = 0;
    // A nested record (a struct with its own Fields); false skips it.
    virtual bool BeginRecord(const char* name) = 0;
    virtual void EndRecord() = 0;
};

// Visitor that ignores everything but references; base for reference walkers.
class RefVisitor : public FieldVisitor {
public:
    void Value(const char*, bool&) override {}
    void Value(const char*, int&) override {}
    void Value(const char*, float&) override {}
    void Value(const char*, std::string&) override {}
    void Value(const char*, Vec2&) override {}
    void Value(const char*, Vec3&) override {}
    void Value(const char*, ColorRGBA&) override {}
    void Value(const char*, Rect&) override {}
    void AssetRef(const char*, AssetSlot) override {}
    bool BeginList(const char*, size_t&) override { return true; }
    void EndList() override {}
    bool BeginRecord(const char*) override { return true; }
    void EndRecord() override {}
};

template <class T>
concept FieldRecord = requires(T& t, FieldVisitor& v) {
    t.Fields(v);
};

inline void Field(FieldVisitor& v, const char* n, bool& x) {
    v.Value(n, x);
}
inline void Field(FieldVisitor& v, const char* n, int& x) {
    v.Value(n, x);
}
inline void Field(FieldVisitor& v, const char* n, float& x) {
    v.Value(n, x);
}
inline void Field(FieldVisitor& v, const char* n, std::string& x) {
    v.Value(n, x);
}
inline void Field(FieldVisitor& v, const char* n, Vec2& x) {
    v.Value(n, x);
}
inline void Field(FieldVisitor& v, const char* n, Vec3& x) {
    v.Value(n, x);
}
inline void Field(FieldVisitor& v, const char* n, ColorRGBA& x) {
    v.Value(n, x);
}
inline void Field(FieldVisitor& v, const char* n, Rect& x) {
    v.Value(n, x);
}

template <class T>
void Field(FieldVisitor& v, const char* n, Ref<T>& r) {
    v.Reference(n, RefSlot{&r, [](Object* o) { return o == nullptr || Ref<T>::Cast(o) != nullptr; },
                           typeid(T).name()});
}

template <class T>
requires std::is_base_of_v<Asset, T>
void Field(FieldVisitor& v, const char* n, std::shared_ptr<T>& a) {
    v.AssetRef(n, AssetSlot{[](void* f) -> std::shared_ptr<Asset> {
                                return *static_cast<std::shared_ptr<T>*>(f);
                            },
                            [](void* f, const std::shared_ptr<Asset>& in) {
                                auto cast = std::dynamic_pointer_cast<T>(in);
                                if (in && !cast) return false;
                                *static_cast<std::shared_ptr<T>*>(f) = cast;
                                return true;
                            },
                            &a, typeid(T).name()});
}

template <FieldRecord T>
void Field(FieldVisitor& v, const char* n, T& rec) {
    if (v.BeginRecord(n)) {
        rec.Fields(v);
        v.EndRecord();
    }
}

template <class T>
void Field(FieldVisitor& v, const char* n, std::vector<T>& list) {
    size_t count = list.size();
    if (!v.BeginList(n, count)) return;
    list.resize(count);
    for (auto& e : list) Field(v, nullptr, e);
    v.EndList();
}

}  // namespace rf
