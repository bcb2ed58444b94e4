#include "runtime/coroutine/TavCoroutine.h"

#include <exception>
#include <utility>

#include "engine/core/Exceptions.h"
#include "engine/log/Log.h"
#include "runtime/coroutine/CoroutineWorker.h"

namespace TavloCoroutine {

TavCoroutine::TavCoroutine(std::string key, engine::Routine routine, CallbackType callback)
    : _key(std::move(key)), _iEnumerator(std::move(routine)), _callback(std::move(callback)) {}

void TavCoroutine::Start() {
    TavCoroutinePtr self = weak_from_this().lock();
    if (!self) {
        throw engine::InvalidOperationError(
            "A TavCoroutine must be owned by a std::shared_ptr to be started. Key: " + _key);
    }
    _running = true;
    CoroutineWorker::Instance()->StartCoroutine(Run(std::move(self)));
}

void TavCoroutine::Stop() {
    _stopped = true;
    _running = false;
}

engine::Routine TavCoroutine::Run(TavCoroutinePtr self) {
    // The wrapped routine never steps inside the start call.
    co_yield nullptr;
    while (self->_running) {
        bool yielded = false;
        try {
            yielded = self->_iEnumerator.MoveNext();
        } catch (const std::exception& error) {
            // A failing routine ends as if it had finished, so its key is released and its starter
            // hears of the end instead of waiting forever.
            engine::Log::Exception("Coroutine failed! Key: " + self->_key + " (" + error.what() + ")");
        } catch (...) {
            engine::Log::Exception("Coroutine failed with an unknown error! Key: " + self->_key);
        }
        if (!yielded) {
            self->_running = false;
            break;
        }
        co_yield self->_iEnumerator.TakeCurrent();
    }
    // The routine's frame is no longer needed once it has ended or been stopped.
    self->_iEnumerator.Reset();
    const bool stopped = self->_stopped;
    if (self->_callback)
        self->_callback(stopped);
    if (self->_onEnd)
        self->_onEnd(self, stopped);
    self->Finished.Raise(self, stopped);
}

}  // namespace TavloCoroutine
