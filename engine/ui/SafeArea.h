#pragma once
// Keeps a UI element clear of the screen's covered edges (a notch, rounded corners, a home bar):
// at every layout the element is stretched over its parent less the covered pixels the platform
// reports, converted to its canvas's units. Meant for an element whose parent fills the screen
// (a panel's root), so that a panel's backdrop can still fill the screen behind it.

#include "engine/core/Component.h"

namespace engine::ui {

class SafeArea : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine::ui
