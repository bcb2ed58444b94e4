/*
 * Builds value, path and delayed-call tweens, and new sequences, through the current world's
 * manager. A value tween is a reader, a writer, an end value and a duration: values travel as a
 * glm::vec4 tagged with a kind, so each reader packs what it fetches and its writer unpacks the
 * same layout. The functions here never read or move the transform themselves; only the lambdas
 * do, when they are called. Those lambdas keep the raw transform pointer and use it unchecked, so
 * it must be valid whenever they run.
 */
#include "engine/tween/Tweens.h"

#include <glm/gtc/quaternion.hpp>

namespace engine {

namespace {

using Kind = TweenManager::ValueKind;

glm::vec4 PackQuat(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat UnpackQuat(const glm::vec4& v) {
    // glm's quaternion constructor takes w first, while PackQuat stores it last, so the components
    // are reordered here. The identity packs as (0, 0, 0, 1) and comes back as quat(1, 0, 0, 0).
    return glm::quat(v.w, v.x, v.y, v.z);
}

// One axis of a position, read and written through the whole vector.
template <bool World>
Tween MoveAxis(Transform* transform, int axis, float to, float duration, bool snapping) {
    // Whichever axis is chosen, its value sits in the vector's x, where the writer below and the
    // packed end value also keep it.
    auto read = [transform, axis] {
        const glm::vec3 p = World ? transform->Position() : transform->LocalPosition();
        return glm::vec4(p[axis], 0, 0, 0);
    };
    auto write = [transform, axis](const glm::vec4& v) {
        // Fetched anew on every write, so the other two components keep whatever last set them. At
        // (1, 2, 3), with axis 1 and v.x = 5, the result is (1, 5, 3). MoveX and MoveY can
        // therefore run on one transform together; a position captured once would undo the other's
        // progress.
        glm::vec3 p = World ? transform->Position() : transform->LocalPosition();
        p[axis] = v.x;
        if (World)
            transform->SetPosition(p);
        else
            transform->SetLocalPosition(p);
    };
    return TweenManager::Current()
        .CreateValue(Kind::Float, read, write, glm::vec4(to, 0, 0, 0), duration, transform)
        .SetSnapping(snapping);
}

}  // namespace

// There is no object to read from, so the reader just returns the constant `from`, and the same
// number is passed to From.
Tween Tweens::Float(float from, float to, float duration, InlineFunction<void(float), 48> onValue) {
    return Manager()
        .CreateValue(
            Kind::Float, [from] { return glm::vec4(from, 0, 0, 0); },
            [onValue = std::move(onValue)](const glm::vec4& v) {
                // An empty `onValue` is accepted: the write then does nothing.
                if (onValue)
                    onValue(v.x);
            },
            glm::vec4(to, 0, 0, 0), duration)
        .From(from);
}

Tween Tweens::DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale) {
    return Manager().CreateDelayedCall(delay, std::move(callback), ignoreTimeScale);
}

Sequence Tweens::NewSequence() {
    return Manager().CreateSequence();
}

// The fourth component is padding: 0 in both the reader and the end value, and dropped by the
// writer.
Tween Tweens::Move(Transform* transform, const glm::vec3& to, float duration, bool snapping) {
    return Manager()
        .CreateValue(
            Kind::Vec3, [transform] { return glm::vec4(transform->Position(), 0); },
            [transform](const glm::vec4& v) { transform->SetPosition(glm::vec3(v)); }, glm::vec4(to, 0),
            duration, transform)
        .SetSnapping(snapping);
}

Tween Tweens::MoveX(Transform* t, float to, float d, bool s) {
    return MoveAxis<true>(t, 0, to, d, s);
}
Tween Tweens::MoveY(Transform* t, float to, float d, bool s) {
    return MoveAxis<true>(t, 1, to, d, s);
}
Tween Tweens::MoveZ(Transform* t, float to, float d, bool s) {
    return MoveAxis<true>(t, 2, to, d, s);
}

Tween Tweens::LocalMove(Transform* transform, const glm::vec3& to, float duration, bool snapping) {
    return Manager()
        .CreateValue(
            Kind::Vec3, [transform] { return glm::vec4(transform->LocalPosition(), 0); },
            [transform](const glm::vec4& v) { transform->SetLocalPosition(glm::vec3(v)); }, glm::vec4(to, 0),
            duration, transform)
        .SetSnapping(snapping);
}

Tween Tweens::LocalMoveX(Transform* t, float to, float d, bool s) {
    return MoveAxis<false>(t, 0, to, d, s);
}
Tween Tweens::LocalMoveY(Transform* t, float to, float d, bool s) {
    return MoveAxis<false>(t, 1, to, d, s);
}
Tween Tweens::LocalMoveZ(Transform* t, float to, float d, bool s) {
    return MoveAxis<false>(t, 2, to, d, s);
}

Tween Tweens::Rotate(Transform* transform, const glm::vec3& eulerDegrees, float duration, RotateMode mode) {
    // Keeps the three angles as numbers, so whole turns survive. As a quaternion, (0, 0, 720) is
    // the same orientation as (0, 0, 0) and the two spins would be lost.
    if (mode == RotateMode::FastBeyond360) {
        return Manager().CreateValue(
            Kind::Euler, [transform] { return glm::vec4(transform->EulerAngles(), 0); },
            [transform](const glm::vec4& v) { transform->SetEulerAngles(glm::vec3(v)); },
            glm::vec4(eulerDegrees, 0), duration, transform);
    }
    return RotateQuaternion(transform, Transform::FromEuler(eulerDegrees), duration);
}

Tween Tweens::LocalRotate(Transform* transform, const glm::vec3& eulerDegrees, float duration,
                          RotateMode mode) {
    // The same choice as in Rotate, but read and written relative to the parent. Both branches
    // must stay local, or the start and end would be in different spaces.
    if (mode == RotateMode::FastBeyond360) {
        return Manager().CreateValue(
            Kind::Euler, [transform] { return glm::vec4(transform->LocalEulerAngles(), 0); },
            [transform](const glm::vec4& v) { transform->SetLocalEulerAngles(glm::vec3(v)); },
            glm::vec4(eulerDegrees, 0), duration, transform);
    }
    return LocalRotateQuaternion(transform, Transform::FromEuler(eulerDegrees), duration);
}

Tween Tweens::RotateQuaternion(Transform* transform, const glm::quat& to, float duration) {
    // The end value goes through PackQuat like the reader's result, so both have the same
    // component order.
    return Manager().CreateValue(
        Kind::Quat, [transform] { return PackQuat(transform->Rotation()); },
        [transform](const glm::vec4& v) { transform->SetRotation(UnpackQuat(v)); }, PackQuat(to), duration,
        transform);
}

Tween Tweens::LocalRotateQuaternion(Transform* transform, const glm::quat& to, float duration) {
    return Manager().CreateValue(
        Kind::Quat, [transform] { return PackQuat(transform->LocalRotation()); },
        [transform](const glm::vec4& v) { transform->SetLocalRotation(UnpackQuat(v)); }, PackQuat(to),
        duration, transform);
}

Tween Tweens::Scale(Transform* transform, const glm::vec3& to, float duration) {
    return Manager().CreateValue(
        Kind::Vec3, [transform] { return glm::vec4(transform->LocalScale(), 0); },
        [transform](const glm::vec4& v) { transform->SetLocalScale(glm::vec3(v)); }, glm::vec4(to, 0),
        duration, transform);
}

Tween Tweens::Scale(Transform* transform, float to, float duration) {
    // The explicit glm::vec3 selects the other overload and spreads the number over all axes: 1.1
    // becomes (1.1, 1.1, 1.1).
    return Scale(transform, glm::vec3(to), duration);
}

Tween Tweens::Path(Transform* transform, std::span<const glm::vec3> points, float duration, bool local) {
    // `local` is captured by both lambdas, so reading and writing stay in one space; `points` must
    // be given in that space too.
    TweenManager::Reader read = [transform, local] {
        return glm::vec4(local ? transform->LocalPosition() : transform->Position(), 0);
    };
    TweenManager::Writer write = [transform, local](const glm::vec4& v) {
        if (local)
            transform->SetLocalPosition(glm::vec3(v));
        else
            transform->SetPosition(glm::vec3(v));
    };
    return Manager().CreatePath(std::move(read), std::move(write), points, duration, transform);
}

}  // namespace engine
