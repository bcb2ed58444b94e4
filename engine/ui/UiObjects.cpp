/*
 * Builds UI game objects whose RectTransform is added first; a canvas then gets its Canvas and
 * sorting order, while an element may have a null parent.
 */
#include "engine/ui/UiObjects.h"

namespace engine::ui {

GameObject* CreateCanvas(std::string name, int sortingOrder) {
    GameObject* go = GameObject::Create(std::move(name));
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>()->SetSortingOrder(sortingOrder);
    return go;
}

GameObject* CreateUiObject(std::string name, GameObject* parent) {
    GameObject* go = GameObject::Create(std::move(name), parent ? parent->GetTransform() : nullptr);
    go->AddComponent<RectTransform>();
    return go;
}

}  // namespace engine::ui
