// Index of this file (the UI system; search for "[SECTION] <name>"):
//   Frame hooks, screen and input queue
//   Layout
//   Drawing
//   Raycasts
//   Pointer routing

#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/UiMeshBuilder.h"

namespace engine::ui {

// [SECTION] Frame hooks, screen and input queue
void UiSystem::OnFrameStart(World&) {
    ProcessInput();
}

void UiSystem::OnRender(World&) {
    if (_drawListRequested) {
        // Cleared before building, so one request is good for one frame. BuildDrawList lays out by
        // itself, which is why this branch does not call Layout.
        _drawListRequested = false;
        BuildDrawList(_drawList);
        return;
    }
    // Nothing draws this frame: lay out (scripts read the rects) but build no triangles.
    Layout();
    // Without this, DrawList would still return the triangles of the last frame that was drawn.
    _drawList.Clear();
}

void UiSystem::SetScreen(int width, int height, float dpi) {
    // At least one pixel each way, so the canvas sizes computed from the screen stay above zero.
    _width = std::max(1, width);
    _height = std::max(1, height);
    // A dpi of zero, below zero or NaN falls back to 160, which leaves the drag threshold at its
    // base value.
    _dpi = dpi > 0 ? dpi : kReferenceDpi;
}

void UiSystem::SetSafeAreaInsets(float left, float top, float right, float bottom) {
    // Stored as x = left, y = top, z = right, w = bottom. Negative insets count as zero.
    _safeInsets = glm::max(glm::vec4(left, top, right, bottom), glm::vec4(0.0f));
}

Rect UiSystem::SafeAreaRect() const {
    // Insets that would meet or cross leave a sliver in the middle rather than a negative rect.
    const float w = static_cast<float>(_width), h = static_cast<float>(_height);
    // Each inset is held to half the screen. On a 1080 pixel wide screen, left and right insets of
    // 700 both become 540, and the width below ends at 1.
    const float left = std::min(_safeInsets.x, w * 0.5f), right = std::min(_safeInsets.z, w * 0.5f);
    const float top = std::min(_safeInsets.y, h * 0.5f), bottom = std::min(_safeInsets.w, h * 0.5f);
    // With y up, the bottom inset becomes the rect's y. On 1080 x 1920, a top inset of 100 and a
    // bottom inset of 60 give {0, 60, 1080, 1760}.
    return Rect{left, bottom, std::max(1.0f, w - left - right), std::max(1.0f, h - top - bottom)};
}

float UiSystem::DragThreshold() const {
    // At 480 dpi a base of 10 pixels becomes 30. Below 160 dpi the factor stays 1, so the
    // threshold does not shrink.
    return _baseDragThreshold * std::max(1.0f, _dpi / kReferenceDpi);
}

void UiSystem::Submit(const PointerInput& input) {
    _queue.push_back({Queued::Kind::Pointer, input, {}, {}});
}
void UiSystem::SubmitKey(UiKey key) {
    _queue.push_back({Queued::Kind::Key, {}, key, {}});
}
void UiSystem::SubmitText(std::string_view utf8) {
    // ProcessInput reads just the field that matches the kind, so the key given here is ignored.
    _queue.push_back({Queued::Kind::Text, {}, UiKey::Return, std::string(utf8)});
}

bool UiSystem::KeyDown(UiKey key) const {
    return std::find(_frameKeys.begin(), _frameKeys.end(), key) != _frameKeys.end();
}

// Pointer events run handlers at once, whereas keys and text are only gathered for KeyDown and
// TextThisFrame. Both are cleared first, so a second call within a frame drops the keys and text
// of the first.
void UiSystem::ProcessInput() {
    _frameKeys.clear();
    _frameText.clear();
    // Raycasts use the items recorded by the last layout, so this has to run before any pointer
    // event is delivered.
    Layout();
    // Delivery may queue more input for the next frame, so the queue is swapped out first; the
    // storage of the one delivered before takes its place, so steady input allocates nothing.
    std::vector<Queued> queue;
    queue.swap(_queue);
    _queue.swap(_spareQueue);
    // Entries are taken in the order submitted, so a pointer handler sees only the keys and text
    // that were queued ahead of its event.
    for (const auto& q : queue) {
        switch (q.kind) {
            case Queued::Kind::Pointer:
                Deliver(q.pointer);
                break;
            case Queued::Kind::Key:
                _frameKeys.push_back(q.key);
                break;
            case Queued::Kind::Text:
                _frameText += q.text;
                break;
        }
    }
    // Clearing keeps the capacity but drops the entries. If they stayed, they would return to
    // _queue with the next swap and be delivered again.
    queue.clear();
    _spareQueue.swap(queue);
}

void UiSystem::RegisterCanvas(Canvas* canvas) {
    if (std::find(_canvases.begin(), _canvases.end(), canvas) != _canvases.end())
        return;
    // Numbers only grow, so a canvas that unregisters and registers again draws over others of the
    // same sorting order.
    canvas->_registration = ++_canvasSequence;
    _canvases.push_back(canvas);
}

void UiSystem::UnregisterCanvas(Canvas* canvas) {
    std::erase(_canvases, canvas);
}

void UiSystem::RegisterSafeArea(SafeArea* area) {
    if (std::find(_safeAreas.begin(), _safeAreas.end(), area) == _safeAreas.end())
        _safeAreas.push_back(area);
}

void UiSystem::UnregisterSafeArea(SafeArea* area) {
    std::erase(_safeAreas, area);
}

// Runs before the canvases are walked, so the new offsets take effect in the same layout. An area
// without a RectTransform or a canvas is left as it is.
void UiSystem::FitSafeAreas() {
    if (_safeAreas.empty())
        return;
    const Rect safe = SafeAreaRect();
    const float w = static_cast<float>(_width), h = static_cast<float>(_height);
    for (SafeArea* area : _safeAreas) {
        RectTransform* rt = area->GetGameObject()->GetComponent<RectTransform>();
        Canvas* canvas = Canvas::Of(area->GetGameObject());
        if (!rt || !canvas)
            continue;
        // The parent fills the screen, so the covered pixels become offsets in canvas units.
        const float scale = canvas->ComputeScaleFactor(_width, _height);
        // Arguments are the left, bottom, right and top offsets. On 1080 x 1920 with a safe rect
        // of {0, 60, 1080, 1760} and a scale of 2, they are 0, 30, 0 and 50.
        rt->Stretch(safe.x / scale, safe.y / scale, (w - safe.x - safe.width) / scale,
                    (h - safe.y - safe.height) / scale);
    }
}

// [SECTION] Layout
int UiSystem::NewLayer(int order, std::uint64_t sequence) {
    // Layers are reused from one layout to the next, so their item lists keep their storage.
    // Callers get an index and not a reference, because emplace_back may move the layers.
    if (_layerCount == static_cast<int>(_layers.size()))
        _layers.emplace_back();
    Layer& layer = _layers[static_cast<std::size_t>(_layerCount)];
    layer.order = order;
    layer.sequence = sequence;
    layer.items.clear();
    return _layerCount++;
}

// Collects items into one layer per root canvas, plus one per nested canvas that overrides
// sorting, then sorts the layers and flattens them into _order. Drawing and raycasts both read
// _order, so what is on top for the eye is also on top for the pointer.
void UiSystem::Layout() {
    _layerCount = 0;
    FitSafeAreas();
    for (Canvas* canvas : _canvases) {
        // Nested canvases are skipped here because Visit reaches them through their root.
        if (!canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas())
            continue;
        LayoutCanvas(*canvas, NewLayer(canvas->SortingOrder(), canvas->_registration));
    }
    // A stable insertion sort over the few layers: unlike std::stable_sort it needs no buffer, so
    // laying out an unchanged screen allocates nothing.
    const auto before = [&](int a, int b) {
        const Layer& la = _layers[static_cast<std::size_t>(a)];
        const Layer& lb = _layers[static_cast<std::size_t>(b)];
        // Equal orders fall back to registration. Canvases registered as 1, 2, 3 with orders 0, 5,
        // 0 are drawn as 1, 3, 2.
        return la.order != lb.order ? la.order < lb.order : la.sequence < lb.sequence;
    };
    _layerOrder.clear();
    for (int i = 0; i < _layerCount; ++i) {
        _layerOrder.push_back(i);
        for (std::size_t k = _layerOrder.size() - 1; k > 0 && before(_layerOrder[k], _layerOrder[k - 1]); --k)
            std::swap(_layerOrder[k], _layerOrder[k - 1]);
    }
    // The pointers lead into the layers' item lists, so they are taken only once every canvas has
    // been walked and the lists have stopped growing. They hold until the next layout.
    _order.clear();
    for (int i : _layerOrder)
        for (const Item& item : _layers[static_cast<std::size_t>(i)].items)
            _order.push_back(&item);
}

// Makes one canvas unit span `scale` pixels while the canvas covers the whole screen. At 1080 x
// 1920 and a scale of 2 the rect is 540 x 960 units centred on pixel (540, 960), so its local x
// from -270 to 270 lands on pixels 0 to 1080.
void UiSystem::FitCanvas(Canvas& canvas) {
    RectTransform* rt = canvas.GetRectTransform();
    if (!rt)
        rt = canvas.GetGameObject()->AddComponent<RectTransform>();
    const float scale = canvas.ComputeScaleFactor(_width, _height);
    canvas._scaleFactor = scale;
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({static_cast<float>(_width) / scale, static_cast<float>(_height) / scale});
    rt->SetAnchoredPosition({0, 0});
    Transform* t = canvas.GetTransform();
    t->SetLocalPosition({_width * 0.5f, _height * 0.5f, 0});
    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
    t->SetLocalScale({scale, scale, 1});
}

void UiSystem::LayoutCanvas(Canvas& canvas, int layerIndex) {
    FitCanvas(canvas);
    Transform* t = canvas.GetTransform();
    RectTransform& rt = *canvas.GetRectTransform();
    // The canvas sits at pixel coordinates after FitCanvas, so its world matrix serves as the map
    // from local space to screen pixels. The walk starts unclipped, opaque and open to raycasts.
    Visit(rt, t->LocalToWorldMatrix(), rt.GetRect(), layerIndex, std::nullopt, 1.0f, true);
}

// Sorts the node's components by type once and keeps the result while the component list stays the
// same, which spares the casts on later layouts.
void UiSystem::RefreshParts(RectTransform& node) {
    auto& cache = node._cache;
    const auto& components = node.GetGameObject()->Components();
    // The comparison covers count, identity and order, so adding, removing or swapping a component
    // rebuilds all the lists.
    bool same = cache.components.size() == components.size();
    for (std::size_t i = 0; same && i < components.size(); ++i)
        same = cache.components[i].Get() == components[i].get();
    if (same)
        return;
    cache.components.clear();
    cache.graphics.clear();
    cache.groups.clear();
    cache.canvases.clear();
    cache.masks.clear();
    for (const auto& c : components) {
        Component* component = c.get();
        cache.components.emplace_back(component);
        if (auto* graphic = dynamic_cast<Graphic*>(component))
            cache.graphics.push_back(graphic);
        else if (auto* group = dynamic_cast<CanvasGroup*>(component))
            cache.groups.push_back(group);
        else if (auto* canvas = dynamic_cast<Canvas*>(component))
            cache.canvases.push_back(canvas);
        else if (auto* mask = dynamic_cast<RectMask*>(component))
            cache.masks.push_back(mask);
    }
}

void UiSystem::RefreshChildren(RectTransform& node) {
    auto& cache = node._cache;
    const auto& children = node.GetTransform()->Children();
    bool same = cache.children.size() == children.size();
    // A child without a RectTransform makes this fail on each layout. The list is then rebuilt,
    // which is how a RectTransform added later gets noticed.
    for (std::size_t i = 0; same && i < children.size(); ++i)
        same = cache.children[i] == children[i] && cache.childRects[i];
    if (same)
        return;
    cache.children.assign(children.begin(), children.end());
    cache.childRects.clear();
    for (Transform* child : children)
        cache.childRects.emplace_back(child->GetGameObject()->GetComponent<RectTransform>());
}

// Walks the tree depth first and records an object's graphics before its children's, so children
// draw over parents and later siblings over earlier ones. Layer, clip, alpha and blocking are
// passed by value, so a change made here reaches this object and its subtree but not its siblings.
void UiSystem::Visit(RectTransform& node, const glm::mat4& matrix, const Rect& rect, int layerIndex,
                     std::optional<Rect> clip, float alpha, bool blocks) {
    RefreshParts(node);
    const auto& parts = node._cache;
    // Groups, nested canvases and masks of this object, then its graphics.
    for (CanvasGroup* group : parts.groups) {
        if (!group->IsActiveAndEnabled())
            continue;
        // The reset comes before this group's own values are applied. Under a parent at 0.5, a
        // group at 0.5 gives 0.25, or 0.5 when it ignores its parents.
        if (group->IgnoreParentGroups()) {
            alpha = 1;
            blocks = true;
        }
        alpha *= group->Alpha();
        blocks = blocks && group->BlocksRaycasts();
    }
    // From here on, this object's graphics and its subtree go to the new layer and may sort apart
    // from the parent canvas, yet they keep the inherited clip, alpha and blocking.
    for (Canvas* nested : parts.canvases)
        if (nested->IsActiveAndEnabled() && nested->OverrideSorting() && !nested->IsRootCanvas())
            layerIndex = NewLayer(nested->SortingOrder(), nested->_registration);
    const bool hasMask = std::any_of(parts.masks.begin(), parts.masks.end(),
                                     [](const RectMask* m) { return m->IsActiveAndEnabled(); });
    // Runs before the mask below narrows the clip, so a mask cuts its children but not the
    // graphics on its own object. A graphic that is not maskable drops the inherited clip too.
    for (Graphic* graphic : parts.graphics)
        if (graphic->IsActiveAndEnabled())
            _layers[static_cast<std::size_t>(layerIndex)].items.push_back(
                {graphic, matrix, rect, graphic->Maskable() ? clip : std::nullopt, alpha, blocks});
    if (hasMask) {
        // The screen-aligned bounds of the mask's corners.
        glm::vec2 lo(1e30f), hi(-1e30f);
        // All four corners are needed because the matrix may rotate the rect. The clip is then the
        // upright box around the turned mask, which is larger than the mask itself.
        for (glm::vec2 corner : {rect.Min(), glm::vec2(rect.x, rect.y + rect.height), rect.Max(),
                                 glm::vec2(rect.x + rect.width, rect.y)}) {
            const glm::vec2 p(matrix * glm::vec4(corner, 0, 1));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const Rect bounds = Rect::MinMax(lo, hi);
        // Nested masks can only shrink the visible area.
        clip = clip ? Rect::Intersect(*clip, bounds) : bounds;
    }
    RefreshChildren(node);
    // Layout runs no scripts, so the hierarchy stays as cached for the whole walk.
    const std::size_t count = node._cache.children.size();
    for (std::size_t i = 0; i < count; ++i) {
        RectTransform* rt = node._cache.childRects[i].Get();
        // Checking the child's own flag is enough, since the walk does not go below an inactive
        // object. A child without a RectTransform is skipped along with its whole subtree.
        if (!rt || !rt->GetGameObject()->ActiveSelf())
            continue;
        rt->ApplyLayout(rect);
        // The anchors take a share of the parent and the size delta is added. In a parent 400
        // wide, anchors 0 to 1 with a delta of -20 give 380; with equal anchors the delta alone is
        // the size.
        const glm::vec2 size = rect.Size() * (rt->AnchorMax() - rt->AnchorMin()) + rt->SizeDelta();
        // The rect is placed around the pivot, which is the origin of the child's space. A width
        // of 380 with a pivot of 0.5 runs from -190 to 190.
        const Rect childRect{-rt->Pivot().x * size.x, -rt->Pivot().y * size.y, size.x, size.y};
        const Transform* child = rt->GetTransform();
        // Scale applies first, then rotation, then translation. Multiplying by the parent's matrix
        // carries the child straight to screen pixels.
        const glm::mat4 local = glm::translate(glm::mat4(1), child->LocalPosition()) *
                                glm::mat4_cast(child->LocalRotation()) *
                                glm::scale(glm::mat4(1), child->LocalScale());
        Visit(*rt, matrix * local, childRect, layerIndex, clip, alpha, blocks);
    }
}

// [SECTION] Drawing
void UiSystem::BuildDrawList(UiDrawList& list) {
    Layout();
    list.Clear();
    list.screenWidth = _width;
    list.screenHeight = _height;
    UiMeshBuilder builder(list);
    for (const Item* item : _order) {
        Graphic* graphic = item->graphic.Get();
        // The graphic may have been destroyed since it was recorded.
        if (!graphic)
            continue;
        // Items that are fully transparent emit no triangles but stay in _order, and Hits does not
        // look at alpha, so they can still catch the pointer.
        if (item->alpha <= 0.0f)
            continue;
        builder.SetMatrix(item->matrix);
        builder.SetElementRect(item->rect);
        builder.SetClip(item->clip);
        builder.SetAlpha(item->alpha);
        graphic->Populate(builder);
    }
    // A trailing command that received no triangles (a state change at the very end) is dropped.
    if (!list.commands.empty() && list.commands.back().indexCount == 0)
        list.commands.pop_back();
}

// [SECTION] Raycasts
bool UiSystem::Hits(const Item& item, glm::vec2 screenPoint) const {
    const Graphic* graphic = item.graphic.Get();
    // Active state is tested again because a handler may have disabled the graphic after the
    // layout that recorded it.
    if (!graphic || !item.blocksRaycasts || !graphic->RaycastTarget() || !graphic->IsActiveAndEnabled())
        return false;
    if (item.clip && !item.clip->Contains(screenPoint))
        return false;
    // The point is taken back through the matrix of the last layout, so an element moved since
    // then is still hit at its old place. A failed conversion counts as a miss.
    const auto local = ScreenToLocal(item.matrix, screenPoint);
    return local && graphic->Raycast(*local, item.rect);
}

GameObject* UiSystem::Raycast(glm::vec2 screenPoint) const {
    // _order runs back to front, so going through it backwards finds the topmost hit first.
    for (auto it = _order.rbegin(); it != _order.rend(); ++it) {
        const Item& item = **it;
        if (Hits(item, screenPoint))
            return item.graphic->GetGameObject();
    }
    return nullptr;
}

std::vector<GameObject*> UiSystem::RaycastAll(glm::vec2 screenPoint) const {
    std::vector<GameObject*> hits;
    // An object with several graphics under the point is listed once for each of them.
    for (auto it = _order.rbegin(); it != _order.rend(); ++it) {
        const Item& item = **it;
        if (Hits(item, screenPoint))
            hits.push_back(item.graphic->GetGameObject());
    }
    return hits;
}

// [SECTION] Pointer routing
template <typename I, typename Fn>
bool UiSystem::Execute(GameObject* object, Fn&& fn) {
    // Calls every enabled component on this one object that implements I, without looking at its
    // parents; callers find the object with FindHandler first.
    if (!object || !object->ActiveInHierarchy())
        return false;
    bool handled = false;
    // Handlers may add or remove components; walk a snapshot of those present now.
    std::vector<Ref<Component>> targets;
    for (auto& c : object->Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get()))
            targets.emplace_back(c.get());
    for (auto& ref : targets) {
        Component* c = ref.Get();
        // An earlier handler in this loop may have destroyed or disabled this one.
        if (!c || !c->IsActiveAndEnabled())
            continue;
        fn(*dynamic_cast<I*>(c));
        handled = true;
    }
    return handled;
}

// The result points into _pointers, so it is valid only until a record is added or removed.
UiSystem::Pointer* UiSystem::Find(int pointerId) {
    for (auto& p : _pointers)
        if (p.data.pointerId == pointerId)
            return &p;
    return nullptr;
}

void UiSystem::Forget(int pointerId) {
    std::erase_if(_pointers, [&](const Pointer& p) { return p.data.pointerId == pointerId; });
}

const PointerEventData* UiSystem::PointerData(int pointerId) const {
    for (const auto& p : _pointers)
        if (p.data.pointerId == pointerId)
            return &p.data;
    return nullptr;
}

bool UiSystem::IsPointerOverUi(int pointerId) const {
    const PointerEventData* data = PointerData(pointerId);
    // Casts again at the pointer's last position instead of reading the stored hover, so the
    // answer follows the latest layout.
    return data && Raycast(data->position) != nullptr;
}

int UiSystem::PressedPointerCount() const {
    return static_cast<int>(
        std::count_if(_pointers.begin(), _pointers.end(), [](const Pointer& p) { return p.pressed; }));
}

// Copies the Refs into the plain pointers that handlers see, so an object destroyed in the
// meantime shows up as null. Called ahead of events, it also clears `used` left over from the one
// before.
void UiSystem::Refresh(Pointer& p) {
    p.data.pointerEnter = p.enter.Get();
    p.data.pointerPress = p.press.Get();
    p.data.pointerDrag = p.drag.Get();
    p.data.used = false;
}

// Handlers may destroy objects (even at once) while an event is delivered, so every object is
// held as a Ref and read again after any handler ran.
void UiSystem::Deliver(const PointerInput& input) {
    if (!std::isfinite(input.position.x) || !std::isfinite(input.position.y))
        return;  // a broken platform event must not poison the pointer's state
    const glm::vec2 position = ToScreen(input.position);
    Pointer* p = Find(input.pointerId);
    if (!p) {
        // An unknown pointer that goes up or is cancelled has nothing to end. A touch is tracked
        // from its Down only, whereas a mouse gets its record from its first Move.
        if (input.action == PointerAction::Up || input.action == PointerAction::Cancel)
            return;
        if (input.action == PointerAction::Move && input.kind == PointerKind::Touch)
            return;
        _pointers.emplace_back();
        p = &_pointers.back();
        p->data.pointerId = input.pointerId;
        // Starting at the event's own position makes the first delta zero instead of a jump from
        // the origin.
        p->data.position = position;
    }
    p->data.kind = input.kind;
    const int id = input.pointerId;
    switch (input.action) {
        case PointerAction::Down: {
            // A second Down without an Up first ends the old press as cancelled at its old
            // position, so it gives no click.
            if (p->pressed)
                OnRelease(*p, Raycast(p->data.position), true);
            // The delta has to be taken before the position is overwritten.
            p->data.delta = position - p->data.position;
            p->data.position = position;
            OnDown(*p, Raycast(position));
            if (input.kind == PointerKind::Touch) {
                // OnDown has already marked this pointer as pressed, so it is counted. The third
                // finger raises the event with 3 and a fourth raises it again with 4.
                const int touches =
                    static_cast<int>(std::count_if(_pointers.begin(), _pointers.end(), [](const Pointer& q) {
                        return q.pressed && q.data.kind == PointerKind::Touch;
                    }));
                if (touches >= kMultiFingerTapCount)
                    MultiFingerTap.Raise(touches);
            }
            break;
        }
        case PointerAction::Move: {
            p->data.delta = position - p->data.position;
            p->data.position = position;
            OnMove(*p, Raycast(position));
            break;
        }
        case PointerAction::Up:
        case PointerAction::Cancel: {
            // A release at a new place is first delivered as a move, so the drag sees its last
            // stretch and may even begin here.
            if (p->pressed && position != p->data.position) {
                p->data.delta = position - p->data.position;
                p->data.position = position;
                OnMove(*p, Raycast(position));
            }
            p->data.delta = glm::vec2(0);
            OnRelease(*p, Raycast(position), input.action == PointerAction::Cancel);
            // A lifted touch no longer exists, so it leaves all it hovered and is forgotten. A
            // released mouse keeps its record and goes on hovering.
            if (input.kind == PointerKind::Touch || input.action == PointerAction::Cancel) {
                UpdateHover(*p, nullptr);
                // Erasing shifts the records, so p must not be used after this.
                Forget(id);
            } else {
                UpdateHover(*p, Raycast(position));
            }
            break;
        }
    }
}

void UiSystem::OnDown(Pointer& p, GameObject* target) {
    const Ref<GameObject> hit(target);
    // A press outside the focused object takes the focus away (it notices in its update).
    if (GameObject* focused = _focused.Get()) {
        bool inside = false;
        // Climbs from the hit object to the root, so pressing a child of the focused object keeps
        // the focus. A press on nothing drops it.
        for (GameObject* go = target; go && !inside;) {
            inside = go == focused;
            Transform* parent = go->GetTransform()->Parent();
            go = parent ? parent->GetGameObject() : nullptr;
        }
        if (!inside)
            _focused = nullptr;
    }
    p.pressed = true;
    p.data.pressPosition = p.data.position;
    p.data.pointerCurrentRaycast = target;
    p.data.eligibleForClick = true;
    p.data.dragging = false;
    p.data.clickCount = 1;
    UpdateHover(p, target);
    Refresh(p);
    // The enter and exit handlers run by UpdateHover may have destroyed the target, so it is read
    // again through the Ref.
    p.data.pointerCurrentRaycast = hit.Get();
    GameObject* pressed = nullptr;
    if (FindHandler<IPointerDownHandler>(hit.Get(), &pressed)) {
        // Stored before the handlers run, so the object that got the press is also the one that
        // gets the release.
        p.press = pressed;
        p.data.pointerPress = pressed;
        Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(p.data); });
    } else {
        FindHandler<IPointerClickHandler>(hit.Get(), &pressed);
        // With no down handler, the nearest click handler becomes the pressed object, or null if
        // there is none.
        p.press = pressed;
    }
    GameObject* drag = nullptr;
    // The drag target is looked up apart from the press and may be a parent of it, such as a list
    // under a pressed button. It is only noted here; OnMove decides when the drag begins.
    FindHandler<IDragHandler>(hit.Get(), &drag);
    p.drag = drag;
    Refresh(p);
}

