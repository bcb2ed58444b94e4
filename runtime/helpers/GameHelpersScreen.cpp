#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "runtime/helpers/GameHelpers.h"

namespace Protokit::Game::Scripts::Helpers {

engine::Camera* GameHelpers::MainCamera() {
    if (!_mainCamera)
        _mainCamera = engine::Camera::Main();
    return _mainCamera.Get();
}

glm::vec3 GameHelpers::GetWorldPosition(const engine::ui::RectTransform* rectTransform) {
    const engine::Transform& transform = *rectTransform->GetTransform();
    const glm::vec3 position = transform.Position();
    engine::Camera* camera = MainCamera();
    if (!camera)
        return position;  // without a camera the screen point lies in the element's own plane
    // UI positions are pixels from the bottom-left; the camera counts its screen from the top-left.
    const glm::ivec2 size = camera->PixelSize();
    const engine::Ray ray =
        camera->ScreenPointToRay(glm::vec2(position.x, static_cast<float>(size.y) - position.y));
    const glm::vec3 normal = transform.Forward();
    const float facing = glm::dot(normal, ray.direction);
    if (std::abs(facing) < 1e-6f)
        return glm::vec3(0.0f);  // the element is seen edge-on
    return ray.GetPoint(glm::dot(position - ray.origin, normal) / facing);
}

}  // namespace Protokit::Game::Scripts::Helpers
