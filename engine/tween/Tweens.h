#pragma once
// The tweening front door: makes tweens in the current world's TweenManager.
//
//   Tweens::Scale(transform, 1.1f, 0.4f).SetLoops(-1, LoopType::Yoyo);
//   Tweens::To([&] { return weight; }, [&](float v) { weight = v; }, 1.0f, 0.5f);
//   Tweens::ColorTo(image, Color::Clear(), 0.3f).SetEase(Ease::Linear).SetUnscaledTime();
//   auto seq = Tweens::NewSequence();
//   seq.Append(Tweens::Scale(t, 0.0f, 0.3f)).Join(Tweens::Move(t, mouth, 0.3f));
//
// Coloured things (UI images, texts, materials...) plug in by shape, with no base class: anything
// with `GetColor()` or `Color()` and `SetColor(c)` takes colour and alpha tweens; a material with
// `GetColor(name)` / `SetColor(name, c)` takes named-colour tweens and one with
// `TextureOffset()` / `SetTextureOffset(v)` texture-offset tweens; a UI rect with
// `AnchoredPosition()` / `SetAnchoredPosition(v)` anchored-position tweens. When the target is an
// engine Object, its tweens end quietly once it is destroyed.

#include <cmath>
#include <concepts>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/base/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace tween_detail {

template <typename T>
struct ValueTraits;
template <>
struct ValueTraits<float> {
    static constexpr auto kind = TweenManager::ValueKind::Float;
    static glm::vec4 Pack(float v) { return {v, 0, 0, 0}; }
    static float Unpack(const glm::vec4& v) { return v.x; }
};
template <>
struct ValueTraits<int> {
    static constexpr auto kind = TweenManager::ValueKind::Int;
    static glm::vec4 Pack(int v) { return {static_cast<float>(v), 0, 0, 0}; }
    static int Unpack(const glm::vec4& v) { return static_cast<int>(std::lround(v.x)); }
};
template <>
struct ValueTraits<glm::vec2> {
    static constexpr auto kind = TweenManager::ValueKind::Vec2;
    static glm::vec4 Pack(const glm::vec2& v) { return {v, 0, 0}; }
    static glm::vec2 Unpack(const glm::vec4& v) { return {v.x, v.y}; }
};
template <>
struct ValueTraits<glm::vec3> {
    static constexpr auto kind = TweenManager::ValueKind::Vec3;
    static glm::vec4 Pack(const glm::vec3& v) { return {v, 0}; }
    static glm::vec3 Unpack(const glm::vec4& v) { return {v.x, v.y, v.z}; }
};
template <>
struct ValueTraits<glm::vec4> {
    static constexpr auto kind = TweenManager::ValueKind::Vec4;
    static glm::vec4 Pack(const glm::vec4& v) { return v; }
    static glm::vec4 Unpack(const glm::vec4& v) { return v; }
};
template <>
struct ValueTraits<Color> {
    static constexpr auto kind = TweenManager::ValueKind::Color;
    static glm::vec4 Pack(const Color& c) { return {c.r, c.g, c.b, c.a}; }
    static Color Unpack(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
};

template <typename T>
concept TweenValue = requires {
    ValueTraits<T>::kind;
};

template <typename T>
concept GetColorShape = requires(const T& t) {
    { t.GetColor() } -> std::convertible_to<engine::Color>;
};
template <typename T>
concept ColorPropertyShape = requires(const T& t) {
    { t.Color() } -> std::convertible_to<engine::Color>;
};

template <typename T>
engine::Color ReadColor(const T& t) {
    if constexpr (GetColorShape<T>)
        return t.GetColor();
    else
        return t.Color();
}

template <typename T>
concept TextureOffsetShape = requires(const T& t) {
    { t.TextureOffset() } -> std::convertible_to<glm::vec2>;
};
template <typename T>
concept MainTextureOffsetShape = requires(const T& t) {
    { t.MainTextureOffset() } -> std::convertible_to<glm::vec2>;
};

// Aims a tween at `target`: found by it, and ended quietly once it is destroyed if it is an Object.
template <typename Handle, typename T>
Handle& Aim(Handle& handle, const T* target) {
    if constexpr (std::is_base_of_v<Object, T>)
        handle.SetTargetWatched(static_cast<const void*>(target), target);
    else
        handle.SetTarget(static_cast<const void*>(target));
    return handle;
}

}  // namespace tween_detail