void UiSystem::OnMove(Pointer& p, GameObject* hit) {
    p.data.pointerCurrentRaycast = hit;
    // A mouse hovers without being pressed, a touch does not.
    if (p.pressed || p.data.kind == PointerKind::Mouse)
        UpdateHover(p, hit);
    if (!p.pressed || !p.drag || p.data.delta == glm::vec2(0))
        return;
    Refresh(p);
    if (!p.data.dragging) {
        // Measured from where the press began, so slow movement adds up. With a threshold of 10, a
        // travel of (6, 8) has a squared length of 100 and just begins the drag.
        const glm::vec2 travel = p.data.position - p.data.pressPosition;
        const float threshold = DragThreshold();
        if (glm::dot(travel, travel) < threshold * threshold)
            return;
        p.data.dragging = true;
        Execute<IBeginDragHandler>(p.drag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(p.data); });
        // A drag taken by another object than the press (a scroll view under a button) releases
        // the press without a click.
        if (p.press && p.press.Get() != p.drag.Get()) {
            Refresh(p);
            Execute<IPointerUpHandler>(p.press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(p.data); });
            p.data.eligibleForClick = false;
            p.press = nullptr;
        }
    }
    Refresh(p);
    // The move that begins a drag also sends the first OnDrag. Its delta covers that last move
    // only, not the travel made before the threshold was passed.
    Execute<IDragHandler>(p.drag.Get(), [&](IDragHandler& h) { h.OnDrag(p.data); });
}

