#pragma once
// The HUD's belly meter: how full the character's belly is against its capacity ("12/20"), in the
// full state's colour once the belly is full. Game code sets it through the class-level Show; the
// last value shown is held for a meter created later.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game::Scripts::UI {

struct BellyState {
    int calorie = 0;
    int capacity = 0;
    bool full = false;
    bool operator==(const BellyState&) const = default;
};

class BellyMeter : public engine::Component {
public:
    static inline engine::Event<const BellyState&> Shown;

    // Scene wiring: the fill image (horizontal fill) and the "12/20" text.
    engine::Ref<engine::ui::Image> _fill;
    engine::Ref<engine::ui::Text> _label;
    engine::Color _color = engine::Color::FromHex("3BB273");
    engine::Color _fullColor = engine::Color::FromHex("E84855");

    // Shows the belly on every meter; repeating the same state does nothing.
    static void Show(const BellyState& state);
    static const BellyState& Current() { return _current; }
    static std::string Text(const BellyState& state);
    static void ResetClassState();

    void Awake() override;
    void OnDestroy() override;

private:
    void Apply(const BellyState& state);

    static inline BellyState _current;
    engine::EventToken _token;
};

}  // namespace Game::Scripts::UI
