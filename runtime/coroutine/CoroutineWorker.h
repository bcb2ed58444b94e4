#pragma once
// The hidden, persistent scene component on which every scheduled routine physically runs, so that
// routines outlive the components and scenes that started them.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace TavloCoroutine {

class CoroutineWorker : public engine::Component {
public:
    // The single host, created on first access as "_CoroutineWorker" and kept across scene loads.
    static CoroutineWorker* Instance();

    void OnDestroy() override;

private:
    static inline engine::Ref<CoroutineWorker> _instance;
};

}  // namespace TavloCoroutine
