#pragma once
// Small stateless helpers for game code: walking and editing the scene hierarchy, layer-mask tests,
// number mapping and clamping, random numbers, vector components, and a rotation about a point.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"

namespace engine::ui {
class RectTransform;
}

namespace Protokit::Game::Scripts::Helpers {

class GameHelpers {
public:
    using TransformPredicate = std::function<bool(engine::Transform*)>;

    GameHelpers() = delete;

    // The scene's main camera, cached; looked up again once the cached one has been destroyed.
    static engine::Camera* MainCamera();
    // The world point under the element's screen position (its position's x and y, UI pixels from the
    // bottom-left) on the plane of the element, seen through MainCamera. Without a camera that is the
    // element's own position; an element seen edge-on gives the zero vector.
    static glm::vec3 GetWorldPosition(const engine::ui::RectTransform* rectTransform);

    // The direct children of `parent` in sibling order, as a view over the live child list (do not
    // add or remove children of `parent` while walking it).
    static std::span<engine::Transform* const> GetChildren(engine::Transform* parent) {
        return parent->Children();
    }
    // The direct children that satisfy `predicate`, in sibling order, as a list of their own.
    template <typename Pred>
    static std::vector<engine::Transform*> GetChildren(engine::Transform* parent, Pred predicate) {
        std::vector<engine::Transform*> chosen;
        for (engine::Transform* child : parent->Children())
            if (predicate(child))
                chosen.push_back(child);
        return chosen;
    }

    // The first or last direct child that satisfies `predicate`, or null.
    static engine::Transform* GetFirstChild(engine::Transform* parent, const TransformPredicate& predicate);
    static engine::Transform* GetLastChild(engine::Transform* parent, const TransformPredicate& predicate);
    // The first descendant in depth-first pre-order (a child before its own children) that satisfies
    // `predicate`, or null. `parent` itself is not tested.
    static engine::Transform* GetChildRecursive(engine::Transform* parent,
                                                const TransformPredicate& predicate);
    static engine::Transform* FindRecursive(engine::Transform* parent, std::string_view nameToFind);

    // The object's own T, else the T of the first descendant (pre-order, inactive ones included) that
    // has one. Returns whether one was found.
    template <typename T>
    static bool TryGetComponentInChildren(const engine::GameObject* obj, T*& result) {
        result = nullptr;
        if (!obj)
            return false;
        if ((result = obj->GetComponent<T>()))
            return true;
        engine::Transform* found = GetChildRecursive(obj->GetTransform(), [](engine::Transform* t) {
            return t->GetGameObject()->GetComponent<T>() != nullptr;
        });
        if (found)
            result = found->GetGameObject()->GetComponent<T>();
        return result != nullptr;
    }
    template <typename T>
    static bool TryGetComponentInChildren(const engine::Transform* obj, T*& result) {
        return TryGetComponentInChildren<T>(obj ? obj->GetGameObject() : nullptr, result);
    }

    // Destroy (at the end of the frame), hide or show the object of every direct child.
    static void DestroyChildren(engine::Transform* parent);
    static void DisableChildren(engine::Transform* parent);
    static void EnableChildren(engine::Transform* parent);

    // Copies world position, world rotation and local scale.
    static void CopyTo(const engine::Transform* source, engine::Transform* target);
    // A new empty object named source's name + "(Clone)" with source's tag, under source's parent,
    // standing where source stands (world position and rotation) with source's local scale.
    static engine::Transform* Clone(const engine::Transform* source);

    // Turns `transform` about `point` by `angle` degrees around `axis` over `duration` seconds; the
    // start pose is read now. The tween is aimed at the transform, so it ends with it.
    static engine::Tween DoRotateAround(engine::Transform* transform, const glm::vec3& point,
                                        const glm::vec3& axis, float angle, float duration);
    static engine::Tween DoRotateAround(engine::Transform* transform, const engine::Transform* point,
                                        const glm::vec3& axis, float angle, float duration);

    // Whether bit `layerIndex` (modulo 32) is set in the mask.
    static bool EqualTo(std::uint32_t layerMask, int layerIndex);
    static bool Contains(std::uint32_t layerMask, int layerIndex);
    // Whether the bit of the object's layer is set.
    static bool Contains(std::uint32_t layerMask, const engine::GameObject* obj);

    static float Map(float number, float fromMin, float fromMax, float toMin, float toMax);
    static float MapTo01(float number, float fromMin, float fromMax);
    static float MapFrom01(float number, float toMin, float toMax);

    static int Clamp(int number, int min, int max);
    static float Clamp(float number, int min, int max);

    // Integers: uniform in [value1, value2); floats: uniform in [value1, value2].
    static int RandomNumber(int value1, int value2);
    static float RandomNumber(float value1, float value2);

    static float GetMax(const glm::vec3& vector);
    static float GetMin(const glm::vec3& vector);
    // The unit vector of source - target (zero when the two points coincide).
    static glm::vec3 GetDirection(const glm::vec3& source, const glm::vec3& target);

private:
    static inline engine::Ref<engine::Camera> _mainCamera;
};

}  // namespace Protokit::Game::Scripts::Helpers
