/*
 * Turns raw pointer, mouse, key and text input into a state that holds still for one frame. The
 * public input calls only append to a queue; BeginFrame clears what belonged to the last frame and
 * then applies the queue in arrival order, so the state read during a frame depends on BeginFrame
 * having run first. Touches carry the latest phase and the summed movement, while the event list
 * keeps each accepted pointer step in order. A press and release within one frame thus leave one
 * Ended touch but two events.
 */
#include "engine/platform/Input.h"

#include <algorithm>

namespace engine {

void Input::BeginFrame() {
    // Touches that ended last frame stayed listed through it so that readers could see their Ended
    // or Canceled phase. They go now, before new input is applied.
    for (int id : _ended)
        Remove(id);
    _ended.clear();
    for (Touch& touch : _touches) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = glm::vec2(0);
    }
    _events.clear();
    _down.fill(false);
    _up.fill(false);
    _text.clear();
    _mouseDownThisFrame = false;
    _mouseUpThisFrame = false;
    std::vector<Queued> queue;
    queue.swap(_queue);
    for (const Queued& e : queue)
        Apply(e);
}

void Input::Apply(const Queued& e) {
    switch (e.kind) {
        case Raw::Down:
            ApplyDown(e.id, e.position);
            break;
        case Raw::Move:
            ApplyMove(e.id, e.position);
            break;
        case Raw::Up:
            ApplyUp(e.id, e.position);
            break;
        case Raw::Cancel:
            ApplyCancel(e.id);
            break;
        case Raw::MouseMove:
            // While the mouse pointer has a touch, the move must update that touch as well;
            // ApplyMove also sets _mousePosition. With no touch, only the hover position changes
            // and no event is made.
            if (FindTouch(kMousePointerId))
                ApplyMove(kMousePointerId, e.position);
            else
                _mousePosition = e.position;
            break;
        case Raw::KeyDown:
            ApplyKeyDown(e.key);
            break;
        case Raw::KeyUp:
            ApplyKeyUp(e.key);
            break;
        case Raw::Text:
            _text.append(e.text);
            break;
        case Raw::ReleaseAll:
            ApplyReleaseAll();
            break;
    }
}

void Input::PointerDown(int pointerId, glm::vec2 position) {
    _queue.push_back({Raw::Down, pointerId, position, Key::Unknown, {}});
}
void Input::PointerMove(int pointerId, glm::vec2 position) {
    _queue.push_back({Raw::Move, pointerId, position, Key::Unknown, {}});
}
void Input::PointerUp(int pointerId, glm::vec2 position) {
    _queue.push_back({Raw::Up, pointerId, position, Key::Unknown, {}});
}
void Input::PointerCancel(int pointerId) {
    _queue.push_back({Raw::Cancel, pointerId, {}, Key::Unknown, {}});
}
void Input::MouseMove(glm::vec2 position) {
    _queue.push_back({Raw::MouseMove, 0, position, Key::Unknown, {}});
}
void Input::KeyDown(Key key) {
    _queue.push_back({Raw::KeyDown, 0, {}, key, {}});
}
void Input::KeyUp(Key key) {
    _queue.push_back({Raw::KeyUp, 0, {}, key, {}});
}
void Input::TextEntered(std::string_view utf8) {
    _queue.push_back({Raw::Text, 0, {}, Key::Unknown, std::string(utf8)});
}
// Queued like the rest, so it keeps its place in the order: presses queued before it are released,
// presses queued after it stay down.
void Input::ReleaseAll() {
    _queue.push_back({Raw::ReleaseAll, 0, {}, Key::Unknown, {}});
}

// The result points into _touches, so it must not be used after a touch is added or removed.
Touch* Input::Find(int pointerId) {
    auto it = std::find_if(_touches.begin(), _touches.end(),
                           [pointerId](const Touch& t) { return t.fingerId == pointerId; });
    return it == _touches.end() ? nullptr : &*it;
}

const Touch* Input::FindTouch(int pointerId) const {
    return const_cast<Input*>(this)->Find(pointerId);
}

void Input::Remove(int pointerId) {
    std::erase_if(_touches, [pointerId](const Touch& t) { return t.fingerId == pointerId; });
}

