#pragma once
// Shortcuts for building UI trees in code: a screen canvas, and elements that carry a
// RectTransform from the start.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// A root canvas object in the current world.
GameObject* CreateCanvas(std::string name, int sortingOrder = 0);
// A UI element under `parent` (anchored at the parent's centre, 100 x 100 units).
GameObject* CreateUiObject(std::string name, GameObject* parent);
// The element's RectTransform (null when it is not a UI element).
inline RectTransform* Rt(GameObject* object) {
    return object ? object->GetComponent<RectTransform>() : nullptr;
}

}  // namespace engine::ui
