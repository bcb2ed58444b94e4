#pragma once
// The coroutine library under one name for every compiler the game is built with: the standard
// `<coroutine>` where the library has it, `<experimental/coroutine>` where it does not yet (the
// libc++ of the WebAssembly toolchain). Code names the handle and the awaitables through
// engine::coro, never through std or std::experimental, so it compiles against both.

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
