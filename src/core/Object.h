// Base of everything the platform manages (scene objects, components, assets), and Ref<T>,
// a weak reference that reads as null once its object is destroyed.
#pragma once

#include <memory>
#include <string>

namespace rf {

class Object {
public:
    Object() = default;
    Object(const Object&) : life_() {}  // a copy is a new object with a life of its own
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    // True from destruction (or Destroy) on; a Ref to it then reads null.
    bool IsDestroyed() const { return destroyed_; }

    // Shared flag that flips when the object dies; made on first request.
    const std::shared_ptr<bool>& LifeToken() const;

protected:
    void MarkDestroyed();

private:
    bool destroyed_ = false;
    mutable std::shared_ptr<bool> life_;  // *life_ is true while alive
};

// Untyped part of Ref<T>; field visitors work on it.
class RefBase {
public:
    Object* GetObject() const { return (ptr_ && life_ && *life_) ? ptr_ : nullptr; }
    void SetObject(Object* o) {
        ptr_ = o;
        life_ = o && !o->IsDestroyed() ? o->LifeToken() : nullptr;
    }
    explicit operator bool() const { return GetObject() != nullptr; }

protected:
    Object* ptr_ = nullptr;
    std::shared_ptr<bool> life_;
};

// Weak reference to a platform object of type T. Reads as nullptr once the object is destroyed.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { SetObject(p); }
    Ref& operator=(T* p) {
        SetObject(p);
        return *this;
    }
    T* get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
    // Accepts o when it is a T; used by the content loader and template copies.
    static T* Cast(Object* o) { return dynamic_cast<T*>(o); }
};

}  // namespace rf
