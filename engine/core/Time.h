#pragma once
// The frame clock of the running world: scaled and unscaled deltas, the time scale, the fixed
// physics step and the times since start. Inside a fixed step DeltaTime() is the fixed step.

#include <cstdint>

namespace engine {

struct Clock {
    double time = 0;          // scaled game time since start
    double unscaledTime = 0;  // unscaled game time since start
    double realtime = 0;      // real time since start
    double fixedTime = 0;     // scaled time at the last fixed step
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float TimeScale();
    static void SetTimeScale(float scale);
    static double TimeSinceStart();  // scaled
    static double UnscaledTime();
    static double RealtimeSinceStartup();
    static double FixedTime();
    static std::int64_t FrameCount();
    static bool InFixedTimeStep();
    static float MaximumDeltaTime();

private:
    static Clock& Current();
};

}  // namespace engine
