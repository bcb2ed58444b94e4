/*
 * Starts tweens on scene transforms and on small fake targets, advances a test world by whole
 * frames and compares the result with values worked out by hand. A test builds its TestWorld
 * first, then the targets, then the tweens, because time moves only through world.Step(n), which
 * runs n frames of an eighth of a second. With a linear ease the progress is simply elapsed time
 * over duration, so the expected numbers can be read off the step counts. The plain fakes offer
 * just the getter and setter pair that a tween needs, while the component ones also tie their
 * tweens to the life of a game object.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tweens.h"

namespace {

using engine::Color;
using engine::Ease;
using engine::LoopType;
using engine::RotateMode;
using engine::Tweens;
using engine::testing::TestWorld;

// An eighth is a power of two, so summed frames carry no rounding error and a one-second tween
// ends exactly on the eighth step.
constexpr double kFrame = 0.125;

// The tolerance is absolute and applies per axis. Checks on Euler angles pass a looser one, since
// those angles are read back from a rotation rather than stored as given.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Shaped like a UI image: a colour property and nothing else.
struct FakeImage {
    Color color = Color::White();
    Color GetColor() const { return color; }
    void SetColor(const Color& c) { color = c; }
};

// Shaped like a material: named colours and a main texture offset.
struct FakeMaterial {
    std::map<std::string, Color> colors;
    glm::vec2 offset{0};
    // Looks the name up without inserting it, so an unset colour reads as opaque black. The
    // material test relies on this: its tween starts from black and is at (0.5, 0, 0, 1) halfway
    // to red.
    Color GetColor(const std::string& name) const {
        auto it = colors.find(name);
        return it == colors.end() ? Color::Black() : it->second;
    }
    void SetColor(const std::string& name, const Color& c) { colors[name] = c; }
    glm::vec2 TextureOffset() const { return offset; }
    void SetTextureOffset(glm::vec2 v) { offset = v; }
};

// Shaped like a UI rect, and a scene component so that its destruction ends its tweens.
struct FakeRect : engine::Component {
    glm::vec2 anchored{0};
    glm::vec2 AnchoredPosition() const { return anchored; }
    void SetAnchoredPosition(const glm::vec2& v) { anchored = v; }
};

TEST(TransformTweens, WorldAndLocalPositionAndOneAxis) {
    TestWorld world(kFrame);
    auto* parent = world.Create("Parent");
    parent->GetTransform()->SetPosition(glm::vec3(10, 0, 0));
    auto* child = world.Create("Child", parent->GetTransform());
    auto* other = world.Create("Other");
    other->GetTransform()->SetLocalPosition(glm::vec3(1, 2, 3));

    Tweens::Move(child->GetTransform(), glm::vec3(20, 4, 0), 1).SetEase(Ease::Linear);
    Tweens::LocalMoveX(other->GetTransform(), -3, 1).SetEase(Ease::Linear);
    world.Step(4);
    // Half a second is half way: x runs from 10 to 20 and y from 0 to 4. Seen from the parent at x
    // = 10, the same point is (5, 2, 0).
    ExpectNear(child->GetTransform()->Position(), glm::vec3(15, 2, 0));
    ExpectNear(child->GetTransform()->LocalPosition(), glm::vec3(5, 2, 0));
    // From 1 to -3, half way is -1; y and z must keep their values because the tween drives one
    // axis.
    ExpectNear(other->GetTransform()->LocalPosition(), glm::vec3(-1, 2, 3));
}

TEST(TransformTweens, RelativeAxisMoveWithSnappingAndOvershoot) {
    TestWorld world(kFrame);
    auto* coins = world.Create("Coins");
    coins->GetTransform()->SetLocalPosition(glm::vec3(100, 0, 0));
    // The final true turns on snapping. SetRelative makes -300 an offset from the start, so the
    // move ends at 100 - 300 = -200 and not at -300.
    Tweens::LocalMoveX(coins->GetTransform(), -300, 1, true).SetRelative().SetEase(Ease::OutBack);
    float lowest = 100;
    for (int i = 0; i < 8; ++i) {
        world.Step();
        const float x = coins->GetTransform()->LocalPosition().x;
        // Checked on every frame, so the overshooting values must be whole numbers too, not just
        // the last one.
        EXPECT_EQ(x, std::round(x));
        lowest = std::min(lowest, x);
    }
    EXPECT_LT(lowest, -200);  // went past the end and came back
    EXPECT_EQ(coins->GetTransform()->LocalPosition().x, -200);
}

TEST(TransformTweens, RotationTakesTheShortWayOrTurnsBeyond360) {
    TestWorld world(kFrame);
    auto* quick = world.Create("Quick")->GetTransform();
    auto* spinner = world.Create("Spinner")->GetTransform();
    Tweens::LocalRotate(quick, glm::vec3(0, 90, 0), 1).SetEase(Ease::Linear);
    // As an orientation, 720 degrees equals the start, so a shortest-way rotation would not move
    // at all. This mode interpolates the angle itself: a quarter of 720 is 180.
    Tweens::LocalRotate(spinner, glm::vec3(0, 0, 720), 1, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    world.Step(2);  // a quarter
    ExpectNear(quick->LocalEulerAngles(), glm::vec3(0, 22.5f, 0), 1e-3f);
    ExpectNear(spinner->LocalEulerAngles(), glm::vec3(0, 0, 180), 1e-3f);
    world.Step(1);  // three eighths: 270 degrees into the first of two turns
    ExpectNear(spinner->LocalEulerAngles(), glm::vec3(0, 0, 270), 1e-3f);
    world.Step(5);
    ExpectNear(quick->LocalEulerAngles(), glm::vec3(0, 90, 0), 1e-3f);
    // The glm constructor takes w first, so this is the rotation by nothing.
    const glm::quat identity(1, 0, 0, 0);
    // A quaternion and its negation are the same rotation, hence the absolute value. Comparing
    // Euler angles here could trip over 0 against 360.
    EXPECT_NEAR(std::abs(glm::dot(spinner->LocalRotation(), identity)), 1, 1e-5);
}

TEST(TransformTweens, EndlessIncrementalSpinKeepsTurning) {
    TestWorld world(kFrame);
    auto* rays = world.Create("Rays")->GetTransform();
    auto spin = Tweens::LocalRotate(rays, glm::vec3(0, 0, 360), 1, RotateMode::FastBeyond360)
                    .SetEase(Ease::Linear)
                    .SetLoops(-1, LoopType::Incremental);
    // Ten frames are 1.25 s, which is 450 degrees in total and reads back as 90.
    world.Step(10);  // 1.25 turns
    ExpectNear(rays->LocalEulerAngles(), glm::vec3(0, 0, 90), 1e-2f);
    EXPECT_TRUE(spin.IsActive());
}

TEST(TransformTweens, ScaleYoyoAndLocalEulerFrom) {
    TestWorld world(kFrame);
    auto* head = world.Create("Head")->GetTransform();
    auto* coin = world.Create("Coin")->GetTransform();
    // Four plays of half a second, forwards and back twice, bring the scale back to 1 after 2 s.
    Tweens::Scale(head, 1.1f, 0.5f).SetEase(Ease::Linear).SetLoops(4, LoopType::Yoyo);
    // A shake: from +5 to -5 degrees about z, three plays from the start.
    Tweens::LocalRotate(coin, glm::vec3(0, 0, -5), 0.5f, RotateMode::FastBeyond360)
        .From(glm::vec3(0, 0, 5))
        .SetEase(Ease::Linear)
        .SetLoops(3);
    world.Step(2);
    ExpectNear(head->LocalScale(), glm::vec3(1.05f));
    // After 0.25 s of a 0.5 s play the angle is midway between +5 and -5. Without From, the play
    // would begin at the coin's own rotation instead.
    ExpectNear(coin->LocalEulerAngles(), glm::vec3(0, 0, 0), 1e-3f);
    world.Step(5);  // 0.875 s: second play, three quarters in
    // 0.375 s of the second play is three quarters of the way: 5 - 7.5 = -2.5, which reads back as
    // 357.5.
    ExpectNear(coin->LocalEulerAngles(), glm::vec3(0, 0, 357.5f), 1e-3f);
    // Sixteen frames are 2 s. The coin finished at 1.5 s and rests at -5 degrees, read as 355.
    world.Step(9);
    ExpectNear(head->LocalScale(), glm::vec3(1));
    ExpectNear(coin->LocalEulerAngles(), glm::vec3(0, 0, 355), 1e-3f);
}

TEST(TransformTweens, PathGoesThroughThePointsAtConstantSpeed) {
    TestWorld world(kFrame);
    auto* hand = world.Create("Hand")->GetTransform();
    // The hand's own position, the origin, is the implied first point, so the route is 2 + 2 = 4
    // units long and takes 2 s.
    const std::vector<glm::vec3> points{{2, 0, 0}, {2, 2, 0}};
    auto path = Tweens::Path(hand, points, 2).SetEase(Ease::Linear).SetLoops(-1);
    world.Step(8);  // 1 s: half of 4 units
    ExpectNear(hand->Position(), glm::vec3(2, 0, 0));
    world.Step(6);  // 1.75 s
    // 1.75 s at 2 units per second is 3.5 units: 2 along the first leg and 1.5 up the second.
    ExpectNear(hand->Position(), glm::vec3(2, 1.5f, 0));
    world.Step(4);  // 2.25 s: restarted from the start point
    // A quarter of a second into the second play covers 0.5 units.
    ExpectNear(hand->Position(), glm::vec3(0.5f, 0, 0));
    EXPECT_TRUE(path.IsActive());
}

TEST(ShapedTargets, ColourAlphaMaterialAndTextureOffset) {
    TestWorld world(kFrame);
    FakeImage cover;
    FakeImage label;
    FakeMaterial material;
    Tweens::ColorTo(&cover, Color(0, 0, 0, 0), 1).SetEase(Ease::Linear).SetUnscaledTime();
    Tweens::Fade(&label, 0, 1).SetEase(Ease::Linear);
    Tweens::MaterialColor(&material, "_EmissionColor", Color::Red(), 1).SetEase(Ease::Linear);
    Tweens::TextureOffset(&material, glm::vec2(0, 1), 1)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    world.Step(4);
    EXPECT_EQ(cover.color, Color(0.5f, 0.5f, 0.5f, 0.5f));
    // Fade changes alpha alone, so the white stays untouched.
    EXPECT_EQ(label.color, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(material.GetColor("_EmissionColor"), Color(0.5f, 0, 0, 1));
    world.Step(8);
    // Twelve frames are 1.5 s. Incremental loops add up, giving 1.5 where a restarting loop would
    // be back at 0.5.
    EXPECT_EQ(material.offset, glm::vec2(0, 1.5f));
    EXPECT_TRUE(Tweens::IsTweening(&material));
    // The count is 1 because the colour tween on the same material already finished at 1 s.
    EXPECT_EQ(Tweens::Kill(&material), 1);  // the belt stops where it is
    world.Step();
    EXPECT_EQ(material.offset, glm::vec2(0, 1.5f));
}

TEST(ShapedTargets, AnchoredPositionSnapsAndEndsWithItsObject) {
    TestWorld world(kFrame);
    auto* gauge = world.Create("Gauge")->AddComponent<FakeRect>();
    auto* banner = world.Create("Banner")->AddComponent<FakeRect>();
    banner->anchored = glm::vec2(5, 300);
    auto slide = Tweens::AnchorPos(gauge, glm::vec2(-99, 33), 1, true)
                     .SetEase(Ease::Linear)
                     .SetLoops(-1, LoopType::Yoyo);
    Tweens::AnchorPosY(banner, 0, 1).SetEase(Ease::Linear);
    world.Step(3);
    EXPECT_EQ(gauge->anchored, glm::vec2(-37, 12));  // -37.125, 12.375 snapped
    // Five eighths of 300 remain after three frames, and x keeps the value set before the tween.
    EXPECT_EQ(banner->anchored, glm::vec2(5, 187.5f));
    // The gauge pointer dangles from here on, so the handle is what gets checked. The slide loops
    // endlessly, so nothing but the destruction can have ended it.
    engine::GameObject::DestroyImmediate(gauge->GetGameObject());
    world.Step();
    EXPECT_FALSE(slide.IsActive());
}

// A component whose Object part does not sit at the start of the object.
struct Badge {
    // The virtual destructor and the number give this base a size of its own, which pushes the
    // component base that follows it to a later address.
    virtual ~Badge() = default;
    int number = 7;
};
// Because Badge comes first, a BadgeImage pointer and the same object seen as a Component hold
// different addresses. Tweens stored under one and looked up by the other would be missed.
struct BadgeImage : Badge, engine::Component {
    Color color = Color::White();
    Color GetColor() const { return color; }
    void SetColor(const Color& c) { color = c; }
};

TEST(ShapedTargets, KillFindsTweensByThePointerTheyWereMadeWith) {
    TestWorld world(kFrame);
    auto* badge = world.Create("Badge")->AddComponent<BadgeImage>();
    float weight = 0;
    Tweens::ColorTo(badge, Color::Red(), 1);
    // A getter and setter tween knows no object by itself; SetTarget files it under the badge, so
    // Kill finds it along with the colour tween and returns 2.
    Tweens::To([&] { return weight; }, [&](float v) { weight = v; }, 1.0f, 1).SetTarget(badge);
    world.Step();
    EXPECT_TRUE(Tweens::IsTweening(badge));
    EXPECT_EQ(Tweens::Kill(badge), 2);
    // Watched by life token as well: a destroyed component ends its tweens.
    auto tween = Tweens::To([&] { return weight; }, [&](float v) { weight = v; }, 5.0f, 1).SetTarget(badge);
    engine::GameObject::DestroyImmediate(badge->GetGameObject());
    // The closures touch just the local weight, which outlives the badge. An unchanged weight
    // therefore shows that the setter was not called after the destruction.
    const float before = weight;
    world.Step();
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(weight, before);
}

}  // namespace
