#pragma once
// Frame routines: C++20 coroutines that the frame loop resumes once per frame, or after the wait
// they yield. A routine body `co_yield`s what it waits for:
//   co_yield nullptr;                              next frame
//   co_yield WaitForSeconds{1.5f};                 scaled game time
//   co_yield WaitForSecondsRealtime{1.5f};         real time
//   NOMFARE_YIELD_WAIT(WaitUntil{[&] { return ready; }});  tested once per frame
//   co_yield WaitForFixedUpdate{};                 after the next physics step
//   co_yield WaitForEndOfFrame{};                  after this frame has been drawn
//   co_yield OtherRoutine();                       runs the nested routine to its end first
// A wait that owns a callable (WaitUntil, WaitWhile) is yielded with NOMFARE_YIELD_WAIT
// (engine/routine/YieldWait.h), never as a temporary of co_yield.
// A routine can also be stepped by hand (MoveNext / Current), which is how wrappers pass the
// yielded value of an inner routine through unchanged.
// A routine's frame comes from a per-thread cache of frames of routines that have ended, so a
// routine started again and again (a delayed call, a periodic report) allocates nothing once the
// cache holds a frame of its size.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#if __has_include(<source_location>)
#include <source_location>
#endif
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/routine/CoroutineSupport.h"

namespace engine {

struct WaitForSeconds {
    float seconds = 0;
};
struct WaitForSecondsRealtime {
    float seconds = 0;
};
struct WaitUntil {
    std::function<bool()> predicate;
};
struct WaitWhile {
    std::function<bool()> predicate;
};
struct WaitForFixedUpdate {};
struct WaitForEndOfFrame {};

class Routine;
class RoutineHandle;

// The cache of routine frames: a released frame waits, by its size rounded up to a step, for the
// next frame of that size on the same thread. Large frames and frames beyond a bounded number per
// size go back to the heap.
namespace routine_frames {
void* Take(std::size_t size);
void Give(void* frame, std::size_t size) noexcept;
// Frames of this thread waiting in the cache.
std::size_t Cached();
}  // namespace routine_frames

// Holds a nested routine inside a yielded value (the variant needs a complete type).
struct NestedRoutine {
    std::shared_ptr<Routine> routine;
};

// Waits until a routine already running on a runner has finished.
struct WaitForRoutine {
    std::shared_ptr<const void> state;
};

using YieldInstruction =
    std::variant<std::monostate, WaitForSeconds, WaitForSecondsRealtime, WaitUntil, WaitWhile,
                 WaitForFixedUpdate, WaitForEndOfFrame, NestedRoutine, WaitForRoutine>;

class Routine {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : _handle(handle) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Whether this holds a routine at all (a default-constructed one holds none).
    bool Valid() const { return static_cast<bool>(_handle); }
    explicit operator bool() const { return Valid(); }
    bool Done() const { return !_handle || _handle.done(); }

    // Advances the routine to its next yield. Returns true if it yielded (and is not finished).
    // An exception thrown by the body is rethrown here and the routine counts as finished.
    bool MoveNext();

    // The value of the last yield (std::monostate before the first step and after the end).
    YieldInstruction& Current();
    YieldInstruction TakeCurrent();

    // Identifies the producing function: equal for every routine made by the same function,
    // different across functions. Empty for a routine that holds nothing.
    std::string_view Kind() const;
    // Overrides the kind, for routines built by generic helpers on behalf of a named operation.
    void SetKind(std::string kind);

    void Reset() {
        if (_handle)
            _handle.destroy();
        _handle = {};
    }

private:
    Handle _handle;
};

struct Routine::promise_type {
    YieldInstruction current;
    std::exception_ptr error;

#if defined(__cpp_lib_source_location)
    explicit promise_type(std::source_location where = std::source_location::current())
        : _function(where.function_name()) {}
#else
    // Compilers whose standard library lacks std::source_location (clang 14 with libstdc++ 12)
    // name the same place through the built-ins it is made of.
    explicit promise_type(const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                          const char* function = __builtin_FUNCTION())
        : _file(file), _line(line), _function(function) {}
#endif

    static void* operator new(std::size_t size) {
        return routine_frames::Take(size);
    }
    static void operator delete(void* frame, std::size_t size) noexcept {
        routine_frames::Give(frame, size);
    }

    // The producing function's name (static text, so naming a routine allocates nothing), unless
    // set otherwise.
    std::string_view Kind() {
        if (_kindSet)
            return _kind;
#if defined(__cpp_lib_source_location)
        return _function;
#else
        // Put together on first use: most routines are never asked their kind.
        _kind = std::string(_file) + ":" + std::to_string(_line) + " " + _function;
        _kindSet = true;
        return _kind;
#endif
    }
    void SetKind(std::string kind) {
        _kind = std::move(kind);
        _kindSet = true;
    }

    Routine get_return_object() {
        return Routine(Handle::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept {
        return {};
    }
    coro::suspend_always final_suspend() noexcept {
        return {};
    }
    void return_void() {}
    void unhandled_exception() {
        error = std::current_exception();
    }

    coro::suspend_always yield_value(std::nullptr_t) {
        current = std::monostate{};
        return {};
    }
    template <typename T>
    requires std::is_constructible_v<YieldInstruction, T&&> coro::suspend_always yield_value(T&& value) {
        current = YieldInstruction(std::forward<T>(value));
        return {};
    }
    coro::suspend_always yield_value(YieldInstruction&& value) {
        current = std::move(value);
        return {};
    }
    coro::suspend_always yield_value(Routine&& nested) {
        current = NestedRoutine{std::make_shared<Routine>(std::move(nested))};
        return {};
    }

private:
#if !defined(__cpp_lib_source_location)
    const char* _file;
    int _line;
#endif
    const char* _function;
    std::string _kind;
    bool _kindSet = false;
};

inline bool Routine::MoveNext() {
    if (!_handle || _handle.done())
        return false;
    _handle.promise().current = std::monostate{};
    _handle.resume();
    if (auto error = std::exchange(_handle.promise().error, nullptr))
        std::rethrow_exception(error);
    return !_handle.done();
}

inline YieldInstruction& Routine::Current() {
    static thread_local YieldInstruction none;
    if (!_handle) {
        none = std::monostate{};
        return none;
    }
    return _handle.promise().current;
}

inline YieldInstruction Routine::TakeCurrent() {
    return std::exchange(Current(), std::monostate{});
}

inline std::string_view Routine::Kind() const {
    if (!_handle)
        return {};
    return _handle.promise().Kind();
}

inline void Routine::SetKind(std::string kind) {
    if (_handle)
        _handle.promise().SetKind(std::move(kind));
}

}  // namespace engine