template <typename T>
concept ColoredTarget = (tween_detail::GetColorShape<T> ||
                         tween_detail::ColorPropertyShape<T>)&&requires(T& t, const engine::Color& c) {
    t.SetColor(c);
};

template <typename T>
concept NamedColorTarget = requires(T& t, const std::string& name, const engine::Color& c) {
    { t.GetColor(name) } -> std::convertible_to<engine::Color>;
    t.SetColor(name, c);
};

template <typename T>
concept TextureOffsetTarget = (tween_detail::TextureOffsetShape<T> &&
                               requires(T & t, glm::vec2 v) { t.SetTextureOffset(v); }) ||
                              (tween_detail::MainTextureOffsetShape<T> &&
                               requires(T & t, glm::vec2 v) { t.SetMainTextureOffset(v); });

template <typename T>
concept AnchoredTarget = requires(T& t, const glm::vec2& v) {
    { t.AnchoredPosition() } -> std::convertible_to<glm::vec2>;
    t.SetAnchoredPosition(v);
};

class Tweens {
public:
    // The current world's manager.
    static TweenManager& Manager() { return TweenManager::Current(); }

    // Any value through a getter and a setter: float, int, vec2/3/4 or Color.
    template <typename T, typename Getter, typename Setter>
    requires tween_detail::TweenValue<T> && std::invocable<Setter, T> &&
        std::convertible_to<std::invoke_result_t<Getter>, T>
    static Tween To(Getter getter, Setter setter, const T& end, float duration) {
        using Traits = tween_detail::ValueTraits<T>;
        return Manager().CreateValue(
            Traits::kind,
            [getter = std::move(getter)]() mutable { return Traits::Pack(static_cast<T>(getter())); },
            [setter = std::move(setter)](const glm::vec4& v) mutable { setter(Traits::Unpack(v)); },
            Traits::Pack(end), duration);
    }

    // A number from `from` to `to`, handed to `onValue` on every step.
    static Tween Float(float from, float to, float duration, InlineFunction<void(float), 48> onValue);

