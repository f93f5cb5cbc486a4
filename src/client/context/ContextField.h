#pragma once
// A static field whose value lives in the running client's context. The class keeps the field's
// static name (`MvResourceManager::state = EState::Downloading`, `if (GameManager::initialize)`), and
// the value belongs to the run: the field itself holds nothing.
//
//   struct RunState { EState state = EState::Normal; };
//   static EState& StateSlot() { return ClientContext::Current().Get<RunState>().state; }
//   static constexpr ContextField<EState, &StateSlot> state{};
//
// Where the value is needed as itself (a string to append to, a call on it), `field()` gives the
// reference.
#include <type_traits>

namespace rf {

template <typename T, T& (*Slot)()>
class ContextField {
  public:
    constexpr ContextField() = default;

    T& operator()() const { return Slot(); }
    operator T&() const { return Slot(); }
    // For a pointer field, the pointer itself, so `instance->Member()` reads as it would on the pointer.
    auto operator->() const {
        if constexpr (std::is_pointer_v<T>) {
            return Slot();
        } else {
            return &Slot();
        }
    }
    const ContextField& operator=(const T& value) const {
        Slot() = value;
        return *this;
    }
    const ContextField& operator=(T&& value) const {
        Slot() = static_cast<T&&>(value);
        return *this;
    }
};

}  // namespace rf
