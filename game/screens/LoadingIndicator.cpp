/*
 * Adds up unscaled frame time and turns it into a scale for each dot, restarting the wave whenever
 * the component is enabled.
 */
#include "game/screens/LoadingIndicator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace Game::Scripts::UI {

float LoadingIndicator::DotScale(int index, int count, float seconds) {
    if (count <= 0)
        return RestScale;
    // Each dot peaks once per period, a fraction of the period after the one before it.
    const float phase = std::fmod(seconds / WavePeriod - static_cast<float>(index) / (count + 1), 1.0f);
    // fmod keeps the sign of its input, so a negative phase is moved up into 0..1.
    const float t = phase < 0 ? phase + 1.0f : phase;
    // A dot swells in the first half of its period and rests in the second. With three dots, dot 1
    // at 0.6 seconds has t = 0.5 - 0.25 = 0.25, the peak, and scale 1.
    const float bump = t < 0.5f ? std::sin(t * 2.0f * 3.14159265f) : 0.0f;
    return RestScale + (1.0f - RestScale) * std::max(0.0f, bump);
}

void LoadingIndicator::OnEnable() {
    _elapsed = 0;
    Apply();
}

void LoadingIndicator::Update() {
    _elapsed += engine::Time::UnscaledDeltaTime();
    Apply();
}

void LoadingIndicator::Apply() {
    const int count = static_cast<int>(_dots.size());
    for (int i = 0; i < count; ++i)
        if (engine::Transform* dot = _dots[i].Get())
            dot->SetLocalScale(glm::vec3(DotScale(i, count, _elapsed)));
}

}  // namespace Game::Scripts::UI
