/*
 * Looks up the RectTransform on the graphic's own object at each call.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"

namespace engine::ui {

RectTransform* Graphic::GetRectTransform() const {
    return GetGameObject()->GetComponent<RectTransform>();
}

}  // namespace engine::ui
