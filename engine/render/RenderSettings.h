#pragma once
// World-wide look of the scene: the sky material drawn behind everything, the ambient light
// (a sky colour from above and a ground colour from below), the light used when the scene has no
// Light component, and where blob shadows fall.

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/World.h"
#include "engine/render/Material.h"

namespace engine {

class RenderSettings : public WorldService {
public:
    static RenderSettings& Of(World& world) { return world.Service<RenderSettings>(); }

    // A material of the sky kind; null or another kind clears to the camera's background colour.
    const std::shared_ptr<Material>& Skybox() const { return _skybox; }
    void SetSkybox(std::shared_ptr<Material> sky) { _skybox = std::move(sky); }

    Color ambientSkyColor{0.42f, 0.45f, 0.52f, 1.0f};
    Color ambientGroundColor{0.24f, 0.22f, 0.21f, 1.0f};
    // The light's direction and colour when no Light component is enabled.
    glm::vec3 defaultLightDirection{0.35f, -1.0f, 0.45f};
    Color defaultLightColor{1.0f, 0.96f, 0.88f, 1.0f};
    // Blob shadows lie on the horizontal plane at this height.
    float shadowPlaneHeight = 0.0f;
    // Darkness at a shadow's centre, 0..1.
    float shadowStrength = 0.5f;

private:
    std::shared_ptr<Material> _skybox = Material::CreateSky(
        Color(0.32f, 0.55f, 0.90f), Color(0.80f, 0.88f, 0.95f), Color(0.45f, 0.42f, 0.40f), 0.8f);
};

}  // namespace engine
