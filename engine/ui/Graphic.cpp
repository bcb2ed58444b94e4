#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"

namespace engine::ui {

RectTransform* Graphic::GetRectTransform() const {
    return GetGameObject()->GetComponent<RectTransform>();
}

bool Graphic::Raycast(glm::vec2 screenPoint) const {
    const RectTransform* rect = GetRectTransform();
    return rect && rect->ContainsScreenPoint(screenPoint);
}

}  // namespace engine::ui
