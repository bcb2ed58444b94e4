#pragma once
// Pointer input as the UI receives it, the record handed to pointer handlers, and the handler
// interfaces a component implements to receive pointer notifications. A notification goes to the
// first component up the hierarchy from the hit object that implements its interface.

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

namespace engine {
class GameObject;
}

namespace engine::ui {

enum class PointerAction : std::uint8_t { Down, Move, Up, Cancel };
enum class PointerKind : std::uint8_t { Touch, Mouse };

// One raw pointer happening from the platform (or a test). Positions are pixels of the drawable
// with the origin at the TOP-LEFT corner, +y down, as windows report them. A mouse may move with
// no button down (hover); a touch exists only between Down and Up.
struct PointerInput {
    int pointerId = 0;
    PointerAction action = PointerAction::Down;
    glm::vec2 position{0};
    PointerKind kind = PointerKind::Touch;
};

// Keys the UI itself reacts to (typed entry and the debug panel); text arrives separately.
enum class UiKey : std::uint8_t { Backspace, Return, Escape, Tab, F1 };

// What a pointer handler is told. Positions are screen pixels with the origin at the BOTTOM-LEFT
// corner, +y up (so dragging a finger up gives a positive y delta).
struct PointerEventData {
    int pointerId = 0;
    PointerKind kind = PointerKind::Touch;
    glm::vec2 position{0};
    glm::vec2 delta{0};                           // since the previous notification of this pointer
    glm::vec2 pressPosition{0};                   // where the pointer went down
    GameObject* pointerEnter = nullptr;           // the object under the pointer
    GameObject* pointerPress = nullptr;           // the object that took the press
    GameObject* pointerDrag = nullptr;            // the object being dragged
    GameObject* pointerCurrentRaycast = nullptr;  // the raycast target under the pointer now
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    bool used = false;
    void Use() { used = true; }
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

}  // namespace engine::ui
