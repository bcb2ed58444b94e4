#pragma once
// The place advert screens would be driven from; adverts are not part of this program.

#include "engine/core/Component.h"

namespace Game::Scripts::Utils {

class AdUiController : public engine::Component {
public:
    void Initialize() {}
};

// Marks a button that would show a rewarded advert; no behaviour here.
class RewardedButtonBehaviour : public engine::Component {};

}  // namespace Game::Scripts::Utils
