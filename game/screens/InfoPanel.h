#pragma once
// The HUD's short banner for two game situations ("CAPACITY FULL", "NEXT LEVEL UNLOCKED"). Game
// code asks for it through the class-level SetInfoPanel, so it needs no reference to the screen;
// a request made before any banner exists is held until the first one is created.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/ui/Text.h"
#include "game/flow/InfoType.h"

namespace Game::Scripts::UI {

class InfoPanel : public engine::Component {
public:
    static inline engine::Event<InfoType> InfoPanelSet;
    static inline engine::Event<> Initialized;

    // Scene wiring: the banner object and its text.
    engine::Ref<engine::GameObject> _infoPanel;
    engine::Ref<engine::ui::Text> _infoText;

    // Shows the banner for `type` on every banner, at once or as soon as the first banner exists.
    static void SetInfoPanel(InfoType type);
    static bool IsInitialized() { return _initialized; }
    // The text the banner shows for a type (empty for unknown values).
    static std::string TextFor(InfoType type);
    // Forgets the class-level flag and listeners (tests start from a fresh process state).
    static void ResetClassState();

    void Awake() override;
    void OnDestroy() override;

private:
    void OnInfoPanelSet(InfoType type);

    static inline bool _initialized = false;
    engine::EventToken _token;
};

}  // namespace Game::Scripts::UI