void Input::ApplyDown(int pointerId, glm::vec2 position) {
    if (pointerId == kMousePointerId)
        _mousePosition = position;
    if (Touch* existing = Find(pointerId)) {
        // A pointer that went up and down again within one frame starts afresh.
        if (existing->phase != TouchPhase::Ended && existing->phase != TouchPhase::Canceled)
            return;
        Remove(pointerId);
        // Without this the next BeginFrame would remove the new touch, which has the same id,
        // while the finger is still down.
        std::erase(_ended, pointerId);
    }
    if (!_multiTouch) {
        const bool othersDown = std::any_of(_touches.begin(), _touches.end(), [](const Touch& t) {
            return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        });
        if (othersDown) {
            // Remembered until its Up or Cancel, which is then swallowed. Its moves find no touch
            // and make no event, and it does not become a touch when the first finger lifts.
            _ignored.push_back(pointerId);
            return;
        }
    }
    Touch touch;
    touch.fingerId = pointerId;
    touch.position = position;
    touch.pressPosition = position;
    touch.phase = TouchPhase::Began;
    _touches.push_back(touch);
    _events.push_back({PointerEventType::Down, pointerId, position});
    if (pointerId == kMousePointerId)
        _mouseDownThisFrame = true;
}

void Input::ApplyMove(int pointerId, glm::vec2 position) {
    if (pointerId == kMousePointerId)
        _mousePosition = position;
    Touch* touch = Find(pointerId);
    if (!touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled)
        return;
    if (position == touch->position)
        return;
    // Moves within a frame add up: from x = 0 to 3 and then to 5 gives a delta of 5, with two Move
    // events.
    touch->deltaPosition += position - touch->position;
    touch->position = position;
    // A touch that began this frame keeps Began even when it moves, or readers of the phase would
    // miss the press.
    if (touch->phase != TouchPhase::Began)
        touch->phase = TouchPhase::Moved;
    _events.push_back({PointerEventType::Move, pointerId, position});
}

void Input::ApplyUp(int pointerId, glm::vec2 position) {
    if (pointerId == kMousePointerId)
        _mousePosition = position;
    if (std::erase(_ignored, pointerId) > 0)
        return;
    Touch* touch = Find(pointerId);
    if (!touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled)
        return;
    // The last stretch of movement counts in the delta but makes no Move event; the Up event
    // carries the final position.
    touch->deltaPosition += position - touch->position;
    touch->position = position;
    touch->phase = TouchPhase::Ended;
    _ended.push_back(pointerId);
    _events.push_back({PointerEventType::Up, pointerId, position});
    if (pointerId == kMousePointerId)
        _mouseUpThisFrame = true;
}

void Input::ApplyCancel(int pointerId) {
    if (std::erase(_ignored, pointerId) > 0)
        return;
    Touch* touch = Find(pointerId);
    if (!touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled)
        return;
    touch->phase = TouchPhase::Canceled;
    _ended.push_back(pointerId);
    // A cancel brings no position of its own, so the event reports the last known one.
    _events.push_back({PointerEventType::Cancel, pointerId, touch->position});
    if (pointerId == kMousePointerId)
        _mouseUpThisFrame = true;
}

void Input::ApplyKeyDown(Key key) {
    if (key == Key::Unknown || key >= Key::Count)
        return;
    const std::size_t i = Index(key);
    if (_held[i])
        return;  // key repeat
    _held[i] = true;
    // A key pressed and released within one frame ends with _held false but both _down and _up
    // true, so a quick tap is still seen.
    _down[i] = true;
}

void Input::ApplyKeyUp(Key key) {
    if (key == Key::Unknown || key >= Key::Count)
        return;
    const std::size_t i = Index(key);
    if (!_held[i])
        return;
    _held[i] = false;
    _up[i] = true;
}

void Input::ApplyReleaseAll() {
    std::vector<int> ids;
    for (const Touch& t : _touches)
        ids.push_back(t.fingerId);
    // Touches already ended or canceled this frame are skipped by ApplyCancel, so they get no
    // second closing event.
    for (int id : ids)
        ApplyCancel(id);
    _ignored.clear();
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        if (_held[i])
            ApplyKeyUp(static_cast<Key>(i));
    }
}

void Input::SetMultiTouchEnabled(bool enabled) {
    // Takes effect at once rather than through the queue, and is consulted only when a pointer
    // goes down: fingers already touching stay down when it is turned off.
    _multiTouch = enabled;
}

bool Input::AnyKeyDown() const {
    return std::any_of(_down.begin(), _down.end(), [](bool b) { return b; });
}

bool Input::DebugPanelRequested() const {
    if (GetKeyDown(kDebugPanelKey))
        return true;
    int down = 0;
    bool began = false;
    for (const Touch& t : _touches) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            continue;
        ++down;
        began = began || t.phase == TouchPhase::Began;
    }
    // Requiring a finger that began this frame makes the gesture fire on the press and not on each
    // frame the fingers rest there. One more finger added to the held ones fires it again.
    return down >= kDebugPanelFingers && began;
}

}  // namespace engine