    // Calls `callback` once after `delay` seconds (of unscaled time unless told otherwise).
    static Tween DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale = true);
    static Sequence NewSequence();

    // Transforms (world or local position, one axis of it, rotation, local Euler, scale, a path).
    static Tween Move(Transform* transform, const glm::vec3& to, float duration, bool snapping = false);
    static Tween MoveX(Transform* transform, float to, float duration, bool snapping = false);
    static Tween MoveY(Transform* transform, float to, float duration, bool snapping = false);
    static Tween MoveZ(Transform* transform, float to, float duration, bool snapping = false);
    static Tween LocalMove(Transform* transform, const glm::vec3& to, float duration, bool snapping = false);
    static Tween LocalMoveX(Transform* transform, float to, float duration, bool snapping = false);
    static Tween LocalMoveY(Transform* transform, float to, float duration, bool snapping = false);
    static Tween LocalMoveZ(Transform* transform, float to, float duration, bool snapping = false);
    // Rotation to Euler degrees. Fast takes the short way; FastBeyond360 turns through the angles
    // as given, so (0, 0, 720) spins twice.
    static Tween Rotate(Transform* transform, const glm::vec3& eulerDegrees, float duration,
                        RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform* transform, const glm::vec3& eulerDegrees, float duration,
                             RotateMode mode = RotateMode::Fast);
    static Tween RotateQuaternion(Transform* transform, const glm::quat& to, float duration);
    static Tween LocalRotateQuaternion(Transform* transform, const glm::quat& to, float duration);
    static Tween Scale(Transform* transform, const glm::vec3& to, float duration);
    static Tween Scale(Transform* transform, float to, float duration);
    // Through `points` in order, from wherever the transform is when the tween starts, in straight
    // segments at constant speed. World positions unless `local`.
    static Tween Path(Transform* transform, std::span<const glm::vec3> points, float duration,
                      bool local = false);

    // Colour and alpha of anything coloured.
    template <ColoredTarget T>
    static Tween ColorTo(T* target, const Color& to, float duration) {
        Tween tween = To([target] { return tween_detail::ReadColor(*target); },
                         [target](const Color& c) { target->SetColor(c); }, to, duration);
        return tween_detail::Aim(tween, target);
    }
    template <ColoredTarget T>
    static Tween Fade(T* target, float alpha, float duration) {
        Tween tween =
            To([target] { return tween_detail::ReadColor(*target).a; },
               [target](float a) { target->SetColor(tween_detail::ReadColor(*target).WithAlpha(a)); }, alpha,
               duration);
        return tween_detail::Aim(tween, target);
    }

    // A material's named colour ("_EmissionColor"...) and its main texture offset.
    template <NamedColorTarget M>
    static Tween MaterialColor(M* material, std::string name, const Color& to, float duration) {
        Tween tween = To([material, name] { return static_cast<Color>(material->GetColor(name)); },
                         [material, name](const Color& c) { material->SetColor(name, c); }, to, duration);
        return tween_detail::Aim(tween, material);
    }
    template <TextureOffsetTarget M>
    static Tween TextureOffset(M* material, const glm::vec2& to, float duration) {
        Tween tween = To(
            [material]() -> glm::vec2 {
                if constexpr (tween_detail::TextureOffsetShape<M>)
                    return material->TextureOffset();
                else
                    return material->MainTextureOffset();
            },
            [material](const glm::vec2& v) {
                if constexpr (tween_detail::TextureOffsetShape<M>)
                    material->SetTextureOffset(v);
                else
                    material->SetMainTextureOffset(v);
            },
            to, duration);
        return tween_detail::Aim(tween, material);
    }

    // A UI rect's anchored position, or one axis of it.
    template <AnchoredTarget R>
    static Tween AnchorPos(R* rect, const glm::vec2& to, float duration, bool snapping = false) {
        Tween tween = To([rect]() -> glm::vec2 { return rect->AnchoredPosition(); },
                         [rect](const glm::vec2& v) { rect->SetAnchoredPosition(v); }, to, duration);
        return tween_detail::Aim(tween, rect).SetSnapping(snapping);
    }
    template <AnchoredTarget R>
    static Tween AnchorPosX(R* rect, float to, float duration, bool snapping = false) {
        Tween tween = To([rect] { return static_cast<glm::vec2>(rect->AnchoredPosition()).x; },
                         [rect](float x) {
                             glm::vec2 p = rect->AnchoredPosition();
                             rect->SetAnchoredPosition(glm::vec2(x, p.y));
                         },
                         to, duration);
        return tween_detail::Aim(tween, rect).SetSnapping(snapping);
    }
    template <AnchoredTarget R>
    static Tween AnchorPosY(R* rect, float to, float duration, bool snapping = false) {
        Tween tween = To([rect] { return static_cast<glm::vec2>(rect->AnchoredPosition()).y; },
                         [rect](float y) {
                             glm::vec2 p = rect->AnchoredPosition();
                             rect->SetAnchoredPosition(glm::vec2(p.x, y));
                         },
                         to, duration);
        return tween_detail::Aim(tween, rect).SetSnapping(snapping);
    }

    // Ends the tweens of `target` (with `complete`, each first jumps to its end); returns how many.
    static int Kill(const void* target, bool complete = false) { return Manager().Kill(target, complete); }
    static int KillAll(bool complete = false) { return Manager().KillAll(complete); }
    static bool IsTweening(const void* target) { return Manager().IsTweening(target); }
};

}  // namespace engine
