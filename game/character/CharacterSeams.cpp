#include "game/character/CharacterSeams.h"

namespace Game::Scripts::Character {

void CharacterSeams::Reset() {
    LevelCompleted.Clear();
    SpeedUpgraded.Clear();
    MouthUpgraded.Clear();
    CapacityUpgraded.Clear();
    PointerDown.Clear();
    PointerUp.Clear();
    NextLevelEntered.Clear();
    JoystickDirection = nullptr;
    PlayTutorial = nullptr;
    ChangeCamera = nullptr;
    ShowNotification = nullptr;
    SetInfoPanel = nullptr;
    SetProgress = nullptr;
    StartProgress = nullptr;
    StopProgress = nullptr;
}

}  // namespace Game::Scripts::Character