// Sends pointer up, then the click, then the end of the drag. The pointer still counts as pressed
// while these handlers run.
void UiSystem::OnRelease(Pointer& p, GameObject* target, bool cancelled) {
    const Ref<GameObject> hit(target);
    p.data.pointerCurrentRaycast = target;
    Refresh(p);
    if (GameObject* pressed = p.press.Get())
        Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(p.data); });
    GameObject* clickTarget = nullptr;
    FindHandler<IPointerClickHandler>(hit.Get(), &clickTarget);
    // Read again because the pointer-up handler may have destroyed the pressed object.
    GameObject* pressed = p.press.Get();
    // The nearest click handler under the release point must be the pressed object itself, so
    // sliding off a button before letting go gives no click.
    if (!cancelled && pressed && p.data.eligibleForClick && clickTarget == pressed) {
        Refresh(p);
        Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(p.data); });
    }
    // A drag that has begun is ended on cancel as well, so begin and end handlers stay paired.
    if (p.data.dragging && p.drag) {
        Refresh(p);
        Execute<IEndDragHandler>(p.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(p.data); });
    }
    p.pressed = false;
    p.press = nullptr;
    p.drag = nullptr;
    p.data.dragging = false;
    p.data.eligibleForClick = false;
    Refresh(p);
}

void UiSystem::UpdateHover(Pointer& p, GameObject* target) {
    // A null target goes on even when nothing is entered: the entered object may have been
    // destroyed while its parents are still in `hovered` and need their exit.
    if (target == p.enter.Get() && target)
        return;
    // The chain of the new target, deepest first.
    std::vector<Ref<GameObject>> chain;
    // The chain holds the target and all its parents. Moving from one button to another in the
    // same panel then exits the first and enters the second, while the panel gets neither event.
    for (GameObject* go = target; go;) {
        chain.emplace_back(go);
        Transform* parent = go->GetTransform()->Parent();
        go = parent ? parent->GetGameObject() : nullptr;
    }
    auto onChain = [&](const GameObject* go) {
        return std::any_of(chain.begin(), chain.end(),
                           [&](const Ref<GameObject>& r) { return r.Get() == go; });
    };
    Refresh(p);
    p.data.pointerEnter = target;
    // Leave every previously hovered object that is not on the new chain, deepest first.
    const std::vector<Ref<GameObject>> previous = p.hovered;
    for (const auto& ref : previous) {
        GameObject* old = ref.Get();
        if (!old || onChain(old))
            continue;
        Execute<IPointerExitHandler>(old, [&](IPointerExitHandler& h) { h.OnPointerExit(p.data); });
    }
    // Enter events also go deepest first, and objects that were already hovered are passed over.
    for (const auto& ref : chain) {
        GameObject* go = ref.Get();
        if (!go)
            continue;
        const bool known = std::any_of(previous.begin(), previous.end(),
                                       [&](const Ref<GameObject>& r) { return r.Get() == go; });
        if (!known)
            Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p.data); });
    }
    p.hovered = std::move(chain);
    // `target` is only tested for null here, since a handler may have destroyed it; the object is
    // read through the Ref at the front of the chain.
    p.enter = target ? p.hovered.front() : Ref<GameObject>();
    p.data.pointerEnter = p.enter.Get();
}

}  // namespace engine::ui
