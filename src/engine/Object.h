#pragma once
// Base of everything the host hands out by handle: scene objects, components, tweens, buffers.
// An object's life token outlives it, so a Ref<T> taken before a destroy reads as gone afterwards
// without touching freed memory.
#include <memory>
#include <string>
#include <type_traits>

namespace rf::engine {

struct LifeToken {
    bool alive = true;
};

class Object {
  public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }

    // False once the object has been destroyed (a deferred destroy counts from the moment it lands).
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<LifeToken>& Life() const { return life_; }

    // The class name scripts and the scene dump see ("Transform", "Main", ...).
    virtual const char* KindName() const { return "Object"; }

  protected:
    // A copy is a new object with a life of its own (instantiating copies of components).
    Object(const Object&) : life_(std::make_shared<LifeToken>()) {}
    // Marks the object gone for every handle; the memory itself is released by its owner.
    void MarkDestroyed() { life_->alive = false; }
    // For pooled objects handed out again: old handles stay gone, new ones see a live object.
    void Revive() {
        life_->alive = false;
        life_ = std::make_shared<LifeToken>();
    }

  private:
    std::shared_ptr<LifeToken> life_;
};

// A non-owning handle that knows when its object is gone. Cheap to copy; Get() is one load and a test.
template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object), life_(object ? object->Life() : nullptr) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.Raw()), life_(other.Token()) {}

    T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsGone() const { return Get() == nullptr; }

    // The pointer as taken, alive or not: for identity comparisons only, never dereference it.
    T* Raw() const { return ptr_; }
    const std::shared_ptr<LifeToken>& Token() const { return life_; }

    template <typename U>
    Ref<U> As() const {
        Ref<U> r;
        if (auto* u = dynamic_cast<U*>(Get())) r = Ref<U>(u);
        return r;
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

}  // namespace rf::engine
