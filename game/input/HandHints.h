#pragma once
// The three hand hints: tap (the hand pulses until the finger goes down), drag (the hand runs
// along a path until a drag has really begun) and hold (the hand presses and a hold marker grows,
// until the finger goes down). Each listens to the input controller only while it waits, and only
// if the scene has an input controller.

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/input/TutorialBase.h"

namespace Game::Scripts::Utility::Tutorials {

class TapTutorial : public TutorialBase {
public:
    void Animate(Callback onComplete, std::string text, float speedMultiplier) override;
    void SetInitialScale(const glm::vec3& scale) { _initialScale = scale; }
    void OnDestroy() override;

private:
    void OnPointerDown(glm::vec2 position);
    glm::vec3 _initialScale{1, 1, 1};
};

class DragTutorial : public TutorialBase {
public:
    void Animate(Callback onComplete, std::string text, float speedMultiplier) override;
    void SetPathTransforms(std::vector<engine::Transform*> path);
    void OnDestroy() override;

private:
    void OnDragBegin(glm::vec3 position);
    std::vector<engine::Ref<engine::Transform>> _pathTransforms;
    // The path points' world positions, taken at the first play.
    std::optional<std::vector<glm::vec3>> _pathPositions;
};

class HoldTutorial : public TutorialBase {
public:
    engine::Transform* holdPoint = nullptr;

    void Animate(Callback onComplete, std::string text, float speedMultiplier) override;
    void SetInitialScale(const glm::vec3& scale) { _initialScale = scale; }
    void OnDestroy() override;

private:
    void OnPointerDown(glm::vec2 position);
    glm::vec3 _initialScale{1, 1, 1};
};

}  // namespace Game::Scripts::Utility::Tutorials
