#include "app/level/PileLayout.h"

#include <memory>
#include <string>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "game/character/CharacterPrefabs.h"
#include "game/character/EdibleBehaviour.h"
#include "game/character/EdibleStackBehaviour.h"

namespace nomfare {
namespace {

using Game::Scripts::Character::CharacterPrefabs;
using Game::Scripts::Character::EdibleBehaviour;
using Game::Scripts::Character::EdibleStackBehaviour;
using Game::Scripts::Character::EdibleType;
using Kind = engine::LevelPileLayout::Kind;

// One run of the organiser on a fresh pile of `count` items.
struct Trial {
    bool ok = false;
    bool tooShort = false;             // the organiser ran out of items
    std::string error;                 // the organiser's first error line
    std::vector<glm::vec3> positions;  // of the items still there afterwards, in order
};

class PileTrials {
public:
    PileTrials(const engine::Prefab& edible, float spacing, const engine::LevelPileLayout& layout)
        : _edible(edible), _spacing(spacing), _layout(layout) {}

    // A full run builds every item from the prefab. A probe, which only asks whether the layout
    // completes, builds the first item so (the layouts measure it and clone it) and the others as
    // bare items, which the layouts only move; it keeps the organiser's trace lines off the
    // terminal, as the searches probe many times.
    Trial Run(int count, bool probe) const {
        auto capture = std::make_shared<engine::CaptureSink>();
        engine::Log::AddSink(capture);
        const bool terminal = engine::Log::TerminalEnabled();
        if (probe)
            engine::Log::SetTerminalEnabled(false);

        // The items stand in a row along x with the first at the pile's root, which sits at the
        // origin: the column measures the first item where it stands.
        engine::GameObject* root = engine::GameObject::Create("PileLayout");
        const auto path = std::make_shared<const std::string>(_edible.Path());
        for (int i = 0; i < count; ++i) {
            const glm::vec3 at(static_cast<float>(i) * _spacing, 0, 0);
            if (i == 0 || !probe) {
                _edible.Instantiate(at, glm::quat(1, 0, 0, 0), root->GetTransform());
                continue;
            }
            engine::GameObject* item = engine::GameObject::Create("Item", root->GetTransform());
            item->GetTransform()->SetLocalPosition(at);
            item->AddComponent<EdibleBehaviour>()->SetPrefabPath(path);
        }
        auto* stack = root->AddComponent<EdibleStackBehaviour>();
        stack->CollectEdibles();
        Trial trial;
        trial.ok = Organize(*stack);
        stack->CollectEdibles();
        for (EdibleBehaviour* item : stack->Edibles())
            trial.positions.push_back(item->GetTransform()->Position());
        engine::GameObject::DestroyImmediate(root);

        engine::Log::SetTerminalEnabled(terminal);
        engine::Log::RemoveSink(capture);
        if (!trial.ok) {
            for (const engine::LogEntry& entry : capture->Entries()) {
                if (entry.type != engine::LogType::Error)
                    continue;
                if (trial.error.empty())
                    trial.error = entry.message;
                if (entry.message.find("needs at least") != std::string::npos)
                    trial.tooShort = true;
            }
            if (trial.error.empty())
                trial.error = "the layout failed";
        }
        return trial;
    }

    // The fewest items in [lo, hi] the layout completes with; it must complete with hi. A layout
    // that completes with n items completes with any more, so a bisection finds it.
    int Fewest(int lo, int hi) const {
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (Run(mid, true).ok)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

private:
    bool Organize(EdibleStackBehaviour& stack) const {
        const engine::LevelPileLayout& l = _layout;
        switch (l.kind) {
            case Kind::Vertical:
                return stack.OrganizeStackVertically();
            case Kind::Horizontal:
                return stack.OrganizeStackHorizontally(l.rowCount, l.xOffset, l.zOffset);
            case Kind::Circular:
                return stack.OrganizeStackCircular(l.circularRowCount, l.radiusMultiplier, l.distanceToCenter,
                                                   l.radiusOffset);
            case Kind::Triangular:
                return stack.OrganizeStackTriangular(l.triangularCount, l.radiusMultiplier,
                                                     l.distanceToCenter, l.radiusOffset);
            case Kind::None:
                break;
        }
        return false;
    }

    const engine::Prefab& _edible;
    float _spacing;
    engine::LevelPileLayout _layout;
};

PileLayoutResult Failed(const engine::LevelPile& pile, std::string error) {
    PileLayoutResult result;
    result.available = pile.count;
    result.error = std::move(error);
    return result;
}

}  // namespace

std::optional<EdibleType> EdibleFromName(std::string_view name) {
    for (int i = 0; i < Game::Scripts::Character::EdibleTypeCount; ++i) {
        const auto type = static_cast<EdibleType>(i);
        if (Game::Scripts::Character::EdibleTypeName(type) == name)
            return type;
    }
    return std::nullopt;
}

PileLayoutResult RunPileLayout(const engine::LevelPile& pile, const engine::LevelPileLayout& layout) {
    const std::string where =
        fmt::format("pile '{}': {} layout", pile.name, engine::LevelPileLayout::KindName(layout.kind));
    if (layout.kind == Kind::None)
        return Failed(pile, fmt::format("pile '{}' has no layout to run", pile.name));
    const auto type = EdibleFromName(pile.edible);
    const engine::Prefab* edible =
        type ? engine::Resources::Load(CharacterPrefabs::EdiblePath(*type)) : nullptr;
    if (!edible)
        return Failed(pile, fmt::format("pile '{}': unknown food '{}'", pile.name, pile.edible));
    const int max = engine::LevelFile::MaxItemsPerPile;
    if (pile.count < 1 || pile.count > max)
        return Failed(
            pile, fmt::format("{}: the pile has {} items (1 to {} can be laid out)", where, pile.count, max));

    const PileTrials trials(*edible, CharacterPrefabs::RecipeOf(*type).radius * 2.4f, layout);
    Trial trial = trials.Run(pile.count, false);
    if (!trial.ok) {
        if (!trial.tooShort)
            return Failed(pile, fmt::format("{}: {}", where, trial.error));
        PileLayoutResult result = Failed(pile, {});
        result.tooShort = true;
        result.needed = pile.count < max && trials.Run(max, true).ok ? trials.Fewest(pile.count + 1, max) : 0;
        result.error =
            result.needed > 0
                ? fmt::format("{} needs {} items, the pile has {}", where, result.needed, pile.count)
                : fmt::format("{} needs more than {} items, the pile has {}", where, max, pile.count);
        return result;
    }
    if (layout.kind == Kind::Triangular) {
        // The triangles leave the items their edges do not hold at the origin, piled on each other;
        // only those the edges hold belong to the pile. The first item is always placed first and
        // no edge passes through the origin, so a first item still there means none was placed.
        const int used = trials.Fewest(1, pile.count);
        trial.positions.resize(static_cast<std::size_t>(used));
        if (trial.positions.front() == glm::vec3(0))
            trial.positions.clear();
    }
    if (trial.positions.empty())
        return Failed(pile, fmt::format("{} places no items with these parameters", where));
    PileLayoutResult result;
    result.available = pile.count;
    result.positions = std::move(trial.positions);
    return result;
}

}  // namespace nomfare
