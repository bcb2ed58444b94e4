#include "game/screens/CoverArt.h"

#include <fmt/format.h>

#include "game/flow/PlayerData.h"

namespace Game::Scripts::UI {

void CoverArt::OnEnable() {
    Follow();
}

void CoverArt::LateUpdate() {
    Follow();
}

void CoverArt::Follow() {
    if (_cover && _group)
        _group->SetAlpha(_cover->GetColor().a);
    // The player's level has already moved on when the cover rises between two levels.
    const int level = Models::PlayerData::PlayerLevel();
    if (_levelText && level != _shownLevel) {
        _levelText->SetText(fmt::format("LEVEL {}", level));
        _shownLevel = level;
    }
}

}  // namespace Game::Scripts::UI
