#pragma once
// A typed list of per-run objects. Each type has at most one slot; the list builds them in the order
// they are added and destroys them in reverse, so a service may rely on everything added before it for
// its whole life. The engine keeps its own services here (time, application, screen, folders,
// preferences, tweens, log), and the client keeps its context in one of them: two runs one after
// another in one process share nothing.
#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace rf::engine {

class Services {
  public:
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    ~Services() { Clear(); }

    // Builds a T after everything added so far; throws std::logic_error when a T is already listed.
    template <typename T, typename... A>
    T& Add(A&&... args) {
        const std::size_t id = IdOf<T>();
        if (id < byId_.size() && byId_[id])
            throw std::logic_error(std::string("service listed twice: ") + typeid(T).name());
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = owned.get();
        if (byId_.size() <= id) byId_.resize(id + 1, nullptr);
        order_.push_back(Entry{id, raw, [](void* p) { delete static_cast<T*>(p); }});
        owned.release();
        byId_[id] = raw;
        return *raw;
    }

    template <typename T>
    T* Find() const noexcept {
        const std::size_t id = IdOf<T>();
        return id < byId_.size() ? static_cast<T*>(byId_[id]) : nullptr;
    }

    // The listed T; throws std::logic_error when there is none.
    template <typename T>
    T& Get() const {
        if (T* found = Find<T>()) return *found;
        throw std::logic_error(std::string("service not listed: ") + typeid(T).name());
    }

    // The listed T, built at the end of the list on first use.
    template <typename T>
    T& GetOrAdd() {
        if (T* found = Find<T>()) return *found;
        return Add<T>();
    }

    std::size_t Count() const { return order_.size(); }

    // Destroys every service, the last added first. A service's destructor may still find the ones
    // built before it; the ones after it are gone.
    void Clear() {
        while (!order_.empty()) {
            Entry entry = order_.back();
            order_.pop_back();
            byId_[entry.id] = nullptr;
            entry.destroy(entry.object);
        }
    }

  private:
    struct Entry {
        std::size_t id;
        void* object;
        void (*destroy)(void*);
    };

    // Slot numbers are handed out once per type for the whole process; they carry no run's data.
    static std::size_t NextId() {
        static std::atomic<std::size_t> next{0};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
    template <typename T>
    static std::size_t IdOf() {
        static const std::size_t id = NextId();
        return id;
    }

    std::vector<void*> byId_;
    std::vector<Entry> order_;
};

}  // namespace rf::engine
