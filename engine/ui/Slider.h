#pragma once
// A horizontal value control: pressing or dragging on it sets the value from the pointer's place
// along its rect; the fill rect and the handle follow the value.

#include "engine/event/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Slider : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft };

    float MinValue() const { return _min; }
    void SetMinValue(float v);
    float MaxValue() const { return _max; }
    void SetMaxValue(float v);
    bool WholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool whole);
    Direction GetDirection() const { return _direction; }
    void SetDirection(Direction direction);

    float Value() const { return _value; }
    // Clamps (and rounds for whole numbers); raises OnValueChanged when the value changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    // Child rects that show the value: the fill stretches from the left edge, the handle sits at
    // the value.
    void SetFillRect(RectTransform* fill);
    void SetHandleRect(RectTransform* handle);

    Event<float> OnValueChanged;

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void UpdateFromPointer(glm::vec2 screenPoint);
    float _min = 0, _max = 1, _value = 0;
    bool _wholeNumbers = false;
    Direction _direction = Direction::LeftToRight;
    RectTransform* _fill = nullptr;
    RectTransform* _handle = nullptr;
};

}  // namespace engine::ui
