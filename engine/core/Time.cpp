/*
 * Answers time queries from the Clock of whichever world is current; World::Current throws when
 * there is none. World::Step advances that Clock, and the setters here change what later steps
 * read from it.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace engine {

Clock& Time::Current() {
    return World::Current().GetClock();
}

float Time::DeltaTime() {
    const Clock& c = Current();
    return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float Time::UnscaledDeltaTime() {
    return Current().unscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return Current().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    // RunFixedSteps reads the length once per frame, so a change made inside a step alters the
    // stepping from the next frame.
    if (seconds > 0)
        Current().fixedDeltaTime = seconds;
}
float Time::TimeScale() {
    return Current().timeScale;
}
void Time::SetTimeScale(float scale) {
    // The current frame's deltaTime is already worked out, so the new scale shows from the next
    // Step.
    Current().timeScale = scale < 0 ? 0 : scale;
}
double Time::TimeSinceStart() {
    const Clock& c = Current();
    return c.inFixedStep ? c.fixedTime : c.time;
}
double Time::UnscaledTime() {
    return Current().unscaledTime;
}
double Time::RealtimeSinceStartup() {
    return Current().realtime;
}
double Time::FixedTime() {
    return Current().fixedTime;
}
std::int64_t Time::FrameCount() {
    return Current().frameCount;
}
bool Time::InFixedTimeStep() {
    return Current().inFixedStep;
}
float Time::MaximumDeltaTime() {
    return Current().maximumDeltaTime;
}

}  // namespace engine
