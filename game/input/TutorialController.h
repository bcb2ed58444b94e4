#pragma once
// Plays the scene's hand hints, one at a time: a hint per gesture kind, looked up by type.

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "game/flow/TutorialType.h"
#include "game/input/TutorialBase.h"
#include "runtime/singleton/SingletonBehaviour.h"
#include "runtime/utils/SerializableDictionary.h"

namespace Game::Scripts::Utility::Tutorials {

class TutorialDictionary
    : public TavloUtils::SerializableDictionary<Models::TutorialType, engine::Ref<TutorialBase>> {};

class TutorialController : public TavloUtils::SingletonBehaviour<TutorialController> {
public:
    using Callback = std::function<void()>;

    // Plays the hint of `type` unless one is running or none exists (both logged); onComplete
    // runs once the player has made the gesture or the hint was stopped.
    void Play(Models::TutorialType type, Callback onComplete = {}, std::string text = "",
              float speedMultiplier = 1);
    // Ends the running hint; it completes normally on the next frame.
    void StopActiveTutorial();

    TutorialDictionary& Tutorials() { return _tutorialDictionary; }
    TutorialBase* ActiveTutorial() const { return _activeTutorial.Get(); }

protected:
    void OnAwake() override {}

private:
    TutorialDictionary _tutorialDictionary;
    engine::Ref<TutorialBase> _activeTutorial;
};

}  // namespace Game::Scripts::Utility::Tutorials
