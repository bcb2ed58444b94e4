#pragma once
// The world's UI: lays out every canvas, routes pointer input to the topmost raycast target, and
// fills the frame's UiDrawList for the renderer.
//
// Each frame it runs twice: at frame start (after the platform has collected input) it lays out
// and delivers the pointer, key and text input submitted since the previous frame; at render time
// it lays out again (scripts and tweens have moved things) and, when something asked for it this
// frame (the renderer's bridge does), rebuilds the draw list.
//
// Routing follows the usual UI event rules: a press goes to the first pointer-down handler up the
// hierarchy from the hit object (or, failing that, the first click handler); a release over the
// same click handler clicks it; movement past the drag threshold begins a drag on the first drag
// handler, and if that is not the pressed object the press is released without a click; enter
// and exit follow the hovered object and its parents.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/event/Event.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawList.h"

namespace engine::ui {

class Canvas;
class Graphic;
class SafeArea;

class UiSystem : public WorldService, public LoopSystem {
public:
    // After the platform's input collection (-900), before any game code.
    static constexpr int kLoopOrder = -800;
    int Order() const override { return kLoopOrder; }
    void OnFrameStart(World&) override;
    void OnRender(World&) override;

    static UiSystem& Of(World& world) { return world.Service<UiSystem>(); }
    static UiSystem& Current() { return Of(World::Current()); }

    // Screen in pixels and dots per inch; the platform sets it whenever it changes.
    void SetScreen(int width, int height, float dpi);
    // How many pixels of each screen edge something covers (a notch, rounded corners, a home
    // bar); SafeArea elements keep clear of them. The platform sets it with the screen.
    void SetSafeAreaInsets(float left, float top, float right, float bottom);
    // The uncovered part of the screen, in pixels (y up); the whole screen when nothing covers.
    Rect SafeAreaRect() const;
    int ScreenWidth() const { return _width; }
    int ScreenHeight() const { return _height; }
    float Dpi() const { return _dpi; }

    // Distance in pixels a pressed pointer must move before a drag begins: the base threshold
    // (10 pixels at 160 dpi) grows with the screen's density so it is the same finger travel on
    // every phone.
    float DragThreshold() const;
    void SetBaseDragThreshold(float pixelsAt160Dpi) { _baseDragThreshold = pixelsAt160Dpi; }
    static constexpr float kReferenceDpi = 160.0f;

    // Input, queued and delivered at the next frame start (or by ProcessInput).
    void Submit(const PointerInput& input);
    void SubmitKey(UiKey key);
    void SubmitText(std::string_view utf8);
    // Lays out and delivers everything queued now.
    void ProcessInput();

    // Keys and text delivered in the current frame.
    bool KeyDown(UiKey key) const;
    const std::string& TextThisFrame() const { return _frameText; }

    // Number of touches that are down together when a further touch raises MultiFingerTap.
    static constexpr int kMultiFingerTapCount = 3;
    Event<int> MultiFingerTap;

    // Lays out every active canvas and records the drawing order.
    void Layout();
    // Lays out and writes the frame's triangles into `list` (cleared first).
    void BuildDrawList(UiDrawList& list);
    // The list built in this frame's render hook; empty when nothing asked for it.
    const UiDrawList& DrawList() const { return _drawList; }
    // Asks for the draw list to be built in this frame's render hook.
    void RequestDrawList() { _drawListRequested = true; }

    // The topmost raycast target under a screen point (pixels, y up), or null.
    GameObject* Raycast(glm::vec2 screenPoint) const;
    // Every raycast target under the point, topmost first.
    std::vector<GameObject*> RaycastAll(glm::vec2 screenPoint) const;
    // Converts a window position (top-left origin) to UI screen space (bottom-left origin).
    glm::vec2 ToScreen(glm::vec2 windowPosition) const {
        return {windowPosition.x, static_cast<float>(_height) - windowPosition.y};
    }

    // Whether this pointer is currently over a raycast target.
    bool IsPointerOverUi(int pointerId) const;
    int PressedPointerCount() const;
    // The record of a pointer known to the system (pressed, or a hovering mouse), or null.
    const PointerEventData* PointerData(int pointerId) const;

