#pragma once
// Exposes every pointer notification of its object as an event, for code that wants to listen
// without writing a component (full-screen touch catchers, tests, scene wiring).

#include "engine/core/Component.h"
#include "engine/event/Event.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    Event<PointerEventData&> PointerDown, PointerUp, PointerClick, PointerEnter, PointerExit, BeginDrag, Drag,
        EndDrag;

    void OnPointerDown(PointerEventData& d) override { PointerDown.Raise(d); }
    void OnPointerUp(PointerEventData& d) override { PointerUp.Raise(d); }
    void OnPointerClick(PointerEventData& d) override { PointerClick.Raise(d); }
    void OnPointerEnter(PointerEventData& d) override { PointerEnter.Raise(d); }
    void OnPointerExit(PointerEventData& d) override { PointerExit.Raise(d); }
    void OnBeginDrag(PointerEventData& d) override { BeginDrag.Raise(d); }
    void OnDrag(PointerEventData& d) override { Drag.Raise(d); }
    void OnEndDrag(PointerEventData& d) override { EndDrag.Raise(d); }
};

}  // namespace engine::ui
