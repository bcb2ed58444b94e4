#pragma once
// A clickable control: a press and release over it raises OnClick while it is interactable.
// Listeners are added and removed through the event.

#include "engine/event/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> OnClick;

    void OnPointerClick(PointerEventData& data) override;
    // Clicks from code, with the same interactable check as a pointer.
    void Press();
};

}  // namespace engine::ui
