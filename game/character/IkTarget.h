#pragma once
// The limb IK goals of the character's body as bit flags, so several can be switched together.

namespace Game::Scripts::Character {

enum class IkTarget : int {
    None = 0,
    LeftHand = 1,
    RightHand = 2,
    LeftFoot = 4,
    RightFoot = 8,
    Head = 16,
    Hands = 3,
    Feet = 12,
    AllButHead = 15,
    All = 31,
};

constexpr IkTarget operator|(IkTarget a, IkTarget b) {
    return static_cast<IkTarget>(static_cast<int>(a) | static_cast<int>(b));
}

constexpr bool HasFlag(IkTarget set, IkTarget flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

}  // namespace Game::Scripts::Character
