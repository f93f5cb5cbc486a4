#pragma once
// Original → copy, for the objects and components of one GameObject::Instantiate. A component whose
// settings point at another object of the copied tree asks here for the copy; references that lead
// outside the tree stay as they were.
#include <unordered_map>

#include "engine/Object.h"

namespace rf::engine {

class CloneMap {
  public:
    void Add(const Object* original, Object* copy) { copies_[original] = copy; }

    Object* Find(const Object* original) const {
        auto it = copies_.find(original);
        return it == copies_.end() ? nullptr : it->second;
    }

    // The copy of what ref points at when it was copied with the tree, else ref itself.
    template <typename T>
    Ref<T> Remap(const Ref<T>& ref) const {
        T* original = ref.Get();
        if (!original) return ref;
        if (auto* copy = dynamic_cast<T*>(Find(original))) return Ref<T>(copy);
        return ref;
    }

  private:
    std::unordered_map<const Object*, Object*> copies_;
};

}  // namespace rf::engine
