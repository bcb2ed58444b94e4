#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/character/NavigationBehaviour.h"
#include "tests/game/character/CharacterFixture.h"

namespace {

using Game::Scripts::Character::NavigationBehaviour;

class ArrowPlacementTest : public character_test::CharacterFixture {};

// The shipped player's guiding arrow lies near the floor beside the head and points at its target
// from beyond the head's edge, through its whole pulse, whichever way the target lies.
TEST_F(ArrowPlacementTest, TheArrowLiesAheadOfTheHeadNeverUnderIt) {
    character_test::PlayerController* player = Player();
    auto* arrow = player->GetGameObject()->GetComponentInChildren<NavigationBehaviour>(true);
    ASSERT_NE(arrow, nullptr);
    engine::Transform* head = player->Head()->GetTransform();
    const float headRadius = 0.6f * head->LocalScale().x;
    for (const glm::vec3 goal : {glm::vec3(6, 0, 6), glm::vec3(-8, 0, 1), glm::vec3(0, 0, -9)}) {
        engine::GameObject* target = world.Create("Target");
        target->GetTransform()->SetPosition(goal);
        arrow->SetTarget(target->GetTransform());
        for (int i = 0; i < 8; ++i) {  // across the pulse of its scale
            world.Step(4);
            const glm::vec3 centre = head->Position();
            glm::vec3 towards = goal - centre;
            towards.y = 0;
            towards = glm::normalize(towards);
            float nearest = 1e9f;
            for (engine::Transform* part : arrow->GetTransform()->Children()) {
                glm::vec3 offset = part->Position() - centre;
                EXPECT_LT(part->Position().y, 0.4f) << "the arrow lies near the floor";
                offset.y = 0;
                EXPECT_GT(glm::dot(glm::normalize(offset), towards), 0.99f) << "on the way to the target";
                nearest = std::min(nearest, glm::length(offset));
            }
            EXPECT_GT(nearest, headRadius) << "every part of the arrow is beyond the head's edge";
        }
        world.GetWorld().Destroy(target);
    }
}

}  // namespace
