/*
 * Keeps a light in its world's RenderScene list from enable to disable, and takes its direction
 * from the object's transform.
 */
#include "engine/render/Light.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/RenderScene.h"

namespace engine {

glm::vec3 Light::Direction() const {
    return glm::normalize(GetTransform()->Forward());
}

void Light::OnEnable() {
    RenderScene::AddTo(RenderScene::Of(GetWorld()).Lights(), this);
}

void Light::OnDisable() {
    RenderScene::RemoveFrom(RenderScene::Of(GetWorld()).Lights(), this);
}

}  // namespace engine
