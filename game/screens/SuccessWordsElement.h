#pragma once
// A praise word ("Great", "Perfect"...) that pops up on the screen, stays a second and shrinks away.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

namespace Game::Scripts::UI {

class SuccessWordsElement : public engine::Component {
public:
    engine::Ref<engine::ui::Text> _successWord;
    std::vector<std::string> _successWords{"Great", "Excellent", "Perfect", "Amazing", "VeryGood"};

    void Start() override;
    void ShootRandomWord(std::function<void()> onStart, std::function<void()> onComplete);

private:
    engine::Sequence _successWordTween;
};

}  // namespace Game::Scripts::UI
