#pragma once
// Base of the animated hand hints: shows the hint with an optional caption, waits frame by frame
// until the gesture has happened (IsClicked), then hides the hint, ends the hand's animation and
// reports completion. Each kind animates the hand and listens to the input controller.

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game::Scripts::Utility::Tutorials {

class TutorialBase : public engine::Component {
public:
    using Callback = std::function<void()>;

    engine::ui::RectTransform* HandImage = nullptr;
    engine::ui::Text* Text = nullptr;
    float SpeedMultiplier = 1;
    bool IsClicked = false;

    // Shows the hint and waits for the gesture; `text` replaces the caption unless empty.
    virtual void Animate(Callback onComplete, std::string text, float speedMultiplier);
    // Marks the gesture as done; the hint completes on the next frame.
    virtual void OnFinish();

protected:
    engine::Transform* HandTransform() const;
};

}  // namespace Game::Scripts::Utility::Tutorials
