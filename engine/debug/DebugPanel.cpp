/*
 * Shows a full-screen options panel for a world: it turns the registered option containers into
 * rows of labels, number fields and buttons, and passes presses and typed numbers back to them.
 * Container events and the multi-finger tap only set flags; Update acts on them later, so rows are
 * not torn down inside a notification. A rebuild creates the headers and rows with blank values, a
 * value refresh fills them in, and a relayout stacks them by height. Rows hold plain pointers to
 * containers and options, so Open and Update check for dirty rows before they read values.
 */
#include "engine/debug/DebugPanel.h"

#include <algorithm>
#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"

namespace engine::debug {

using namespace engine::ui;

namespace {

// Sizes are in canvas units, measured against the 1080 x 1920 reference resolution set in Create.
constexpr float kHeaderHeight = 120;
constexpr float kCategoryHeight = 72;
constexpr float kRowHeight = 92;
constexpr float kMargin = 24;
constexpr float kFontSize = 34;
const engine::Color kBackground{0.08f, 0.09f, 0.11f, 0.94f};
const engine::Color kRowColor{0.16f, 0.17f, 0.2f, 1};
const engine::Color kButtonColor{0.26f, 0.42f, 0.78f, 1};
const engine::Color kCategoryColor{1.0f, 0.8f, 0.3f, 1};

// An element stretched between two anchor corners with the given insets.
GameObject* Region(const char* name, GameObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                   glm::vec2 insetMin = {0, 0}, glm::vec2 insetMax = {0, 0}) {
    GameObject* go = CreateUiObject(name, parent);
    RectTransform* rt = Rt(go);
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot({0.5f, 0.5f});
    // With a centred pivot, the size delta is the change from the anchored area and the position
    // is its centre's shift. Insets of {12, 6} on both sides give a delta of {-24, -12} and no
    // shift. A negative inset reaches outside the anchors, which is how a fixed width is made
    // where both anchors share one edge.
    rt->SetSizeDelta(-(insetMin + insetMax));
    rt->SetAnchoredPosition((insetMin - insetMax) * 0.5f);
    return go;
}

Text* Label(GameObject* parent, const std::string& content, TextAlignment alignment, bool bold = false,
            float size = kFontSize, engine::Color color = engine::Color::White()) {
    GameObject* go = Region("Label", parent, {0, 0}, {1, 1}, {12, 6}, {12, 6});
    auto* text = go->AddComponent<Text>();
    text->SetText(content);
    text->SetAlignment(alignment);
    text->SetVerticalAlignment(TextVerticalAlignment::Middle);
    text->SetFontSize(size);
    text->SetBold(bold);
    text->SetColor(color);
    // Labels and values come from the options, so any markup in them is shown as plain characters.
    text->SetRichText(false);
    return text;
}

Button* MakeButton(GameObject* parent, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                   glm::vec2 insetMin, glm::vec2 insetMax) {
    GameObject* go = Region(name, parent, anchorMin, anchorMax, insetMin, insetMax);
    auto* image = go->AddComponent<Image>();
    image->SetShape(ImageShape::RoundedRect);
    image->SetCornerRadius(12);
    image->SetColor(kButtonColor);
    return go->AddComponent<Button>();
}

GameObject* IconChild(GameObject* parent, IconKind icon) {
    GameObject* go = Region("Icon", parent, {0, 0}, {1, 1}, {18, 18}, {18, 18});
    go->AddComponent<Image>()->SetIcon(icon);
    // The icon lies over the button's own image; left as a raycast target it would take the press
    // in the button's place.
    go->GetComponent<Image>()->SetRaycastTarget(false);
    return go;
}

}  // namespace

// ---- Service ----

void DebugOptionsService::AddContainer(std::shared_ptr<OptionsContainer> container) {
    // Null and already listed containers are ignored without an event, so a container's options
    // never appear twice.
    if (!container || std::find(_containers.begin(), _containers.end(), container) != _containers.end())
        return;
    _containers.push_back(std::move(container));
    ContainersChanged.Raise();
}

void DebugOptionsService::RemoveContainer(const OptionsContainer* container) {
    const auto before = _containers.size();
    std::erase_if(_containers, [&](const auto& c) { return c.get() == container; });
    // The size comparison keeps quiet when the container was not listed, which spares listeners a
    // needless rebuild.
    if (_containers.size() != before)
        ContainersChanged.Raise();
}

// ---- Panel ----

DebugPanel* DebugPanel::Create(int sortingOrder) {
    GameObject* go = CreateCanvas("DebugPanel", sortingOrder);
    Canvas* canvas = go->GetComponent<Canvas>();
    canvas->SetScaleMode(Canvas::ScaleMode::ScaleWithScreenSize);
    canvas->SetReferenceResolution({1080, 1920});
    canvas->SetMatchWidthOrHeight(0.5f);
    // The panel outlives scene loads, so its rows and subscriptions carry over from one scene to
    // the next.
    GameObject::DontDestroyOnLoad(go);
    auto* panel = go->AddComponent<DebugPanel>();
    panel->_sortingOrder = sortingOrder;
    return panel;
}

void DebugPanel::Awake() {
    Build();
}

void DebugPanel::Build() {
    _root = GetGameObject();
    _window = Region("Window", _root, {0, 0}, {1, 1});
    // The backdrop takes every pointer so the game below does not react while the panel is open.
    _window->AddComponent<Image>()->SetColor(kBackground);

    GameObject* header = Region("Header", _window, {0, 1}, {1, 1});
    // Region gives a centred pivot and, with both anchors on the top edge, no height. Moving the
    // pivot to the top makes the header hang down from that edge by its full height.
    Rt(header)->SetPivot({0.5f, 1});
    Rt(header)->SetSizeDelta({0, kHeaderHeight});
    Rt(header)->SetAnchoredPosition({0, 0});
    Label(header, kTitle, TextAlignment::Left, true, 48);
    // The horizontal insets of -106 and 14 from the right edge give a width of 92; the vertical
    // ones leave 120 - 28 = 92, so the button is square.
    _closeButton = MakeButton(header, "Close", {1, 0}, {1, 1}, {-kHeaderHeight + 14, 14}, {14, 14});
    IconChild(_closeButton->GetGameObject(), IconKind::Cross);
    _closeButton->OnClick.Add([this] { Close(); });

    GameObject* viewport =
        Region("Viewport", _window, {0, 0}, {1, 1}, {kMargin, kMargin}, {kMargin, kHeaderHeight + 8});
    viewport->AddComponent<RectMask>();
    // Row backgrounds are not raycast targets, so a drag begun on one, or in a gap between rows,
    // needs this invisible image to land on for the scroll view to receive it.
    auto* catcher = viewport->AddComponent<Image>();
    catcher->SetColor(engine::Color::Clear());
    _scroll = viewport->AddComponent<ScrollRect>();
    GameObject* content = CreateUiObject("Content", viewport);
    _content = Rt(content);
    _content->SetAnchors({0, 1}, {1, 1});
    _content->SetPivot({0.5f, 1});
    _content->SetSizeDelta({0, 0});
    _scroll->SetContent(_content);

    // Only the window is hidden. The component sits on the root, which stays active, so Update
    // still runs to see the toggle key and the tap.
    _window->SetActive(false);
}

void DebugPanel::OnEnable() {
    Subscribe();
    // The tap is remembered for the next Update; several taps before then make a single toggle.
    _tapToken = UiSystem::Of(GetWorld()).MultiFingerTap.Add([this](int) { _toggleRequested = true; });
}

void DebugPanel::OnDisable() {
    // Looked up without creating: Service() would make a new UI system if the world had already
    // let go of its own.
    if (auto* ui = GetWorld().FindService<UiSystem>())
        ui->MultiFingerTap.Remove(_tapToken);
    Unsubscribe();
}

void DebugPanel::OnDestroy() {
    // Harmless after OnDisable, which leaves the subscription list empty and the token cleared.
    Unsubscribe();
}

void DebugPanel::Subscribe() {
    // Dropping the old subscriptions first lets this run again after a change of containers
    // without hearing any of them twice.
    Unsubscribe();
    auto& service = DebugOptionsService::Of(GetWorld());
    _containersToken = service.ContainersChanged.Add([this] {
        _dirtyRows = true;
        Subscribe();
    });
    for (const auto& container : service.Containers()) {
        const EventToken token =
            container->PropertyChanged.Add([this](const std::string&) { _dirtyValues = true; });
        _subscriptions.emplace_back(container, token);
    }
}

void DebugPanel::Unsubscribe() {
    // The list holds the containers themselves, so a token can be handed back even after the
    // service has dropped its container.
    for (auto& [container, token] : _subscriptions)
        container->PropertyChanged.Remove(token);
    _subscriptions.clear();
    if (_containersToken) {
        if (auto* service = GetWorld().FindService<DebugOptionsService>())
            service->ContainersChanged.Remove(_containersToken);
    }
    _containersToken = {};
}

bool DebugPanel::IsOpen() const {
    // The window is null until Build has run, which counts as closed.
    return _window && _window->ActiveSelf();
}

void DebugPanel::Open() {
    if (IsOpen())
        return;
    // Container changes made while the panel is closed wait until here, so a hidden panel does no
    // layout work for them. Values are then read whether or not a change was announced.
    if (_dirtyRows)
        Rebuild();
    RefreshValues();
    _window->SetActive(true);
    VisibilityChanged.Raise(true);
}

void DebugPanel::Close() {
    if (!IsOpen())
        return;
    // Ends any typed entry first, so that a hidden field does not keep the keyboard focus.
    for (auto& row : _rows)
        if (row.field)
            row.field->DeactivateInputField();
    _window->SetActive(false);
    VisibilityChanged.Raise(false);
}

void DebugPanel::Toggle() {
    if (IsOpen())
        Close();
    else
        Open();
}

void DebugPanel::Update() {
    UiSystem& ui = UiSystem::Of(GetWorld());
    // The back key closes an open panel unless a typed entry is taking it (it cancels the entry).
    const bool editing =
        ui.Focused() != nullptr && ui.Focused()->GetTransform()->IsChildOf(*_window->GetTransform());
    // Also not when an entry was being typed at the last update: the field may have taken this
    // very key earlier in the frame.
    const bool back = IsOpen() && ui.KeyDown(UiKey::Escape) && !editing && !_wasEditing;
    // Stored after `back` has used the previous value. If Escape ends an entry before this update,
    // `editing` is already false but `_wasEditing` is still true, so the panel stays open; the
    // next Escape closes it.
    _wasEditing = editing;
    // The causes are joined into one condition, so a key press and a tap in the same frame toggle
    // once and do not cancel out.
    if (ui.KeyDown(kToggleKey) || _toggleRequested || back) {
        _toggleRequested = false;
        Toggle();
    }
    if (!IsOpen())
        return;
    // New rows start with blank values, so a rebuild is followed by a refresh, which also clears
    // the values flag; with both flags set the values are read once.
    if (_dirtyRows) {
        Rebuild();
        RefreshValues();
    } else if (_dirtyValues) {
        RefreshValues();
    }
    // Read-only figures (the last frame's draw calls and the like) change without notice: read
    // them again every so often while the panel is open.
    _sinceReadOnlyRefresh += Time::UnscaledDeltaTime();
    if (_sinceReadOnlyRefresh >= kReadOnlyRefreshSeconds) {
        // Reset to zero without carrying the excess, so one long frame leads to one refresh and no
        // catching up.
        _sinceReadOnlyRefresh = 0;
        RefreshReadOnly();
    }
}

void DebugPanel::RefreshReadOnly() {
    bool changed = false;
    for (auto& row : _rows) {
        const OptionDefinition& option = *row.option;
        if (!option.ReadOnly() || !row.value)
            continue;
        std::string shown = option.kind == OptionKind::Text
                                ? (option.getText ? option.getText() : std::string())
                                : (option.getInt ? std::to_string(option.getInt()) : std::string());
        // Measuring and stacking the rows is skipped unless some text really changed, since this
        // runs repeatedly while the panel is open.
        if (shown != row.value->GetText()) {
            row.value->SetText(std::move(shown));
            changed = true;
        }
    }
    if (changed)
        Relayout();
}

std::vector<std::string> DebugPanel::Categories() const {
    std::vector<std::string> out;
    for (GameObject* header : _headers) {
        // Reads the names back from the built headers, so the result is empty before the first
        // rebuild. Passing true includes inactive objects, as the headers are while the window is
        // hidden.
        if (auto* text = header->GetComponentInChildren<Text>(true))
            out.push_back(text->GetText());
    }
    return out;
}

// Returns the first match when labels repeat, or null. The pointer holds until the next rebuild,
// which clears the rows.
const DebugPanel::Row* DebugPanel::FindRow(const std::string& label) const {
    for (const auto& row : _rows)
        if (row.option->label == label)
            return &row;
    return nullptr;
}

void DebugPanel::Rebuild() {
    // Destroyed at once, not at the end of the frame, so old rows do not share the content with
    // the new ones.
    for (auto& row : _rows)
        GameObject::DestroyImmediate(row.object);
    for (GameObject* header : _headers)
        GameObject::DestroyImmediate(header);
    _rows.clear();
    _headers.clear();
    GameObject* content = _content->GetGameObject();
    for (const auto& container : DebugOptionsService::Of(GetWorld()).Containers()) {
        for (const auto& group : GroupOptions(*container)) {
            GameObject* header = CreateUiObject("Category", content);
            Label(header, group.category, TextAlignment::Left, true, 38, kCategoryColor);
            _headers.push_back(header);
            for (const OptionDefinition* option : group.options) {
                Row row;
                row.container = container.get();
                row.option = option;
                row.object = CreateUiObject(option->label.c_str(), content);
                row.object->AddComponent<Image>()->SetColor(kRowColor);
                row.object->GetComponent<Image>()->SetRaycastTarget(false);
                // The position this row will take when pushed below. Handlers capture it instead
                // of a pointer because `row` is a local copy and the vector may move its elements
                // as it grows.
                const std::size_t index = _rows.size();
                if (option->kind == OptionKind::Action) {
                    row.action = MakeButton(row.object, "Action", {0, 0}, {1, 1}, {8, 8}, {8, 8});
                    row.label = Label(row.action->GetGameObject(), option->label, TextAlignment::Center);
                    row.action->OnClick.Add([this, index] {
                        const Row& r = _rows[index];
                        // An action that adds or removes a container only marks the rows dirty, so
                        // this button is not destroyed during its own click.
                        if (r.option->action)
                            r.option->action();
                    });
                } else {
                    GameObject* labelArea = Region("LabelArea", row.object, {0, 0}, {0.45f, 1});
                    row.label = Label(labelArea, option->label, TextAlignment::Left);
                    if (option->kind == OptionKind::Integer && !option->ReadOnly()) {
                        // [-] [value] [+], right-aligned.
                        row.plus = MakeButton(row.object, "Plus", {1, 0}, {1, 1}, {-96, 10}, {12, 10});
                        IconChild(row.plus->GetGameObject(), IconKind::Plus);
                        GameObject* fieldObject =
                            Region("Field", row.object, {1, 0}, {1, 1}, {-356, 10}, {108, 10});
                        fieldObject->AddComponent<Image>()->SetColor({0.05f, 0.05f, 0.06f, 1});
                        row.field = fieldObject->AddComponent<InputField>();
                        row.field->SetContentType(InputField::ContentType::IntegerNumber);
                        // Room for a sign and ten digits, such as -2147483648, which fits the long
                        // long that Submit parses into.
                        row.field->SetCharacterLimit(11);
                        row.field->SetTextComponent(Label(fieldObject, "", TextAlignment::Center));
                        row.minus = MakeButton(row.object, "Minus", {1, 0}, {1, 1}, {-456, 10}, {372, 10});
                        IconChild(row.minus->GetGameObject(), IconKind::Minus);
                        row.plus->OnClick.Add([this, index] { Step(_rows[index], +1); });
                        row.minus->OnClick.Add([this, index] { Step(_rows[index], -1); });
                        row.field->OnEndEdit.Add(
                            [this, index](const std::string& typed) { Submit(_rows[index], typed); });
                    } else {
                        GameObject* valueArea = Region("ValueArea", row.object, {0.45f, 0}, {1, 1});
                        row.value = Label(valueArea, "", TextAlignment::Left);
                        row.value->SetColor({0.8f, 0.9f, 1, 1});
                    }
                }
                _rows.push_back(row);
            }
        }
    }
    _dirtyRows = false;
    Relayout();
}

void DebugPanel::RefreshValues() {
    // Cleared before the getters run, so a change announced during this pass is kept for the next
    // update.
    _dirtyValues = false;
    for (auto& row : _rows) {
        const OptionDefinition& option = *row.option;
        if (option.kind == OptionKind::Text && row.value) {
            row.value->SetText(option.getText ? option.getText() : std::string());
        } else if (option.kind == OptionKind::Integer) {
            const std::string shown = option.getInt ? std::to_string(option.getInt()) : std::string();
            if (row.value)
                row.value->SetText(shown);
            // A focused field is skipped so the user's typing is not overwritten, and the silent
            // setter keeps the panel's own text from being reported as an edit.
            if (row.field && !row.field->IsFocused())
                row.field->SetTextWithoutNotify(shown);
        }
    }
    Relayout();
}

void DebugPanel::Relayout() {
    // Stack headers and rows from the top of the content; text rows grow with their text.
    float y = 0;
    auto setRect = [&](GameObject* go, float height) {
        RectTransform* rt = Rt(go);
        rt->SetAnchors({0, 1}, {1, 1});
        rt->SetPivot({0.5f, 1});
        rt->SetSizeDelta({0, height});
        rt->SetAnchoredPosition({0, -y});
    };
    auto place = [&](GameObject* go, float height) {
        setRect(go, height);
        // Offsets grow downwards with a gap of 6: a header at 0 is 72 high, the row after it
        // starts at 78 and, at 92 high, puts the next at 176.
        y += height + 6;
    };
    // Headers and rows were created in panel order: walk the content's children.
    std::size_t headerIndex = 0, rowIndex = 0;
    // Both lists follow creation order, so comparing a child with the next entry of each is
    // enough. A child that matches neither is passed over and takes no space.
    for (Transform* child : _content->GetTransform()->Children()) {
        GameObject* go = child->GetGameObject();
        if (headerIndex < _headers.size() && _headers[headerIndex] == go) {
            place(go, kCategoryHeight);
            ++headerIndex;
        } else if (rowIndex < _rows.size() && _rows[rowIndex].object == go) {
            const Row& row = _rows[rowIndex++];
            float height = kRowHeight;
            if (row.value) {
                // The row's width comes from its anchors, so the value can be measured now.
                setRect(go, kRowHeight);
                // The 24 covers the label's top and bottom insets of 6 and leaves some air. A text
                // 140 high gives a row of 164, while one of 60 keeps the usual 92.
                height = std::max(kRowHeight, row.value->PreferredHeight() + 24);
            }
            place(go, height);
        }
    }
    // The new height must be set before the scroll call, which fits the position to it.
    _content->SetSizeDelta({0, y});
    _scroll->ScrollBy(0);  // keeps the scroll position inside the new range
}

void DebugPanel::Step(const Row& row, int direction) {
    const OptionDefinition& option = *row.option;
    if (!option.getInt)
        return;
    // Widened before the sum, so a step of 1 up from 2147483647 hands 2147483648 to the container
    // instead of overflowing an int.
    const long long next =
        static_cast<long long>(option.getInt()) + static_cast<long long>(option.increment) * direction;
    row.container->SetInteger(option, next);
}

void DebugPanel::Submit(const Row& row, const std::string& typed) {
    long long value = 0;
    const char* begin = typed.data();
    const char* end = begin + typed.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be consumed: "12a" parses as 12 but stops at the letter and is refused.
    // A leading plus or space fails as well, and so does a number too large for long long.
    if (typed.empty() || ec != std::errc() || ptr != end) {
        Log::Warning("[DebugPanel] \"" + typed + "\" is not a whole number for " + row.option->label);
        _dirtyValues = true;  // shows the current value again
        return;
    }
    row.container->SetInteger(*row.option, value);
}

}  // namespace engine::debug
