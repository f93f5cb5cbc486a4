#pragma once
// A list of listeners a widget calls when something happens (a click, a value change). Listeners run
// in the order added; one added or removed while the signal runs takes effect from the next call. A
// copied widget starts with no listeners: they belong to whoever added them, not to the settings.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rf::engine {

template <typename... Args>
class Signal {
  public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    Signal() = default;
    Signal(const Signal&) {}
    Signal& operator=(const Signal&) {
        listeners_.clear();
        return *this;
    }

    ListenerId AddListener(Listener listener) {
        listeners_.push_back({nextId_, std::make_shared<Listener>(std::move(listener))});
        return nextId_++;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    // Removes every listener the test accepts (callers recognise their own through target<F>());
    // returns how many went.
    template <typename Test>
    std::size_t RemoveListenersIf(Test test) {
        return std::erase_if(listeners_, [&test](const Entry& e) { return test(*e.fn); });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }

    // An exception from a listener goes to the caller; the listeners after it are not called.
    void Invoke(Args... args) const {
        auto snapshot = listeners_;
        for (auto& entry : snapshot) (*entry.fn)(args...);
    }

  private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Listener> fn;
    };
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace rf::engine
