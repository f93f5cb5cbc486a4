#pragma once
// Resumable routines. A routine is any IEnumerator: advancing it runs it to its next yield, and the
// value it yielded says what it waits for. Enumerator is the C++20 coroutine form, so tasks read like
// straight-line code:
//
//     engine::Enumerator Task() {
//         co_yield nullptr;                           // one frame
//         co_yield engine::WaitForSeconds{0.5};        // game time
//         co_yield engine::WaitForSecondsRealtime{1};  // unscaled real time
//         co_yield engine::WaitForEndOfFrame{};        // end-of-frame pass of this frame
//         co_yield someAsyncOperation;                 // shared_ptr<AsyncOperation>
//         co_yield OtherTask();                        // nested Enumerator
//     }
#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace rf::engine {

// Anything a routine may yield besides the built-in waits. The engine's own driver treats an object it
// does not know as a one-frame wait; layers above (the client's scheduler) give some of them meaning.
class YieldObject {
  public:
    virtual ~YieldObject() = default;
};

// Work that finishes by itself (a web transfer, an asset load). A routine that yields one resumes in
// the first routine pass after IsDone() turned true.
class AsyncOperation : public YieldObject {
  public:
    virtual bool IsDone() const = 0;
    virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
    // True while it only waits on the network, so the frame loop may sleep on the web transfers'
    // sockets instead of stepping frames for it. Work that moves on a frame at a time says false.
    virtual bool WaitsOnNetwork() const { return false; }
};

struct WaitForSeconds {
    double seconds = 0;
};
struct WaitForSecondsRealtime {
    double seconds = 0;
};
struct WaitForEndOfFrame {};

class IEnumerator;

enum class EYield : unsigned char {
    Frame,        // nothing: resume in the next frame's routine pass
    GameSeconds,  // seconds of scaled game time
    RealSeconds,  // seconds of unscaled time
    EndOfFrame,   // the end-of-frame pass of the same frame
    Async,        // object is an AsyncOperation
    Object,       // some other YieldObject
    Nested,       // nested is a routine to run first
};

struct YieldValue {
    EYield kind = EYield::Frame;
    double seconds = 0;
    std::shared_ptr<YieldObject> object;
    std::shared_ptr<IEnumerator> nested;

    bool IsNothing() const { return kind == EYield::Frame; }
    void Reset() {
        kind = EYield::Frame;
        seconds = 0;
        object.reset();
        nested.reset();
    }
    static YieldValue Of(std::shared_ptr<YieldObject> obj);
};

// The resumable-routine protocol: MoveNext() runs to the next yield and tells whether there was one;
// Current() is the value of that yield. An exception thrown by the routine leaves MoveNext().
class IEnumerator {
  public:
    virtual ~IEnumerator() = default;
    virtual bool MoveNext() = 0;
    virtual YieldValue& Current() = 0;
};

class [[nodiscard]] Enumerator final : public IEnumerator {
  public:
    // Small on purpose: the promise sits at the head of the coroutine frame, before the frame's own
    // state, so a short promise keeps what a one-frame step touches in one cache line. Everything a
    // yield says beyond its kind lives out of line, made on the first yield that needs it and reused
    // after; a routine that only ever waits frames never makes it.
    struct promise_type {
        EYield kind = EYield::Frame;  // the last yield's kind: all a one-frame wait needs
        std::exception_ptr error;
        std::unique_ptr<YieldValue> value;

        // The last yield's whole value. Before the first yield that needed one it is the thread's
        // shared value of nothing, which callers only read.
        YieldValue& Current() { return value ? *value : Nothing(); }

        Enumerator get_return_object() { return Enumerator(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        std::suspend_always yield_value(std::nullptr_t) noexcept {
            // After a yield of nothing the value, if made, is nothing too; only a different kind
            // before leaves anything to clear.
            if (kind != EYield::Frame) [[unlikely]]
                Clear();
            return {};
        }
        // The yields below may make the value, so they may throw (into the routine, at its yield).
        std::suspend_always yield_value(WaitForSeconds w) { return Set(EYield::GameSeconds, w.seconds); }
        std::suspend_always yield_value(WaitForSecondsRealtime w) {
            return Set(EYield::RealSeconds, w.seconds);
        }
        std::suspend_always yield_value(WaitForEndOfFrame) { return Set(EYield::EndOfFrame, 0); }
        std::suspend_always yield_value(YieldValue v) {
            if (v.kind == EYield::Frame) {
                Clear();
                return {};
            }
            Made() = std::move(v);
            kind = value->kind;
            return {};
        }
        std::suspend_always yield_value(Enumerator&& nested);
        template <typename T>
        std::suspend_always yield_value(std::shared_ptr<T> p) {
            if constexpr (std::is_base_of_v<IEnumerator, T>) {
                if (!p) {
                    Clear();
                    return {};
                }
                YieldValue& v = Made();
                v.Reset();
                v.kind = kind = EYield::Nested;
                v.nested = std::move(p);
                return {};
            } else {
                static_assert(std::is_base_of_v<YieldObject, T>, "yield a YieldObject or a routine");
                return yield_value(YieldValue::Of(std::move(p)));
            }
        }

      private:
        static YieldValue& Nothing() {
            thread_local YieldValue nothing;
            return nothing;
        }
        YieldValue& Made() {
            if (!value) value = std::make_unique<YieldValue>();
            return *value;
        }
        void Clear() noexcept {
            kind = EYield::Frame;
            if (value) value->Reset();
        }
        std::suspend_always Set(EYield k, double seconds) {
            YieldValue& v = Made();
            v.Reset();
            v.kind = kind = k;
            v.seconds = seconds;
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Enumerator() = default;
    Enumerator(Enumerator&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Enumerator& operator=(Enumerator&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Enumerator() override { Destroy(); }

    bool MoveNext() override {
        if (!handle_ || handle_.done()) return false;
        handle_.resume();
        auto& p = handle_.promise();
        if (p.error) [[unlikely]] {
            auto e = std::exchange(p.error, nullptr);
            std::rethrow_exception(e);
        }
        return !handle_.done();
    }
    YieldValue& Current() override { return handle_.promise().Current(); }
    bool Valid() const { return static_cast<bool>(handle_); }
    // The coroutine itself, for drivers that step many of them without going through this object.
    Handle NativeHandle() const { return handle_; }
    bool Done() const { return !handle_ || handle_.done(); }

    // Moves this coroutine onto the heap behind the shared protocol handle drivers keep.
    std::shared_ptr<IEnumerator> Share() && { return std::make_shared<Enumerator>(std::move(*this)); }

  private:
    explicit Enumerator(Handle h) : handle_(h) {}
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

inline YieldValue YieldValue::Of(std::shared_ptr<YieldObject> obj) {
    YieldValue v;
    if (!obj) return v;
    v.kind = dynamic_cast<AsyncOperation*>(obj.get()) ? EYield::Async : EYield::Object;
    v.object = std::move(obj);
    return v;
}

inline std::suspend_always Enumerator::promise_type::yield_value(Enumerator&& nested) {
    if (!nested.Valid()) {
        Clear();
        return {};
    }
    return yield_value(std::move(nested).Share());
}

}  // namespace rf::engine
