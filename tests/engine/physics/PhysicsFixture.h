/*
 * Builds small scenes in a fresh world for each test. Box and Ball return objects that the test
 * can extend or move, and Seconds or the world's own Step then advances the simulation that
 * Physics() exposes for checks.
 */
#pragma once
// Shared scene-building helpers for the physics tests: a world stepped at the fixed rate and a
// component that records the trigger notifications its object receives.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestWorld.h"

namespace physics_test {

struct TriggerLog : engine::Component {
    std::vector<std::string> events;  // "enter:<other object>" / "exit:<other object>"
    void OnTriggerEnter(engine::Collider& other) override {
        events.push_back("enter:" + other.GetGameObject()->Name());
    }
    void OnTriggerExit(engine::Collider& other) override {
        events.push_back("exit:" + other.GetGameObject()->Name());
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() : world(0.02) {}
    // Layer settings are reached through static calls, not through this world, so changes would
    // otherwise carry over into the next test.
    void TearDown() override { engine::LayerMask::ResetToDefaults(); }

    // Adds no Rigidbody, so the box is static unless the test gives it one.
    engine::GameObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size,
                            bool trigger = false) {
        auto* go = world.Create(name);
        go->GetTransform()->SetPosition(position);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return go;
    }
    engine::GameObject* Ball(const std::string& name, glm::vec3 position, float radius,
                             bool kinematic = false) {
        auto* go = world.Create(name);
        go->GetTransform()->SetPosition(position);
        go->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        auto* body = go->AddComponent<engine::Rigidbody>();
        body->SetIsKinematic(kinematic);
        return go;
    }
    // Looked up through the world on each call, so no pointer is stored here.
    engine::PhysicsWorld& Physics() { return world.GetWorld().Service<engine::PhysicsWorld>(); }
    // Adding 0.5 rounds to the nearest step, so a quotient of 24.999 still gives 25. The 0.02 must
    // match the constructor's.
    void Seconds(double seconds) { world.Step(static_cast<int>(seconds / 0.02 + 0.5)); }

    engine::testing::TestWorld world;
};

}  // namespace physics_test
