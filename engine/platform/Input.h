#pragma once
// Pointers and keys as the game sees them in one frame. The platform feeds it from its window's
// events; tests feed it directly (PointerDown/KeyDown...) without any window. Positions are pixels
// of the drawable with the origin at the TOP-LEFT corner, +x right, +y down (the UI's convention).
//
// The mouse counts as a touch: its left button drives pointer kMousePointerId. Real touch fingers
// get ids from 1 up (the lowest free one). With multi-touch switched off only the first finger
// that went down is reported until it lifts, as phones do.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/World.h"

namespace engine {

enum class Key : std::uint8_t {
    Unknown = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space,
    Escape,
    Return,
    Backspace,
    Tab,
    Minus,
    Equals,
    Period,
    BackQuote,
    Left,
    Right,
    Up,
    Down,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// The key that opens the debug options panel on a desktop.
inline constexpr Key kDebugPanelKey = Key::F1;
// The key that stands for the phone's back button.
inline constexpr Key kBackKey = Key::Escape;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0};
    glm::vec2 deltaPosition{0};  // movement since the previous frame
    glm::vec2 pressPosition{0};  // where the pointer went down
    TouchPhase phase = TouchPhase::Began;
};

enum class PointerEventType { Down, Move, Up, Cancel };

// One raw pointer happening, in the order it arrived this frame (the UI's event system reads these).
struct PointerEvent {
    PointerEventType type = PointerEventType::Down;
    int pointerId = 0;
    glm::vec2 position{0};
};

// Feeding calls (PointerDown, KeyDown...) are queued and take effect, in order, at the start of
// the next frame (BeginFrame, which the world's player loop runs first thing), so a test can feed
// events and then step the world exactly as the window backend does.
class Input : public WorldService, public LoopSystem {
public:
    // Runs right after the window backend has polled its events.
    static constexpr int kLoopOrder = -900;
    int Order() const override { return kLoopOrder; }
    void OnFrameStart(World&) override { BeginFrame(); }

    static constexpr int kMousePointerId = 0;
    // Number of fingers that, going down together, also request the debug panel on touch screens.
    static constexpr int kDebugPanelFingers = 3;

    // The input of the current world.
    static Input& Current() { return World::Current().Service<Input>(); }

    // Starts a new frame: pressed/released keys and per-frame pointer events are forgotten, ended
    // touches go away, the remaining ones become stationary; then the queued feeding is applied.
    void BeginFrame();

    // Feeding (platform backend or tests), queued for the next frame start.
    void PointerDown(int pointerId, glm::vec2 position);
    void PointerMove(int pointerId, glm::vec2 position);
    void PointerUp(int pointerId, glm::vec2 position);
    void PointerCancel(int pointerId);
    void MouseMove(glm::vec2 position);
    void KeyDown(Key key);
    void KeyUp(Key key);
    void TextEntered(std::string_view utf8);
    // Drops every pointer and key (focus lost: the OS will not send their releases).
    void ReleaseAll();

    // Pointers.
    const std::vector<Touch>& Touches() const { return _touches; }
    int TouchCount() const { return static_cast<int>(_touches.size()); }
    const Touch& GetTouch(int index) const { return _touches.at(static_cast<std::size_t>(index)); }
    const Touch* FindTouch(int pointerId) const;
    const std::vector<PointerEvent>& PointerEvents() const { return _events; }
    bool MultiTouchEnabled() const { return _multiTouch; }
    void SetMultiTouchEnabled(bool enabled);

    // The mouse (also moves without a button).
    glm::vec2 MousePosition() const { return _mousePosition; }
    bool GetMouseButton() const { return FindTouch(kMousePointerId) != nullptr; }
    bool GetMouseButtonDown() const { return _mouseDownThisFrame; }
    bool GetMouseButtonUp() const { return _mouseUpThisFrame; }

    // Keys.
    bool GetKey(Key key) const { return _held[Index(key)]; }
    bool GetKeyDown(Key key) const { return _down[Index(key)]; }
    bool GetKeyUp(Key key) const { return _up[Index(key)]; }
    bool AnyKeyDown() const;
    // Text typed this frame (UTF-8), for typed entry fields.
    const std::string& InputText() const { return _text; }
    bool BackPressed() const { return GetKeyDown(kBackKey); }
    // The debug panel key went down, or kDebugPanelFingers fingers are down and one of them began
    // this frame.
    bool DebugPanelRequested() const;

private:
    enum class Raw { Down, Move, Up, Cancel, MouseMove, KeyDown, KeyUp, Text, ReleaseAll };
    struct Queued {
        Raw kind;
        int id = 0;
        glm::vec2 position{0};
        Key key = Key::Unknown;
        std::string text;
    };
    void Apply(const Queued& e);
    void ApplyDown(int pointerId, glm::vec2 position);
    void ApplyMove(int pointerId, glm::vec2 position);
    void ApplyUp(int pointerId, glm::vec2 position);
    void ApplyCancel(int pointerId);
    void ApplyKeyDown(Key key);
    void ApplyKeyUp(Key key);
    void ApplyReleaseAll();

    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    Touch* Find(int pointerId);
    void Remove(int pointerId);

    std::vector<Queued> _queue;
    std::vector<Touch> _touches;
    std::vector<PointerEvent> _events;
    std::vector<int> _ended;    // ids to drop at the next frame start
    std::vector<int> _ignored;  // fingers held back while multi-touch is off
    static constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);
    std::array<bool, kKeyCount> _held{};
    std::array<bool, kKeyCount> _down{};
    std::array<bool, kKeyCount> _up{};
    std::string _text;
    glm::vec2 _mousePosition{0};
    bool _mouseDownThisFrame = false;
    bool _mouseUpThisFrame = false;
    bool _multiTouch = true;
};

}  // namespace engine
