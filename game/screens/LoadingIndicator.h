#pragma once
// The loading screen's sign of life: a row of dots that swell one after another, on real time so
// a paused or slowed game clock does not freeze it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Game::Scripts::UI {

class LoadingIndicator : public engine::Component {
public:
    // Seconds for one wave to run along the row.
    static constexpr float WavePeriod = 1.2f;
    static constexpr float RestScale = 0.6f;

    std::vector<engine::Ref<engine::Transform>> _dots;

    void OnEnable() override;
    void Update() override;

    // The scale of dot `index` of `count` at `seconds` into the wave (RestScale to 1).
    static float DotScale(int index, int count, float seconds);

private:
    void Apply();
    float _elapsed = 0;
};

}  // namespace Game::Scripts::UI
