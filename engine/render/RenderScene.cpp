/*
 * Picks the camera and the light that stand for the whole scene by walking the registration lists
 * in order, so among equals the one registered first wins.
 */
#include "engine/render/RenderScene.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

namespace engine {

Camera* RenderScene::MainCamera() const {
    Camera* first = nullptr;
    for (Camera* camera : _cameras) {
        if (!camera->IsActiveAndEnabled())
            continue;
        if (camera->GetGameObject()->CompareTag("MainCamera"))
            return camera;
        // Only a fallback: a tagged camera later in the list still wins.
        if (!first)
            first = camera;
    }
    return first;
}

Light* RenderScene::MainLight() const {
    for (Light* light : _lights)
        if (light->IsActiveAndEnabled())
            return light;
    return nullptr;
}

}  // namespace engine
