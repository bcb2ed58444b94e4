#pragma once
// The HUD's level-progress bar: a filled image and a "%NN" label. Game code sets it through the
// class-level SetProgress; a value set before any bar exists is held until the first one is created.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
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
    // The mark on the bar at the progress that unlocks the next level (optional).
    engine::Ref<engine::ui::RectTransform> _unlockMark;

    // Progress in [0, 1] shown on every bar, at once or as soon as the first bar exists.
    static void SetProgress(float value);
    // Where the unlock mark stands on every bar, in [0, 1].
    static void SetUnlockFraction(float fraction);
    static float UnlockFraction() { return _unlockFraction; }
    static bool IsInitialized() { return _initialized; }
    static void ResetClassState();

    void Awake() override;
    void OnDestroy() override;

private:
    void OnProgressSet(float value);
    void PlaceUnlockMark();

    static inline bool _initialized = false;
    static inline float _unlockFraction = 0.8f;
    static inline engine::Event<> UnlockFractionSet;
    engine::EventToken _markToken;
    engine::EventToken _token;
    TavloLog::TavLog _log{"ProgressBar", TavloLog::DebugLevels::Debug};
};

}  // namespace Game::Scripts::UI
