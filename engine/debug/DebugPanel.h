#pragma once
// The in-game debug options panel: a full-screen canvas over everything else that lists the
// options of the registered containers by category, with read-only texts, integers that step with
// − and + or take a typed value, and actions as buttons. It opens and closes with a key on a
// desktop (F1) and with a tap of several fingers at once on a touch screen; the back key (Escape)
// closes it too. It shows new values when a container reports a property change, and reads the
// read-only ones (figures such as the last frame's draw calls) again twice a second while open.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/debug/OptionsContainer.h"
#include "engine/event/Event.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {
class Button;
class InputField;
class RectTransform;
class Text;
class ScrollRect;
}  // namespace engine::ui

namespace engine::debug {

// The world's registered option containers.
class DebugOptionsService : public WorldService {
public:
    static DebugOptionsService& Of(World& world) { return world.Service<DebugOptionsService>(); }
    void AddContainer(std::shared_ptr<OptionsContainer> container);
    void RemoveContainer(const OptionsContainer* container);
    const std::vector<std::shared_ptr<OptionsContainer>>& Containers() const { return _containers; }
    Event<> ContainersChanged;

private:
    std::vector<std::shared_ptr<OptionsContainer>> _containers;
};

class DebugPanel : public Component {
public:
    // Builds the panel (closed) on a new persistent object of the current world.
    static DebugPanel* Create(int sortingOrder = 32000);

    static constexpr ui::UiKey kToggleKey = ui::UiKey::F1;
    static constexpr const char* kTitle = "Options";
    // How often an open panel reads its read-only values again (unscaled seconds).
    static constexpr float kReadOnlyRefreshSeconds = 0.5f;

    bool IsOpen() const;
    void Open();
    void Close();
    void Toggle();
    Event<bool> VisibilityChanged;

    // What one option row shows, for scene code and tests.
    struct Row {
        OptionsContainer* container = nullptr;
        const OptionDefinition* option = nullptr;
        GameObject* object = nullptr;
        ui::Text* label = nullptr;
        ui::Text* value = nullptr;        // Text and read-only Integer rows
        ui::InputField* field = nullptr;  // editable Integer rows
        ui::Button* minus = nullptr;
        ui::Button* plus = nullptr;
        ui::Button* action = nullptr;  // Action rows
    };
    const std::vector<Row>& Rows() const { return _rows; }
    // Category header labels in panel order.
    std::vector<std::string> Categories() const;
    const Row* FindRow(const std::string& label) const;
    ui::Button* CloseButton() const { return _closeButton; }
    ui::ScrollRect* Scroll() const { return _scroll; }

    // Rebuilds the rows from the registered containers.
    void Rebuild();
    // Reads every value again.
    void RefreshValues();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Build();
    void Subscribe();
    void Unsubscribe();
    void Step(const Row& row, int direction);
    void Submit(const Row& row, const std::string& typed);
    void Relayout();
    void RefreshReadOnly();

    GameObject* _root = nullptr;    // the panel's canvas object (this object)
    GameObject* _window = nullptr;  // shown or hidden
    ui::RectTransform* _content = nullptr;
    ui::ScrollRect* _scroll = nullptr;
    ui::Button* _closeButton = nullptr;
    std::vector<Row> _rows;
    std::vector<GameObject*> _headers;
    std::vector<std::pair<std::shared_ptr<OptionsContainer>, EventToken>> _subscriptions;
    EventToken _containersToken{}, _tapToken{};
    bool _dirtyValues = false;
    bool _dirtyRows = true;
    bool _toggleRequested = false;
    bool _wasEditing = false;
    float _sinceReadOnlyRefresh = 0;
    int _sortingOrder = 32000;
};

}  // namespace engine::debug
