#pragma once
// The character's four attributes (belly capacity, speed, mouth size and the calories in the
// belly), each kept in [0, 100], with a change event per attribute.

#include "engine/event/Event.h"

namespace Protokit::Game::Scripts::Data {

class CharacterStat {
public:
    static constexpr float MaxStatValue = 100.0f;

    // (old, new) for capacity, speed and mouth size; (new, new) for calories.
    engine::Event<float, float> CapacityChanged;
    engine::Event<float, float> SpeedChanged;
    engine::Event<float, float> MouthSizeChanged;
    engine::Event<float, float> CalorieChanged;

    float Capacity() const { return _capacity; }
    void SetCapacity(float value);
    float Speed() const { return _speed; }
    void SetSpeed(float value);
    float MouthSize() const { return _mouthSize; }
    void SetMouthSize(float value);
    float Calorie() const { return _calorie; }
    void SetCalorie(float value);

    float Capacity01() const { return _capacity / MaxStatValue; }
    float Speed01() const { return _speed / MaxStatValue; }
    float MouthSize01() const { return _mouthSize / MaxStatValue; }
    // The belly's fill fraction; above 1 when the last item overfilled it.
    float Calorie01() const { return _calorie / _capacity; }

private:
    // Raises the event before storing, so a handler still reads the old value.
    static void SetNotifyingFirst(float& field, float value, engine::Event<float, float>& changed);

    float _capacity = 20.0f;
    float _speed = 12.0f;
    float _mouthSize = 5.0f;
    float _calorie = 0.0f;
};

}  // namespace Protokit::Game::Scripts::Data
