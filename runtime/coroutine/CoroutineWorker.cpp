#include "runtime/coroutine/CoroutineWorker.h"

#include "engine/core/GameObject.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloCoroutine {

CoroutineWorker* CoroutineWorker::Instance() {
    if (!_instance) {
        engine::GameObject* host = engine::GameObject::Create("_CoroutineWorker");
        _instance = host->AddComponent<CoroutineWorker>();
        engine::GameObject::DontDestroyOnLoad(host);
    }
    return _instance.Get();
}

void CoroutineWorker::OnDestroy() {
    // Every routine on this host ends with it, without callbacks; the keys they held must not stay
    // tracked as if those routines were still alive.
    if (_instance.Get() == this) {
        _instance.Reset();
        CoroutineController::ForgetHostedRoutines();
    }
}

}  // namespace TavloCoroutine
