/*
 * Builds the exchange, upgrade and next-level areas and the coin out of simple meshes, and places
 * the areas in a level. Register ties each path to a builder function; PlaceLevelAreas then
 * instantiates the areas under an inactive holder, overwrites their default poses, sizes and
 * points with the level's data, and moves them to the real parent. The two halves meet through
 * child names: builders create parts such as "Pad" and "EnterPoint", and placement looks them up
 * by the same strings, so a rename must be made on both sides.
 */
#include "game/economy/AreaPrefabs.h"

#include <string>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"

namespace Game::Scripts::Economy {

namespace {

// The areas' palette.
constexpr engine::Color ExchangePad = engine::Color::FromBytes(86, 170, 230);
constexpr engine::Color BeltDark = engine::Color::FromBytes(55, 58, 66);
constexpr engine::Color BeltLight = engine::Color::FromBytes(110, 114, 124);
constexpr engine::Color BeltFrame = engine::Color::FromBytes(240, 196, 64);
constexpr engine::Color UpgradePad = engine::Color::FromBytes(170, 110, 230);
constexpr engine::Color NextLevelPad = engine::Color::FromBytes(90, 200, 110);
constexpr engine::Color NextLevelGate = engine::Color::FromBytes(250, 250, 250);
constexpr engine::Color NextLevelSign = engine::Color::FromBytes(255, 210, 60);
constexpr engine::Color NextLevelSignRim = engine::Color::FromBytes(150, 80, 10);
constexpr engine::Color CoinGold = engine::Color::FromBytes(255, 200, 40);
constexpr engine::Color SlotColor = engine::Color::FromBytes(250, 226, 120);

// Floor extent along x and z of the exchange and upgrade areas, until ApplyArea writes the level's
// size over the trigger and pad.
constexpr glm::vec2 DefaultSize{4.0f, 4.0f};
// The warning in PlaceLevelAreas spells this count out as "five", so the two change together.
constexpr int DefaultSlotCount = 5;

engine::GameObject* Child(engine::GameObject& parent, std::string name) {
    return engine::GameObject::Create(std::move(name), parent.GetTransform());
}

engine::MeshRenderer* Shape(engine::GameObject& parent, std::string name, engine::PrimitiveType type,
                            glm::vec3 localPosition, glm::vec3 localScale, engine::Color color) {
    engine::GameObject* shape = Child(parent, std::move(name));
    shape->GetTransform()->SetLocalPosition(localPosition);
    shape->GetTransform()->SetLocalScale(localScale);
    auto* renderer = shape->AddComponent<engine::MeshRenderer>(engine::Primitives::Shared(type),
                                                               engine::Material::Create(color));
    // Flat parts lying on the floor would only darken it with a shadow blob of their own size.
    renderer->SetCastShadows(localScale.y > 0.1f);
    return renderer;
}

// The trigger volume on the floor, on the areas' layer.
void AddTrigger(engine::GameObject& root, glm::vec2 size) {
    root.SetLayer(engine::LayerMask::NameToLayer("Area"));
    auto* trigger = root.AddComponent<engine::BoxCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetSize({size.x, AreaPrefabs::TriggerHeight, size.y});
    // The box is placed by its middle, so lifting it by half of TriggerHeight makes it span 0 to 2
    // above the root.
    trigger->SetCenter({0.0f, AreaPrefabs::TriggerHeight * 0.5f, 0.0f});
}

engine::GameObject* Point(engine::GameObject& root, std::string name, glm::vec3 localPosition) {
    engine::GameObject* point = Child(root, std::move(name));
    point->GetTransform()->SetLocalPosition(localPosition);
    return point;
}

// Looks at direct children and returns the first with this name, or null; a nested part such as a
// slot's "Mark" is not found.
engine::GameObject* FindChild(engine::GameObject& root, std::string_view name) {
    for (engine::Transform* child : root.GetTransform()->Children())
        if (child->GetGameObject()->Name() == name)
            return child->GetGameObject();
    return nullptr;
}

void BuildCoin(engine::GameObject& root) {
    // The size sits on the root because CollectableCoinBehaviour records the root's scale in Awake
    // and goes back to it on reuse; it has to be in place by then.
    root.GetTransform()->SetLocalScale(glm::vec3(0.35f));
    // A standing disc: a flat cylinder turned onto its edge.
    engine::MeshRenderer* disc =
        Shape(root, "Disc", engine::PrimitiveType::Cylinder, glm::vec3(0.0f), {1.0f, 0.08f, 1.0f}, CoinGold);
    disc->GetTransform()->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    disc->GetMaterial().SetColor("_EmissionColor", CoinGold * 0.25f);
    root.AddComponent<CollectableCoinBehaviour>();
}

void BuildSlots(engine::GameObject& root, int count) {
    engine::GameObject* slots = Child(root, "CoinSlots");
    for (int i = 0; i < count; ++i) {
        engine::GameObject* slot = Child(*slots, fmt::format("Slot_{}", i));
        // Centres the row on the root: 5 slots run from x -1.2 to 1.2 in steps of 0.6, and an even
        // count stays centred too, 4 slots running from -0.9 to 0.9. At z 2.2 the slots lie just
        // past the default pad's edge at 2.
        slot->GetTransform()->SetLocalPosition(
            {(static_cast<float>(i) - (count - 1) * 0.5f) * 0.6f, 0.2f, 2.2f});
        Shape(*slot, "Mark", engine::PrimitiveType::Cylinder, glm::vec3(0.0f), {0.35f, 0.02f, 0.35f},
              SlotColor);
        slot->AddComponent<ExchangeMoneyBehaviour>();
    }
}

void BuildExchangeArea(engine::GameObject& root) {
    AddTrigger(root, DefaultSize);
    Shape(root, "Pad", engine::PrimitiveType::Box, {0.0f, 0.01f, 0.0f}, {DefaultSize.x, 0.02f, DefaultSize.y},
          ExchangePad);
    // The belt: a striped texture whose offset scrolls, in a yellow frame.
    Shape(root, "BeltFrame", engine::PrimitiveType::Box, {0.0f, 0.04f, 0.0f}, {1.9f, 0.06f, 3.1f}, BeltFrame);
    // Boxes are placed by their centres, so the belt's top at 0.10 clears the frame's at 0.07, and
    // the frame shows as a rim 0.15 wide at each side and 0.05 at each end.
    engine::MeshRenderer* belt = Shape(root, "Belt", engine::PrimitiveType::Box, {0.0f, 0.08f, 0.0f},
                                       {1.6f, 0.04f, 3.0f}, engine::Color::White());
    belt->SharedMaterial()->SetMainTexture(engine::Texture2D::Checker(64, 2, BeltDark, BeltLight));
    belt->SharedMaterial()->SetMainTextureScale({1.0f, 4.0f});
    auto* treadmill = belt->GetGameObject()->AddComponent<TreadmillBehaviour>();
    treadmill->SetMeshRenderer(belt);

    // The points are empty children with default positions. ApplyArea moves EnterPoint and
    // NavigationTarget to the level's coordinates, and PlaceLevelAreas does the same for
    // CoinStartPoint and PointLabel.
    engine::GameObject* enterPoint = Point(root, "EnterPoint", glm::vec3(0.0f));
    engine::GameObject* navigation = Point(root, "NavigationTarget", {0.0f, 1.5f, 0.0f});
    engine::GameObject* coinStart = Point(root, "CoinStartPoint", {0.0f, 1.0f, 0.0f});
    // A fallback row, replaced as a whole when the level lists slots of its own.
    BuildSlots(root, DefaultSlotCount);

    engine::GameObject* label = Point(root, "PointLabel", {0.0f, 2.5f, 0.0f});
    auto* text = label->AddComponent<engine::TextLabel>();
    text->size = 0.8f;
    text->bold = true;
    text->color = ExchangeAreaBehaviour::PointColor;
    // The payout floats through the coins leaving the belt: a dark rim and drawing over them keep
    // it readable.
    text->outlineWidth = 0.05f;
    text->outlineColor = engine::Color(0.05f, 0.25f, 0.08f, 1.0f);
    text->onTop = true;
    label->SetActive(false);

    // Added after the parts, so that each setter below has an object to hand over.
    auto* area = root.AddComponent<ExchangeAreaBehaviour>();
    area->SetEnterPoint(enterPoint->GetTransform());
    area->SetNavigationTarget(navigation->GetTransform());
    area->SetInitialMoneyTransform(coinStart->GetTransform());
    area->SetTreadmill(treadmill);
    area->SetPointText(label);
    area->SetMoneyTemplate(engine::Resources::Load(AreaPrefabs::CoinPath));
}

void BuildUpgradeArea(engine::GameObject& root) {
    AddTrigger(root, DefaultSize);
    Shape(root, "Pad", engine::PrimitiveType::Box, {0.0f, 0.01f, 0.0f}, {DefaultSize.x, 0.02f, DefaultSize.y},
          UpgradePad);
    engine::GameObject* ring = Point(root, "Ring", {0.0f, 0.06f, 0.0f});
    // The torus is not one of the shared shapes that Shape takes, so its renderer is added by hand
    // and its shadow has to be turned off here.
    ring->AddComponent<engine::MeshRenderer>(engine::Primitives::Torus(1.4f, 0.07f),
                                             engine::Material::Create(engine::Color::White()))
        ->SetCastShadows(false);
    engine::GameObject* enterPoint = Point(root, "EnterPoint", glm::vec3(0.0f));
    engine::GameObject* navigation = Point(root, "NavigationTarget", {0.0f, 1.5f, 0.0f});

    // A burst of sparks rising from the ring on every purchase.
    engine::GameObject* sparks = Point(root, "UpgradeParticle", {0.0f, 0.2f, 0.0f});
    auto* particle = sparks->AddComponent<engine::ParticleSystem>();
    auto& main = particle->Main();
    // Neither looping nor starting by itself, the system stays idle until it is told to play.
    main.loop = false;
    main.playOnAwake = false;
    main.SetDuration(0.6f);
    // Lifetimes reach 1.0, longer than the duration of 0.6, so the last sparks are still in the
    // air after the system's own run has ended.
    main.startLifetime = {0.6f, 1.0f};
    main.startSpeed = {2.5f, 4.0f};
    main.startSize = {0.12f, 0.25f};
    main.startColor = {engine::Color::FromBytes(255, 230, 90), engine::Color::FromBytes(210, 150, 255)};
    main.gravityModifier = 0.4f;
    // With no steady rate, the burst is the sole source of sparks.
    particle->Emission().rateOverTime = 0.0f;
    particle->Emission().bursts = {engine::ParticleBurst{0.0f, 40, 1, 0.01f}};
    particle->Shape().shape = engine::ParticleShape::Cone;
    particle->Shape().radius = 1.0f;
    particle->Shape().angle = 20.0f;

    auto* area = root.AddComponent<UpgradeAreaBehaviour>();
    area->SetEnterPoint(enterPoint->GetTransform());
    area->SetNavigationTarget(navigation->GetTransform());
    area->SetUpgradeParticle(particle);
}

void BuildNextLevelArea(engine::GameObject& root) {
    // Wider than it is deep, unlike DefaultSize, so the size is written out here and again for the
    // pad below; keep the two equal.
    AddTrigger(root, {4.0f, 3.0f});
    Shape(root, "Pad", engine::PrimitiveType::Box, {0.0f, 0.01f, 0.0f}, {4.0f, 0.02f, 3.0f}, NextLevelPad);
    // A gate over the pad.
    Shape(root, "PostLeft", engine::PrimitiveType::Box, {-1.9f, 1.25f, 0.0f}, {0.2f, 2.5f, 0.2f},
          NextLevelGate);
    Shape(root, "PostRight", engine::PrimitiveType::Box, {1.9f, 1.25f, 0.0f}, {0.2f, 2.5f, 0.2f},
          NextLevelGate);
    // A wide bar overhead would throw one dark band across the whole pad.
    Shape(root, "Lintel", engine::PrimitiveType::Box, {0.0f, 2.5f, 0.0f}, {4.0f, 0.25f, 0.25f}, NextLevelGate)
        ->SetCastShadows(false);
    // The sign over the gate, lit gold: the area shows once the next level is unlocked.
    engine::GameObject* sign = Point(root, "Sign", {0.0f, 3.25f, 0.0f});
    auto* signText = sign->AddComponent<engine::TextLabel>();
    signText->text = "NEXT";
    signText->size = 0.9f;
    signText->bold = true;
    signText->color = NextLevelSign;
    signText->outlineWidth = 0.06f;
    signText->outlineColor = NextLevelSignRim;
    engine::GameObject* enterPoint = Point(root, "EnterPoint", glm::vec3(0.0f));
    engine::GameObject* navigation = Point(root, "NavigationTarget", {0.0f, 1.5f, 0.0f});
    // Default goal 8 units along the area's own z axis, kept when the level gives no walkTarget.
    engine::GameObject* walk = Point(root, "WalkTarget", {0.0f, 0.0f, 8.0f});

    auto* area = root.AddComponent<NextLevelAreaBehaviour>();
    area->SetEnterPoint(enterPoint->GetTransform());
    area->SetNavigationTarget(navigation->GetTransform());
    area->SetWalkTarget(walk->GetTransform());
}

// Puts the area's root at the level's pose, resizes its trigger and pad, and moves its points.
void ApplyArea(engine::GameObject& root, const engine::LevelArea& data) {
    engine::Transform* transform = root.GetTransform();
    // The root's pose has to come first: the points below are set in world space, and moving the
    // root afterwards would carry them away from the level's coordinates.
    transform->SetPositionAndRotation(data.position,
                                      glm::angleAxis(glm::radians(data.rotationY), glm::vec3(0, 1, 0)));
    if (auto* trigger = root.GetComponent<engine::BoxCollider>())
        trigger->SetSize({data.size.x, AreaPrefabs::TriggerHeight, data.size.y});
    // The pad is a scaled unit box, so its scale is its size; 0.02 repeats the builders'
    // thickness. Ring, belt and gate keep the dimensions they were built with.
    if (engine::GameObject* pad = FindChild(root, "Pad"))
        pad->GetTransform()->SetLocalScale({data.size.x, 0.02f, data.size.y});
    if (engine::GameObject* enter = FindChild(root, "EnterPoint"))
        enter->GetTransform()->SetPositionAndRotation(data.enterPoint.position, data.enterPoint.Rotation());
    if (engine::GameObject* navigation = FindChild(root, "NavigationTarget"))
        navigation->GetTransform()->SetPosition(data.navigationTarget);
}

// Gives null when the path yields no prefab, and PlaceLevelAreas then leaves that area out.
engine::GameObject* Build(std::string_view path, engine::Transform* staging) {
    const engine::Prefab* prefab = engine::Resources::Load(path);
    return prefab != nullptr ? prefab->Instantiate(staging) : nullptr;
}

}  // namespace

// The Has checks let PlaceLevelAreas call this for each level: a path already taken keeps the
// builder it has, and a missing one is filled in again.
void AreaPrefabs::Register() {
    // The coin first: the exchange area's builder looks it up.
    if (!engine::Resources::Has(CoinPath))
        engine::Resources::Register(std::string(CoinPath), BuildCoin);
    if (!engine::Resources::Has(ExchangeAreaPath))
        engine::Resources::Register(std::string(ExchangeAreaPath), BuildExchangeArea);
    if (!engine::Resources::Has(UpgradeAreaPath))
        engine::Resources::Register(std::string(UpgradeAreaPath), BuildUpgradeArea);
    if (!engine::Resources::Has(NextLevelAreaPath))
        engine::Resources::Register(std::string(NextLevelAreaPath), BuildNextLevelArea);
}

// Each area goes through the same steps: instantiate under the holder, apply the layout, keep the
// component for the result. An area that could not be built stays null in the result, so callers
// have to check.
LevelAreaObjects PlaceLevelAreas(const engine::LevelAreas& areas, engine::Transform* parent,
                                 const EdibleValueTable& edibleValues) {
    AreaPrefabs::Register();
    // Built under an inactive holder so that nothing wakes before the level's layout is applied.
    engine::GameObject* staging = engine::GameObject::Create("AreaStaging", parent);
    staging->SetActive(false);
    LevelAreaObjects placed;

    if (engine::GameObject* root = Build(AreaPrefabs::ExchangeAreaPath, staging->GetTransform())) {
        ApplyArea(*root, areas.exchange);
        if (engine::GameObject* start = FindChild(*root, "CoinStartPoint"))
            start->GetTransform()->SetPosition(areas.exchange.coinStartPoint);
        if (engine::GameObject* label = FindChild(*root, "PointLabel"))
            label->GetTransform()->SetPosition(areas.exchange.pointLabel);
        if (!areas.exchange.coinSlots.empty()) {
            // Destroyed at once rather than later, because a new child of the same name follows
            // and a lookup by name would still meet the old one first.
            if (engine::GameObject* slots = FindChild(*root, "CoinSlots"))
                engine::GameObject::DestroyImmediate(slots);
            engine::GameObject* holder = Child(*root, "CoinSlots");
            for (std::size_t i = 0; i < areas.exchange.coinSlots.size(); ++i) {
                engine::GameObject* slot = Child(*holder, fmt::format("Slot_{}", i));
                // Level slots are placed one by one in world space, so their number and layout are
                // free: 7 entries give Slot_0 to Slot_6.
                slot->GetTransform()->SetPosition(areas.exchange.coinSlots[i]);
                Shape(*slot, "Mark", engine::PrimitiveType::Cylinder, glm::vec3(0.0f), {0.35f, 0.02f, 0.35f},
                      SlotColor);
                slot->AddComponent<ExchangeMoneyBehaviour>();
            }
        } else {
            engine::Log::Warning("level gives the exchange area no coin slots; it keeps its own five");
        }
        placed.exchange = root->GetComponent<ExchangeAreaBehaviour>();
        placed.exchange->SetEdibleValues(edibleValues);
    }
    if (engine::GameObject* root = Build(AreaPrefabs::UpgradeAreaPath, staging->GetTransform())) {
        ApplyArea(*root, areas.upgrade);
        placed.upgrade = root->GetComponent<UpgradeAreaBehaviour>();
    }
    if (engine::GameObject* root = Build(AreaPrefabs::NextLevelAreaPath, staging->GetTransform())) {
        ApplyArea(*root, areas.nextLevel);
        if (areas.nextLevel.walkTarget)
            if (engine::GameObject* walk = FindChild(*root, "WalkTarget"))
                walk->GetTransform()->SetPosition(*areas.nextLevel.walkTarget);
        // Hidden until the character unlocks it.
        root->SetActive(false);
        placed.nextLevel = root->GetComponent<NextLevelAreaBehaviour>();
    }

    // Leaving the inactive holder is what lets the areas wake, so it waits until all of them are
    // laid out; the next-level area sleeps on through its own inactive flag. Passing true keeps
    // the world poses set above, whatever the parent's transform is.
    for (engine::GameObject* root : {placed.exchange ? placed.exchange->GetGameObject() : nullptr,
                                     placed.upgrade ? placed.upgrade->GetGameObject() : nullptr,
                                     placed.nextLevel ? placed.nextLevel->GetGameObject() : nullptr})
        if (root != nullptr)
            root->GetTransform()->SetParent(parent, true);
    // The areas must have moved out by now, or they would be destroyed along with the holder.
    engine::GameObject::DestroyImmediate(staging);
    return placed;
}

}  // namespace Game::Scripts::Economy