    // The object that receives typed text and keys (an input field), if any.
    GameObject* Focused() const { return _focused.Get(); }
    void SetFocused(GameObject* object) { _focused = object; }
    // Whether typed text is wanted now (a field has focus): phones show their keyboard then.
    bool WantsTextInput() const { return _focused.Get() != nullptr; }

    // Sizes a root canvas to the screen (layout does it every frame; a new canvas gets it at once
    // so its rects are right before the first layout).
    void FitCanvas(Canvas& canvas);

    // Canvas bookkeeping (Canvas calls these from OnEnable/OnDisable).
    void RegisterCanvas(Canvas* canvas);
    void UnregisterCanvas(Canvas* canvas);
    // SafeArea bookkeeping (SafeArea calls these from OnEnable/OnDisable).
    void RegisterSafeArea(SafeArea* area);
    void UnregisterSafeArea(SafeArea* area);

    // The handler for interface I on `object` or its nearest parent, with the object that owns it.
    template <typename I>
    static I* FindHandler(GameObject* object, GameObject** owner = nullptr) {
        for (GameObject* go = object; go;) {
            if (!go->ActiveInHierarchy())
                break;
            for (auto& c : go->Components()) {
                if (!c->IsActiveAndEnabled())
                    continue;
                if (auto* handler = dynamic_cast<I*>(c.get())) {
                    if (owner)
                        *owner = go;
                    return handler;
                }
            }
            Transform* parent = go->GetTransform()->Parent();
            go = parent ? parent->GetGameObject() : nullptr;
        }
        return nullptr;
    }

private:
    struct Item {
        // Checked on use: a handler may destroy a graphic while the frame's input is delivered.
        Ref<Graphic> graphic;
        glm::mat4 matrix{1};  // the element's space to screen pixels (y up), as laid out
        Rect rect;            // the element's rect in its own space
        std::optional<Rect> clip;
        float alpha = 1;
        bool blocksRaycasts = true;
    };
    struct Layer {
        int order = 0;
        std::uint64_t sequence = 0;
        std::vector<Item> items;
    };
    struct Pointer {
        PointerEventData data;
        bool pressed = false;
        std::vector<Ref<GameObject>> hovered;  // deepest first
        Ref<GameObject> enter, press, drag;
    };
    struct Queued {
        enum class Kind { Pointer, Key, Text } kind = Kind::Pointer;
        PointerInput pointer;
        UiKey key = UiKey::Return;
        std::string text;
    };

    void LayoutCanvas(Canvas& canvas, int layerIndex);
    void FitSafeAreas();
    void Visit(RectTransform& node, const glm::mat4& matrix, const Rect& rect, int layerIndex,
               std::optional<Rect> clip, float alpha, bool blocks);
    static void RefreshParts(RectTransform& node);
    static void RefreshChildren(RectTransform& node);
    bool Hits(const Item& item, glm::vec2 screenPoint) const;
    int NewLayer(int order, std::uint64_t sequence);
    void Deliver(const PointerInput& input);
    void OnDown(Pointer& p, GameObject* hit);
    void OnMove(Pointer& p, GameObject* hit);
    void OnRelease(Pointer& p, GameObject* hit, bool cancelled);
    void UpdateHover(Pointer& p, GameObject* target);
    void Refresh(Pointer& p);
    Pointer* Find(int pointerId);
    void Forget(int pointerId);

    template <typename I, typename Fn>
    static bool Execute(GameObject* object, Fn&& fn);

    int _width = 1080;
    int _height = 1920;
    float _dpi = kReferenceDpi;
    // Covered pixels at the left, top, right and bottom edges.
    glm::vec4 _safeInsets{0.0f};
    std::vector<SafeArea*> _safeAreas;
    float _baseDragThreshold = 10.0f;
    std::vector<Canvas*> _canvases;
    std::uint64_t _canvasSequence = 0;
    std::vector<Layer> _layers;
    int _layerCount = 0;
    std::vector<const Item*> _order;  // drawing order, back to front
    std::vector<int> _layerOrder;     // the layers' indices in drawing order
    std::vector<Queued> _queue;
    std::vector<Queued> _spareQueue;  // the storage of the queue delivered last, reused
    std::vector<Pointer> _pointers;
    std::vector<UiKey> _frameKeys;
    std::string _frameText;
    Ref<GameObject> _focused;
    UiDrawList _drawList;
    bool _drawListRequested = false;
};

}  // namespace engine::ui
