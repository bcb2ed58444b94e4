/*
 * Keeps the local pose as the source of truth and works out world matrices and rotation from it on
 * demand. World-space setters convert into the parent's space, store a local value and invalidate
 * the subtree, which raises versions and tells followers. The next read goes through UpdateWorld,
 * which brings the parents up to date first. Hierarchy changes also bump the counters by which
 * World's walks notice them.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

glm::vec3 Transform::Position() const {
    // Uses the parent's matrix alone, so reading the position does not refresh this transform's
    // own cache or re-arm its followers.
    return _parent ? glm::vec3(_parent->LocalToWorldMatrix() * glm::vec4(_localPosition, 1.0f))
                   : _localPosition;
}

void Transform::SetPosition(const glm::vec3& position) {
    _localPosition =
        _parent ? glm::vec3(_parent->WorldToLocalMatrix() * glm::vec4(position, 1.0f)) : position;
    Invalidate();
}

glm::quat Transform::Rotation() const {
    if (!_parent)
        return _localRotation;
    UpdateWorld();
    return _worldRotation;
}

void Transform::SetRotation(const glm::quat& rotation) {
    // World rotation is parent * local, so the parent's inverse goes on the left. Normalizing
    // stops rounding from building up over repeated turns.
    _localRotation = glm::normalize(_parent ? glm::inverse(_parent->Rotation()) * rotation : rotation);
    Invalidate();
}

glm::vec3 Transform::LossyScale() const {
    // Multiplies axis by axis and ignores rotation, so the skew of a turned child under an uneven
    // scale is not expressed.
    return _parent ? _parent->LossyScale() * _localScale : _localScale;
}

void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

void Transform::SetForward(const glm::vec3& forward) {
    if (glm::length(forward) < 1e-6f)
        return;
    LookAt(Position() + forward);
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - Position();
    if (glm::length(dir) < 1e-6f)
        return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // An up vector parallel to the view direction leaves the roll undefined, as when looking
    // straight up with the default up; +Z stands in for it.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f)
        up = glm::vec3(0, 0, 1);
    SetRotation(glm::quatLookAtLH(dir, up));
}

void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
    // A local delta is turned by the rotation but not scaled.
    SetPosition(Position() + (worldSpace ? delta : Rotation() * delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
    const glm::quat q = FromEuler(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    if (worldSpace)
        SetRotation(q * Rotation());
    else
        _localRotation = glm::normalize(_localRotation * q);
    Invalidate();
}

void Transform::InvalidateSubtree() {
    // Marked stale before followers are told, so one that reads the pose in its callback gets it
    // recomputed.
    _cache = Cache::Stale;
    ++_version;
    NotifyFollowers();
    for (Transform* child : _children)
        child->Invalidate();
}

void Transform::UpdateWorld() const {
    if (_cache != Cache::Stale)
        return;
    // Scale applies first, then rotation, then the move: with scale 2 and position (5, 0, 0), the
    // point (1, 0, 0) lands on (7, 0, 0).
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::toMat4(_localRotation) *
                            glm::scale(glm::mat4(1.0f), _localScale);
    if (_parent) {
        // This call refreshes the parent first, which keeps the rule that a valid cache has valid
        // ancestors; Invalidate relies on it to skip stale branches.
        _localToWorld = _parent->LocalToWorldMatrix() * local;
        _worldRotation = _parent->Rotation() * _localRotation;
    } else {
        _localToWorld = local;
        _worldRotation = _localRotation;
    }
    _cache = Cache::World;
}

const glm::mat4& Transform::LocalToWorldMatrix() const {
    UpdateWorld();
    return _localToWorld;
}

const glm::mat4& Transform::WorldToLocalMatrix() const {
    UpdateWorld();
    // The inverse is worked out only when first asked for, then kept until the pose goes stale.
    if (_cache != Cache::WorldAndInverse) {
        _worldToLocal = glm::inverse(_localToWorld);
        _cache = Cache::WorldAndInverse;
    }
    return _worldToLocal;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::TransformVector(const glm::vec3& vector) const {
    // With w = 0 the translation drops out, while rotation and scale still apply.
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(vector, 0.0f));
}

void Transform::RemoveFollower(TransformFollower* follower) {
    std::erase(_followers, follower);
}

void Transform::DetachFromParent() {
    if (!_parent)
        return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    ++_parent->_childShape;
    _parent = nullptr;
    ++GetGameObject()->GetWorld()._hierarchyEpoch;
    Invalidate();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent)
        return;
    if (parent == this || (parent && parent->IsChildOf(*this)))
        return;  // would make a cycle
    // The world pose is read before the parent changes, since the getters would answer for the new
    // place afterwards.
    const glm::vec3 position = Position();
    const glm::quat rotation = Rotation();
    const glm::vec3 scale = LossyScale();
    const int scene = GetGameObject()->SceneHandle();
    DetachFromParent();
    _parent = parent;
    ++GetGameObject()->GetWorld()._hierarchyEpoch;
    Invalidate();
    if (parent) {
        // Adding at the end moves no sibling, so _childShape need not change for a walk in
        // progress.
        parent->_children.push_back(this);
    } else {
        // LoadScene goes by the _scene of root objects, so a new root takes the handle it had
        // under its old parent.
        GetGameObject()->_scene = scene;
    }
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        // World scale 6 under a parent of scale 2 becomes local 3. An axis where the parent is 0
        // keeps the world value, avoiding a division by zero.
        const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        SetLocalScale(glm::vec3(parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                                parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                                parentScale.z != 0 ? scale.z / parentScale.z : scale.z));
    }
    // The new parent may be active where the old was not, or the reverse. Running this last lets
    // the Awake and enable hooks see the final pose.
    GetGameObject()->GetWorld().RefreshSubtree(*GetGameObject());
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent)
        t = t->_parent;
    return t;
}

Transform* Transform::Find(std::string_view name) const {
    const auto slash = name.find('/');
    const std::string_view head = name.substr(0, slash);
    for (Transform* child : _children) {
        if (child->GetGameObject()->Name() == head) {
            if (slash == std::string_view::npos)
                return child;
            // When a child matches but the rest of the path is not below it, the search goes on to
            // later siblings of the same name.
            if (Transform* found = child->Find(name.substr(slash + 1)))
                return found;
        }
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at this transform, so it counts as a child of itself; SetParent's cycle check covers
    // that case too.
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor)
            return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!_parent)
        return 0;
    auto& siblings = _parent->_children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent)
        return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The index counts places after removal: moving A to 1 in [A, B, C] gives [B, A, C].
    // SetAsLastSibling passes 3 there, clamped to 2.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    ++_parent->_childShape;
}

void Transform::SetAsLastSibling() {
    if (_parent)
        SetSiblingIndex(static_cast<int>(_parent->_children.size()));
}

void Transform::DetachChildren() {
    // A copy, because SetParent takes each child out of _children during the loop.
    auto children = _children;
    for (Transform* child : children)
        child->SetParent(nullptr, true);
}

glm::quat Transform::FromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::normalize(glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                          glm::angleAxis(r.z, glm::vec3(0, 0, 1)));
}

glm::vec3 Transform::ToEuler(const glm::quat& rotation) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // m[column][row]; rotation = Ry * Rx * Rz.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near 90 or -90 degrees, y and z turn about the same axis, so z is set to 0 and y
        // carries both: (90, 30, 10) comes back as (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float radians) {
        float d = glm::degrees(radians);
        // fmod keeps the sign, so -30 stays -30 and becomes 330 below.
        d = std::fmod(d, 360.0f);
        if (d < 0)
            d += 360.0f;
        // A tiny negative angle would otherwise come out as almost 360 instead of 0.
        if (d >= 359.9999f)
            d = 0;
        return d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

}  // namespace engine
