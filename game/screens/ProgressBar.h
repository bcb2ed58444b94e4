#pragma once
// The HUD's level-progress bar: a filled image and a "%NN" label. Game code sets it through the
// class-level SetProgress; a value set before any bar exists is held until the first one is created.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "runtime/log/TavLog.h"

namespace Game::Scripts::UI {

class ProgressBar : public engine::Component {
public:
    static inline engine::Event<float> ProgressSet;
    static inline engine::Event<> Initialized;

    // Scene wiring: the fill image (horizontal fill) and the percentage text.
    engine::Ref<engine::ui::Image> _progressFill;
    engine::Ref<engine::ui::Text> _percentage;

    // Progress in [0, 1] shown on every bar, at once or as soon as the first bar exists.
    static void SetProgress(float value);
    static bool IsInitialized() { return _initialized; }
    static void ResetClassState();

    void Awake() override;
    void OnDestroy() override;

private:
    void OnProgressSet(float value);

    static inline bool _initialized = false;
    engine::EventToken _token;
    TavloLog::TavLog _log{"ProgressBar", TavloLog::DebugLevels::Debug};
};

}  // namespace Game::Scripts::UI
