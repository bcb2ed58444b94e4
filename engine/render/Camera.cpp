/*
 * Converts points between world, viewport and screen space for a perspective camera, and builds
 * its matrices and picking rays. The screen methods scale by PixelSize and leave the projection to
 * the viewport methods, so both directions share one field of view and aspect. While enabled, the
 * camera is listed in the world's RenderScene.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderScene.h"

namespace engine {

Camera* Camera::Main() {
    World* world = World::CurrentOrNull();
    if (!world)
        return nullptr;
    RenderScene* scene = world->FindService<RenderScene>();
    return scene ? scene->MainCamera() : nullptr;
}

// At 0 or 180 degrees the projection degenerates, so 200 becomes 179.
void Camera::SetFieldOfView(float degrees) {
    _fieldOfView = std::clamp(degrees, 1e-2f, 179.0f);
}

// The override counts only when both sides are positive; {800, 0} still gives the Screen's size.
glm::ivec2 Camera::PixelSize() const {
    if (_pixelOverride.x > 0 && _pixelOverride.y > 0)
        return _pixelOverride;
    const Screen& screen = GetWorld().Service<Screen>();
    return {screen.Width(), screen.Height()};
}

float Camera::Aspect() const {
    const glm::ivec2 size = PixelSize();
    return static_cast<float>(size.x) / static_cast<float>(std::max(1, size.y));
}

// The object's scale is left out, so scaling it does not distort the view.
glm::mat4 Camera::ViewMatrix() const {
    const Transform* t = GetTransform();
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1), t->Position()) * glm::mat4_cast(t->Rotation());
    return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(_fieldOfView), Aspect(), _near, _far);
}

// Clip y points up and viewport y down, hence the flip: ndc.y 1 gives 0, the top edge. Behind the
// camera z is negative and x and y come out mirrored, so check z first.
glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * view;
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const glm::vec2 ndc{clip.x / w, clip.y / w};
    return {ndc.x * 0.5f + 0.5f, 0.5f - ndc.y * 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 viewport = WorldToViewportPoint(world);
    const glm::ivec2 size = PixelSize();
    return {viewport.x * static_cast<float>(size.x), viewport.y * static_cast<float>(size.y), viewport.z};
}

// Undoes the projection without a matrix inverse: at depth z the view's half-height is z *
// tanHalf. With 60 degrees, {0.5, 0, 10} lies about 5.77 above the axis.
glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    const float tanHalf = std::tan(glm::radians(_fieldOfView) * 0.5f);
    const glm::vec2 ndc{viewport.x * 2 - 1, 1 - viewport.y * 2};
    const glm::vec3 view{ndc.x * viewport.z * tanHalf * Aspect(), ndc.y * viewport.z * tanHalf, viewport.z};
    const Transform* t = GetTransform();
    return t->Position() + t->Rotation() * view;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const glm::ivec2 size = PixelSize();
    return ViewportToWorldPoint({screen.x / static_cast<float>(std::max(1, size.x)),
                                 screen.y / static_cast<float>(std::max(1, size.y)), screen.z});
}

// Two points one unit of depth apart give the direction; off the axis they are farther apart than
// 1, hence the normalize. Distances along the ray start at the near plane, not at the camera.
Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
    const glm::vec3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, _near});
    const glm::vec3 farPoint = ViewportToWorldPoint({viewport.x, viewport.y, _near + 1.0f});
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    const glm::ivec2 size = PixelSize();
    return ViewportPointToRay({screen.x / static_cast<float>(std::max(1, size.x)),
                               screen.y / static_cast<float>(std::max(1, size.y))});
}

void Camera::OnEnable() {
    RenderScene::AddTo(RenderScene::Of(GetWorld()).Cameras(), this);
}

void Camera::OnDisable() {
    RenderScene::RemoveFrom(RenderScene::Of(GetWorld()).Cameras(), this);
}

}  // namespace engine
