#include "game/character/CharacterStat.h"

#include <algorithm>
#include <cmath>

namespace Protokit::Game::Scripts::Data {

namespace {
// Changes smaller than this are not worth telling anyone about.
constexpr float ChangeThreshold = 0.1f;
}  // namespace

void CharacterStat::SetNotifyingFirst(float& field, float value, engine::Event<float, float>& changed) {
    const float clamped = std::clamp(value, 0.0f, MaxStatValue);
    if (std::fabs(clamped - field) > ChangeThreshold)
        changed.Raise(field, clamped);
    field = clamped;
}

void CharacterStat::SetCapacity(float value) {
    SetNotifyingFirst(_capacity, value, CapacityChanged);
}
void CharacterStat::SetSpeed(float value) {
    SetNotifyingFirst(_speed, value, SpeedChanged);
}
void CharacterStat::SetMouthSize(float value) {
    SetNotifyingFirst(_mouthSize, value, MouthSizeChanged);
}

void CharacterStat::SetCalorie(float value) {
    // Clamped to the attribute range, not to the capacity: the last item may overfill the belly.
    const float old = _calorie;
    _calorie = std::clamp(value, 0.0f, MaxStatValue);
    if (std::fabs(_calorie - old) > ChangeThreshold)
        CalorieChanged.Raise(_calorie, _calorie);
}

}  // namespace Protokit::Game::Scripts::Data
