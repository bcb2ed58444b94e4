#pragma once
// Scales a piece of UI with the screen's aspect ratio against a reference shape, so layouts made
// for a tall phone still fit wider and narrower screens.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Game::Scripts::UI {

class UIScaleUtility : public engine::Component {
public:
    glm::vec2 _referenceResolution{1125.0f, 2436.0f};
    float _clampScale = 1.7f;
    // Scale `_content` (or the first child when unset) instead of this object.
    bool _scaleContent = false;
    engine::Ref<engine::Transform> _content;

    void OnEnable() override;
    void OnDisable() override;

    // The factor for a screen of the given size.
    float ScaleFactor(float screenWidth, float screenHeight) const;
    const glm::vec3& InitScale() const { return _initScale; }

private:
    engine::Transform* Target();

    glm::vec3 _initScale{1.0f, 1.0f, 1.0f};
};

}  // namespace Game::Scripts::UI
