#pragma once
// The look of one upgrade card beyond its price and level: what the next level does for the
// character ("+5 SIZE", "+1 SPEED", "+20 BELLY") and, while the price cannot be paid, a price
// badge in the warning colour with the effect greyed, so an unpayable card reads as such at a
// glance. It follows the card's button and the stored levels every frame it is shown.

#include <string>

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/UpgradeButton.h"

namespace Game::Scripts::Economy {

enum class UpgradeKind { Mouth, Speed, Capacity };

class UpgradeCardLook : public engine::Component {
public:
    static constexpr engine::Color PayableBadge = engine::Color::FromBytes(88, 196, 108);
    static constexpr engine::Color UnpayableBadge = engine::Color::FromBytes(214, 84, 72);
    static constexpr engine::Color EffectColor = engine::Color::FromBytes(35, 128, 79);
    static constexpr engine::Color EffectUnpayableColor = engine::Color::FromBytes(130, 134, 150);

    UpgradeKind _kind = UpgradeKind::Mouth;
    engine::Ref<UpgradeButton> _button;
    engine::Ref<engine::ui::Image> _badge;
    engine::Ref<engine::ui::Text> _effectText;

    // What reaching `level + 1` from `level` does, as the card writes it; empty at the top level.
    static std::string EffectText(UpgradeKind kind, int level, bool isMaxLevel);
    // Whether the card shows its price as out of reach: not buyable now, and not at the top level.
    bool ShowsUnpayable() const;

    void LateUpdate() override;
};

}  // namespace Game::Scripts::Economy
