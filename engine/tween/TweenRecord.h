#pragma once
// One pooled tween or sequence record: its settings, its running state and, for a sequence, its
// timeline. Records live in a TweenPool and are named by handles through index and generation.
// Used by the tween engine's own files only.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/TweenManager.h"

namespace engine {

namespace tween_detail {
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// Absorbs float noise in accumulated frame times (60 frames of 1/60 s end a 1 s tween).
constexpr double kEpsilon = 1e-6;
// A sequence child's "last applied time" before it has been applied (or after a rewind).
constexpr double kUnapplied = -1;
}  // namespace tween_detail
using tween_detail::kEpsilon;
using tween_detail::kNone;
using tween_detail::kUnapplied;

struct SequenceItem {
    std::uint32_t child = kNone;  // a tween or sequence, or kNone for a callback
    double time = 0;
    TweenCallback callback;
};

struct TweenRecord {
    enum class State : std::uint8_t { Free, Active, Nested, Dead };

    std::uint32_t generation = 1;
    std::uint32_t index = 0;
    State state = State::Free;
    TweenManager::ValueKind kind = TweenManager::ValueKind::None;
    bool isSequence = false;
    bool started = false;
    bool paused = false;
    bool unscaled = false;
    bool snapping = false;
    bool relative = false;
    bool hasFrom = false;
    bool watchLife = false;
    bool completedThisLoop = false;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    int loops = 1;
    float duration = 0;
    float delay = 0;
    double elapsed = 0;
    std::int64_t bornFrame = 0;

    const void* target = nullptr;
    std::weak_ptr<const void> life;

    glm::vec4 start{0};
    glm::vec4 end{0};
    glm::vec4 from{0};
    TweenManager::Reader read;
    TweenManager::Writer write;
    std::vector<glm::vec3> points;  // path: start point first once started
    std::vector<float> lengths;     // path: distance from the start to each point

    TweenCallback onStart;
    TweenCallback onUpdate;
    TweenCallback onComplete;
    TweenCallback onKill;
    TweenCallback& Callback(TweenEvent event) {
        switch (event) {
            case TweenEvent::Start:
                return onStart;
            case TweenEvent::Update:
                return onUpdate;
            case TweenEvent::Complete:
                return onComplete;
            case TweenEvent::Kill:
                break;
        }
        return onKill;
    }

    // As a sequence.
    std::vector<SequenceItem> items;
    double lastInsert = 0;
    double prevSeqTime = -1;
    long lastLoop = -1;

    // As a sequence's child.
    std::uint32_t parent = kNone;
    double lastTime = kUnapplied;

    bool Live() const { return state == State::Active || state == State::Nested; }
    // Loops as played: endless loops inside a sequence play once.
    int PlayedLoops() const { return (loops < 0 && parent != kNone) ? 1 : loops; }
    // Delay plus every loop, for a tween inside a sequence.
    double Span() const { return delay + static_cast<double>(duration) * std::max(PlayedLoops(), 1); }
};

}  // namespace engine
