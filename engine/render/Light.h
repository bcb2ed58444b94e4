#pragma once
// A directional light: parallel rays along its object's forward axis, like the sun. The first
// enabled one lights the scene and sets where blob shadows fall.

#include "engine/base/Color.h"
#include "engine/core/Component.h"

#include <glm/vec3.hpp>

namespace engine {

class Light : public Component {
public:
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    float Intensity() const { return _intensity; }
    void SetIntensity(float intensity) { _intensity = intensity; }
    // Whether objects throw blob shadows under this light.
    bool Shadows() const { return _shadows; }
    void SetShadows(bool shadows) { _shadows = shadows; }
    // The direction the light travels, unit length.
    glm::vec3 Direction() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    Color _color{1.0f, 0.96f, 0.88f, 1.0f};
    float _intensity = 1.0f;
    bool _shadows = true;
};

}  // namespace engine
