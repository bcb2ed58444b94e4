#pragma once
// The coroutine library under one name for every compiler the game is built with: the standard
// <coroutine> where the library has it, <experimental/coroutine> where it does not yet (the
// libc++ of the WebAssembly toolchain). Code names the handle and the awaitables through
// engine::coro, never through std or std::experimental, so it compiles against both.
//
// Also here: the name of the function a default argument is evaluated in, which routines record as
// their kind (std::source_location where the library has it).

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif

namespace engine::coro {

// Constructed by default where it is a default argument, it names the calling function. A type of
// its own, so no coroutine parameter can be mistaken for it.
struct CallerName {
    const char* function = __builtin_FUNCTION();
};

}  // namespace engine::coro
