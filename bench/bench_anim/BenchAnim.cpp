// One humanoid per frame: the animator alone (running clip, a cross-fade every second, both hands
// on IK goals and a look-at), and the whole character frame in the player loop (animator, active
// ragdoll with its physics step, a tongue tail chain).

#include <benchmark/benchmark.h>

#include "engine/anim/ActiveRagdoll.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/anim/TailChain.h"
#include "engine/core/GameObject.h"
#include "engine/testing/AllocationCounter.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::AvatarIKGoal;

// Sets fixed hand, left-elbow and look-at targets again in each callback, so the benchmarks pay
// for IK as well as clip playback. The animator is looked up on this component's own object, so it
// must be added to the object that carries the Animator.
class HandsAndHeadIK : public engine::Component {
public:
    void OnAnimatorIK(int) override {
        auto* animator = GetComponent<engine::Animator>();
        animator->SetIKPosition(AvatarIKGoal::LeftHand, {-0.4f, 1.1f, 0.3f});
        animator->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1);
        animator->SetIKPosition(AvatarIKGoal::RightHand, {0.4f, 1.1f, 0.3f});
        animator->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
        animator->SetIKHintPosition(engine::AvatarIKHint::LeftElbow, {-0.5f, 1.2f, -0.4f});
        animator->SetIKHintPositionWeight(engine::AvatarIKHint::LeftElbow, 1);
        animator->SetLookAtWeight(1, 0, 1, 1, 0);
        animator->SetLookAtPosition({1, 1.6f, 2});
    }
};

engine::Animator* MakeCharacter(engine::testing::TestWorld& world) {
    engine::GameObject* body = world.Create("Body");
    engine::HumanoidRig::Build(body);
    auto* animator = body->AddComponent<engine::Animator>();
    // The benchmarks pick these states by name, so a rename here must be matched in their
    // CrossFade and Play calls.
    animator->AddState(0, "Idle", engine::ProceduralClips::Idle());
    animator->AddState(0, "Running", engine::ProceduralClips::Run());
    body->AddComponent<HandsAndHeadIK>();
    return animator;
}

// Calls the animator directly and never steps the world, so no physics step enters the timing.
void BM_AnimatorUpdate(benchmark::State& state) {
    engine::testing::TestWorld world;
    engine::Animator* animator = MakeCharacter(world);
    // This untimed update comes before the allocation baseline, which keeps what the first update
    // allocates out of the average.
    animator->Update(0);
    int frame = 0;
    const std::uint64_t before = engine::testing::AllocationCount();
    for (auto _ : state) {
        // The count is raised before the test, so the first fade comes at frame 60, to Running;
        // frame 120 fades back to Idle, and so on, one simulated second apart.
        if (++frame % 60 == 0)
            animator->CrossFade(frame % 120 == 0 ? "Idle" : "Running", 0.1f, 0);
        animator->Update(1.0f / 60.0f);
    }
    state.counters["allocs_per_update"] = static_cast<double>(engine::testing::AllocationCount() - before) /
                                          static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_AnimatorUpdate);

void BM_CharacterFrame(benchmark::State& state) {
    engine::testing::TestWorld world(1.0 / 60.0);
    engine::Animator* animator = MakeCharacter(world);
    animator->Play("Running");
    auto* ragdoll = engine::ActiveRagdoll::Build(*animator->Rig());
    ragdoll->SetMappingWeight(1.0f);
    engine::Transform* parent = animator->GetBoneTransform(engine::HumanBodyBones::Head);
    engine::GameObject* tongue = nullptr;
    // Each segment becomes the parent of the next, giving a five-link chain under the head bone;
    // the first link is kept because the TailChain goes on it.
    for (int i = 0; i < 5; ++i) {
        engine::GameObject* segment = world.Create("Tongue", parent);
        segment->GetTransform()->SetLocalPosition({0, 0, 0.05f});
        if (!tongue)
            tongue = segment;
        parent = segment->GetTransform();
    }
    tongue->AddComponent<engine::TailChain>()->SetWaveAmplitude(30);
    // Sixty steps run before timing starts, so start-up work stays out of the measured frames.
    world.Step(60);
    for (auto _ : state)
        world.Step();
}
BENCHMARK(BM_CharacterFrame);

}  // namespace

BENCHMARK_MAIN();
