#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the hierarchy of
// children in sibling order. The world is left-handed: +X right, +Y up, +Z forward; Euler angles
// are degrees applied Z, then X, then Y.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class Transform;

// Something that keeps a copy of a transform's world pose (a physics object): told each time the
// pose, the parent or the object's layer may have changed after it last read them, so that it can
// queue itself for a refresh instead of every follower being polled each step. A follower that
// has been told hears nothing more until it reads PoseVersion() again, which re-arms the notice.
class TransformFollower {
public:
    virtual void FollowedTransformChanged() = 0;

protected:
    ~TransformFollower() = default;
};

class Transform : public Component {
public:
    // Local pose.
    const glm::vec3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const glm::vec3& position) {
        _localPosition = position;
        Invalidate();
    }
    const glm::quat& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const glm::quat& rotation) {
        _localRotation = glm::normalize(rotation);
        Invalidate();
    }
    const glm::vec3& LocalScale() const { return _localScale; }
    void SetLocalScale(const glm::vec3& scale) {
        _localScale = scale;
        Invalidate();
    }
    glm::vec3 LocalEulerAngles() const { return ToEuler(_localRotation); }
    void SetLocalEulerAngles(const glm::vec3& degrees) {
        _localRotation = FromEuler(degrees);
        Invalidate();
    }

    // World pose.
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& position);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& rotation);
    glm::vec3 EulerAngles() const { return ToEuler(Rotation()); }
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(FromEuler(degrees)); }
    glm::vec3 LossyScale() const;
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
    void SetForward(const glm::vec3& forward);

    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void LookAt(const Transform& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0)) {
        LookAt(target.Position(), worldUp);
    }
    void Translate(const glm::vec3& delta, bool worldSpace = false);
    void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);

    // A number that changes whenever the world pose (or scale, or parent) may have changed since
    // it was last asked for, so that followers of a transform (physics objects) can skip the
    // unmoved ones cheaply.
    std::uint32_t PoseVersion() const {
        UpdateWorld();
        return _version;
    }
    // Followers are told of every change from here on; one that has not read the pose yet must
    // treat it as changed. A follower leaves before it is destroyed (a GameObject's components go
    // before its Transform).
    void AddFollower(TransformFollower* follower) { _followers.push_back(follower); }
    void RemoveFollower(TransformFollower* follower);
    // Tells the followers that something they copy (such as the object's layer) has changed.
    void NotifyFollowers() const {
        for (TransformFollower* follower : _followers)
            follower->FollowedTransformChanged();
    }

    // Both are kept until the pose of this transform or of one of its parents changes.
    const glm::mat4& LocalToWorldMatrix() const;
    const glm::mat4& WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& point) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    glm::vec3 TransformDirection(const glm::vec3& direction) const { return Rotation() * direction; }
    glm::vec3 InverseTransformDirection(const glm::vec3& direction) const {
        return glm::inverse(Rotation()) * direction;
    }
    glm::vec3 TransformVector(const glm::vec3& vector) const;

    // Hierarchy.
    Transform* Parent() const { return _parent; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root();
    std::size_t ChildCount() const { return _children.size(); }
    Transform* GetChild(std::size_t index) const {
        return index < _children.size() ? _children[index] : nullptr;
    }
    const std::vector<Transform*>& Children() const { return _children; }
    // The direct child with this name, or a path of names separated by '/'.
    Transform* Find(std::string_view name) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    static glm::quat FromEuler(const glm::vec3& degrees);
    // Angles in [0, 360), as the inverse of FromEuler.
    static glm::vec3 ToEuler(const glm::quat& rotation);

private:
    friend class World;
    friend class GameObject;
    void DetachFromParent();
    // The cached world pose of this transform and everything below it is stale. A transform's
    // cache is only ever valid while its parent's is, so a stale one has stale children already.
    void Invalidate() {
        if (_cache != Cache::Stale)
            InvalidateSubtree();
    }
    void InvalidateSubtree();
    void UpdateWorld() const;

    glm::vec3 _localPosition{0};
    glm::quat _localRotation{1, 0, 0, 0};
    glm::vec3 _localScale{1};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    // Changes whenever a child leaves the list or the order changes, so a walk over the children in
    // place knows to begin again.
    std::uint32_t _childShape = 0;
    std::vector<TransformFollower*, objectpool::Allocator<TransformFollower*>> _followers;
    enum class Cache : std::uint8_t { Stale, World, WorldAndInverse };
    mutable Cache _cache = Cache::Stale;
    std::uint32_t _version = 0;
    mutable glm::quat _worldRotation{1, 0, 0, 0};
    mutable glm::mat4 _localToWorld{1.0f};
    mutable glm::mat4 _worldToLocal{1.0f};
};

}  // namespace engine
