/*
 * Implements hierarchy searches and edits, an orbiting tween, layer-mask tests and small numeric
 * helpers, none of which keeps state between calls. The searches take a predicate and return the
 * first match in their walking order, with the search by name built on the recursive one. Cloning
 * reuses the pose copy, and the mask tests all end in a single bit test. Parents, sources and
 * targets are dereferenced unchecked, so callers must pass real objects.
 */
#include "runtime/helpers/GameHelpers.h"

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"

namespace Protokit::Game::Scripts::Helpers {

using engine::GameObject;
using engine::Transform;

Transform* GameHelpers::GetFirstChild(Transform* parent, const TransformPredicate& predicate) {
    for (Transform* child : parent->Children())
        if (predicate(child))
            return child;
    return nullptr;
}

// Walks the siblings backwards, so the predicate runs only until the last match is met and not on
// the children before it.
Transform* GameHelpers::GetLastChild(Transform* parent, const TransformPredicate& predicate) {
    const auto& children = parent->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (predicate(*it))
            return *it;
    return nullptr;
}

Transform* GameHelpers::GetChildRecursive(Transform* parent, const TransformPredicate& predicate) {
    for (Transform* child : parent->Children()) {
        if (predicate(child))
            return child;
        // The whole subtree of one child is searched before its next sibling is tested, so a deep
        // match under the first child wins over a direct second child.
        if (Transform* found = GetChildRecursive(child, predicate))
            return found;
    }
    return nullptr;
}

// The name must match exactly, including case. The lambda holds only a view of it, which suffices
// because the search ends before this call returns.
Transform* GameHelpers::FindRecursive(Transform* parent, std::string_view nameToFind) {
    return GetChildRecursive(parent,
                             [nameToFind](Transform* t) { return t->GetGameObject()->Name() == nameToFind; });
}

void GameHelpers::DestroyChildren(Transform* parent) {
    // Destruction waits until the end of the frame, so the live child list can be walked here
    // without a copy.
    for (Transform* child : parent->Children())
        GameObject::Destroy(child->GetGameObject());
}

void GameHelpers::DisableChildren(Transform* parent) {
    // Copied: hiding a child runs its hooks, which may rearrange the hierarchy.
    const std::vector<Transform*> children = parent->Children();
    for (Transform* child : children)
        if (!child->IsDestroyed())
            child->GetGameObject()->SetActive(false);
}

void GameHelpers::EnableChildren(Transform* parent) {
    // Copied for the same reason as in DisableChildren: showing a child can run hooks that change
    // the list. Those hooks may also destroy a later child, hence the check before each use.
    const std::vector<Transform*> children = parent->Children();
    for (Transform* child : children)
        if (!child->IsDestroyed())
            child->GetGameObject()->SetActive(true);
}

void GameHelpers::CopyTo(const Transform* source, Transform* target) {
    target->SetPositionAndRotation(source->Position(), source->Rotation());
    target->SetLocalScale(source->LocalScale());
}

Transform* GameHelpers::Clone(const Transform* source) {
    const GameObject* original = source->GetGameObject();
    GameObject* clone = GameObject::Create(original->Name() + "(Clone)");
    clone->SetTag(original->Tag());
    Transform* transform = clone->GetTransform();
    transform->SetParent(source->Parent(), true);
    // The pose is copied after parenting because local scale is relative to the parent, and this
    // way nothing that re-parenting does to the transform survives.
    CopyTo(source, transform);
    return transform;
}

engine::Tween GameHelpers::DoRotateAround(Transform* transform, const glm::vec3& point, const glm::vec3& axis,
                                          float angle, float duration) {
    const glm::vec3 startPosition = transform->Position();
    const glm::quat startRotation = transform->Rotation();
    // An axis of zero length cannot be normalised and would give NaN, so the world's Y axis
    // replaces it.
    const glm::vec3 unitAxis = glm::length(axis) > 0.0f ? glm::normalize(axis) : glm::vec3(0, 1, 0);
    // Each step works from the captured start pose, so rounding errors don't build up and the path
    // is an arc, not a straight line. With the point at the origin, a start at (1, 0, 0) and the Y
    // axis, 90 degrees leads to (0, 0, -1).
    engine::Tween tween = engine::Tweens::Float(0.0f, angle, duration, [=](float degrees) {
        const glm::quat turn = glm::angleAxis(glm::radians(degrees), unitAxis);
        transform->SetPositionAndRotation(point + turn * (startPosition - point), startRotation * turn);
    });
    return tween.SetTarget(transform);
}

engine::Tween GameHelpers::DoRotateAround(Transform* transform, const Transform* point, const glm::vec3& axis,
                                          float angle, float duration) {
    // The point's position is read once, so the orbit's centre stays put if that transform moves
    // later.
    return DoRotateAround(transform, point->Position(), axis, angle, duration);
}

bool GameHelpers::EqualTo(std::uint32_t layerMask, int layerIndex) {
    return Contains(layerMask, layerIndex);
}

bool GameHelpers::Contains(std::uint32_t layerMask, int layerIndex) {
    // Masking the index to 0..31 keeps the shift defined: index 33 tests bit 1, and -1 tests bit
    // 31.
    return (layerMask & (1u << (static_cast<unsigned>(layerIndex) & 31u))) != 0;
}

bool GameHelpers::Contains(std::uint32_t layerMask, const GameObject* obj) {
    return obj && Contains(layerMask, obj->Layer());
}

// The result is not clamped: mapping from 0..10 to 100..200 turns 5 into 150 and 15 into 250.
// fromMin and fromMax must differ, since their difference is the divisor.
float GameHelpers::Map(float number, float fromMin, float fromMax, float toMin, float toMax) {
    return (number - fromMin) / (fromMax - fromMin) * (toMax - toMin) + toMin;
}

float GameHelpers::MapTo01(float number, float fromMin, float fromMax) {
    return (number - fromMin) / (fromMax - fromMin);
}

float GameHelpers::MapFrom01(float number, float toMin, float toMax) {
    return (toMax - toMin) * number + toMin;
}

int GameHelpers::Clamp(int number, int min, int max) {
    if (number < min)
        return min;
    if (number > max)
        return max;
    return number;
}

// NaN fails both comparisons and is returned unchanged.
float GameHelpers::Clamp(float number, int min, int max) {
    if (number < static_cast<float>(min))
        return static_cast<float>(min);
    if (number > static_cast<float>(max))
        return static_cast<float>(max);
    return number;
}

int GameHelpers::RandomNumber(int value1, int value2) {
    return engine::Random::Range(value1, value2);
}

float GameHelpers::RandomNumber(float value1, float value2) {
    return engine::Random::Range(value1, value2);
}

float GameHelpers::GetMax(const glm::vec3& vector) {
    return std::max({vector.x, vector.y, vector.z});
}

float GameHelpers::GetMin(const glm::vec3& vector) {
    return std::min({vector.x, vector.y, vector.z});
}

// The result points from target towards source: source (3, 0, 0) and target (1, 0, 0) give (1, 0,
// 0).
glm::vec3 GameHelpers::GetDirection(const glm::vec3& source, const glm::vec3& target) {
    const glm::vec3 difference = source - target;
    const float length = glm::length(difference);
    // As the platform's normalisation does, a vanishing vector stays zero instead of becoming NaN.
    return length > 1e-5f ? difference / length : glm::vec3(0.0f);
}

}  // namespace Protokit::Game::Scripts::Helpers
