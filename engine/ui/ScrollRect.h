#pragma once
// A vertically scrolling view: dragging inside it moves its content rect up and down, kept so
// the content never leaves a gap at the top or bottom. Put a RectMask on the same object to clip
// the content to the view. The content should be anchored to the view's top edge (pivot y = 1).

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    RectTransform* Content() const { return _content; }
    void SetContent(RectTransform* content) { _content = content; }

    // 0 at the top, 1 scrolled to the bottom.
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float t);
    // How far the content can move, in canvas units.
    float ScrollRange() const;
    // Scrolls by a distance in canvas units (positive moves the content up).
    void ScrollBy(float units);

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

private:
    RectTransform* _content = nullptr;
};

}  // namespace engine::ui
