/*
 * Derives a card's effect line and badge colour from its button each frame instead of reacting to
 * events. LateUpdate polls the button, asks ShowsUnpayable for the colours and EffectText for the
 * wording, and writes both to the referenced UI parts. Button, badge and text are each checked
 * before use, so a missing one is skipped.
 */
#include "game/economy/UpgradeCardLook.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/ui/Button.h"
#include "game/flow/UpgradeEffects.h"

namespace Game::Scripts::Economy {

using Models::UpgradeEffects;

std::string UpgradeCardLook::EffectText(UpgradeKind kind, int level, bool isMaxLevel) {
    // Leaves before `gain` runs, so the effect curves are not asked for a level past the maximum.
    if (isMaxLevel)
        return {};
    // Rounds the difference, not the two values: steps from 10.4 to 11.6 give 1.2 and show as +1,
    // where rounding each first would give 12 - 10 = 2.
    auto gain = [level](float (*at)(int)) {
        return static_cast<int>(std::lround(at(level + 1) - at(level)));
    };
    switch (kind) {
        case UpgradeKind::Mouth:
            return fmt::format("+{} SIZE", gain(&UpgradeEffects::MouthSizeAt));
        case UpgradeKind::Speed:
            return fmt::format("+{} SPEED", gain(&UpgradeEffects::SpeedAt));
        case UpgradeKind::Capacity: {
            // The belly stops growing at the stat's ceiling; the card says so rather than "+0".
            const int more = gain(&UpgradeEffects::CapacityAt);
            return more > 0 ? fmt::format("+{} BELLY", more) : std::string("MAX BELLY");
        }
    }
    return {};
}

// Takes the control's interactable state as the sign of affordability. A maxed button is ruled out
// first, since it may be disabled for a reason other than price.
bool UpgradeCardLook::ShowsUnpayable() const {
    const UpgradeButton* button = _button.Get();
    if (!button || button->IsMaxLevel())
        return false;
    const engine::ui::Button* control = button->GetButton();
    return control && !control->Interactable();
}

void UpgradeCardLook::LateUpdate() {
    const UpgradeButton* button = _button.Get();
    if (!button)
        return;
    const bool unpayable = ShowsUnpayable();
    if (engine::ui::Image* badge = _badge.Get())
        badge->SetTint(unpayable ? UnpayableBadge : PayableBadge);
    if (engine::ui::Text* effect = _effectText.Get()) {
        const std::string text = EffectText(_kind, button->UpgradeLevel(), button->IsMaxLevel());
        // Text is set only when it differs, so an unchanged card does not touch its label every
        // frame.
        if (effect->GetText() != text)
            effect->SetText(text);
        effect->SetColor(unpayable ? EffectUnpayableColor : EffectColor);
    }
}

}  // namespace Game::Scripts::Economy
