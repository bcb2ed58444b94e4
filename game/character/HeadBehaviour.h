#pragma once
// The character's head: the object that moves, the collider the level recognises as the player,
// and the animated face. It opens the mouth to the size of the food ahead, closes it after a
// swallow, fills its cheeks and glows while the belly is full, and wags a tongue whose swing
// narrows as the speed upgrade rises. The controller drives it; it owns no game rule.

#include <functional>

#include <glm/vec3.hpp>

#include "engine/anim/TailChain.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/TrailRenderer.h"
#include "engine/routine/RoutineRunner.h"
#include "engine/tween/Tween.h"
#include "game/character/FaceBlendShapes.h"

namespace Protokit::Game::Scripts::Controllers {
class CharacterController;
}

namespace Game::Scripts::Character {

class HeadBehaviour : public engine::Component {
public:
    // Blend shapes of the face, by index.
    static constexpr int _mouthHeight = 0;
    static constexpr int _mouthWidth = 1;
    static constexpr int _mouthClose = 2;
    static constexpr int _eyelids = 3;
    static constexpr int _cheeks = 4;

    // Scene references, set by the character template.
    engine::Ref<engine::Transform> _mouthPoint;
    engine::Ref<FaceBlendShapes> _mouthBlendShape;
    engine::Ref<engine::Transform> _tongue;
    engine::Ref<engine::Transform> _headTransform;
    engine::Ref<engine::Transform> _mouthPointMaxPoint;
    engine::Ref<engine::Transform> _eyesMaxPoint;
    engine::Ref<engine::Transform> _eyesParent;
    engine::Ref<engine::Transform> _leftEye;
    engine::Ref<engine::Transform> _rightEye;
    engine::Ref<engine::Transform> _characterMeshParent;
    engine::Ref<engine::TailChain> _tailAnimator;
    engine::Ref<engine::Transform> _upperMouthPoint;
    engine::Ref<engine::Transform> _lowerMouthPoint;
    engine::Ref<engine::TrailRenderer> _trail;

    Protokit::Game::Scripts::Controllers::CharacterController* Character() const { return _character.Get(); }
    engine::Transform* MouthPoint() const { return _mouthPoint.Get(); }
    engine::Transform* EyesParent() const { return _eyesParent.Get(); }
    engine::Transform* UpperMouthPoint() const { return _upperMouthPoint.Get(); }
    engine::Transform* LowerMouthPoint() const { return _lowerMouthPoint.Get(); }

    void Initialize(Protokit::Game::Scripts::Controllers::CharacterController* character);
    void Dispose();
    // Opens the mouth for food of half height `openSize`, always from a shut mouth.
    void OpenMouth(float openSize);
    // Closes the mouth from wherever it is to its resting weight of 2.
    void CloseMouth(std::function<void()> onClose);
    void SetMouthHeight(float value, bool smooth);
    void PlayEatingAnimation(int count);
    float RetrieveMaxMouthDistance() const;
    void UpdateTongueAngle();
    void ToggleTongue(bool show);
    void PlayTongueAnimation();
    void StopTongueAnimation();
    void ToggleTrail(bool show);
    void PlayScaleAnimation();
    void StopScaleAnimation();
    void PlayHighLight();
    void StopHighLight();
    void FillMouth();
    void EmptyMouth();
    void PlayLookAnimation();
    void StopEyeAnimation();

    // The mouth-height weight now.
    float MouthHeight() const;
    bool IsMouthTweening() const { return _mouthTweener.IsActive(); }

    void OnDestroy() override;

private:
    engine::Routine LookRoutine(engine::Ref<engine::Transform> eye);
    void SetShape(int index, float weight);

    engine::Ref<Protokit::Game::Scripts::Controllers::CharacterController> _character;
    engine::Material* _material = nullptr;
    glm::vec3 _initialEyesPos{0};
    glm::vec3 _eyesMoveDir{0};
    glm::vec3 _mouthMoveDir{0};
    glm::vec3 _initialToungueScale{1};
    glm::vec3 _initialMouthPoint{0};
    engine::RoutineHandle _leftLookRoutine;
    engine::RoutineHandle _rightLookRoutine;
    engine::Tween _mouthTweener;
};

}  // namespace Game::Scripts::Character
