/*
 * Clears the installed character, camera and upgrade-controller functions, leaving them unset.
 */
#include "game/economy/AreaSeams.h"

namespace Game::Scripts::Economy {

void AreaSeams::Reset() {
    FindCharacter = nullptr;
    ChangeCamera = nullptr;
    FindUpgradeController = nullptr;
}

}  // namespace Game::Scripts::Economy
