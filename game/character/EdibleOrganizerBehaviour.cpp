/*
 * Arranges a pile of food by measuring the first item's bounds, deriving a spacing from them and
 * moving the items to positions laid out from the origin. An empty pile is refused with a logged
 * error and false. The vertical, horizontal and triangular layouts only move what they are given,
 * while the circular one may also append clones to the caller's list and destroy the surplus. The
 * circular and triangular layouts can fail partway, leaving the items placed so far in their new
 * positions.
 */
#include "game/character/EdibleOrganizerBehaviour.h"

#include <cfenv>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/content/LevelFile.h"
#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "game/character/EdibleBehaviour.h"

namespace Game::Scripts::Character {

namespace {

constexpr float TwoPi = 6.2831855f;

std::string Vec(const glm::vec3& v) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

// The first item stands for the whole pile, so mixed sizes are spaced by whichever comes first.
// The list must not be empty; callers check that beforehand. Without a collider the result is a
// zero-size box at the item's position.
engine::Bounds FirstBounds(const std::vector<EdibleBehaviour*>& edibles) {
    engine::Collider* collider = edibles.front()->GetCollider();
    return collider ? collider->GetBounds()
                    : engine::Bounds(edibles.front()->GetTransform()->Position(), glm::vec3(0));
}

// The result is false in every case, so a layout can log and fail in a single return statement.
bool TooShort(const char* layout, std::size_t needed, std::size_t count) {
    engine::Log::Error(
        fmt::format("{} layout needs at least {} edibles, the pile has {}", layout, needed, count));
    return false;
}

void SetPosition(EdibleBehaviour* edible, const glm::vec3& position) {
    edible->GetTransform()->SetPosition(position);
}
glm::vec3 Position(const EdibleBehaviour* edible) {
    return edible->GetTransform()->Position();
}

// Rounds halves to the even neighbour, whatever the current rounding mode.
float RoundHalfEven(float value) {
    const int mode = std::fegetround();
    // nearbyint follows the thread's current rounding mode, so the mode is switched for this one
    // call and then restored. 2.5 becomes 2 and 3.5 becomes 4.
    std::fesetround(FE_TONEAREST);
    const float rounded = std::nearbyint(value);
    std::fesetround(mode);
    return rounded;
}

glm::vec3 RotateAboutUp(const glm::vec3& point, float degrees) {
    return engine::Transform::FromEuler(glm::vec3(0, degrees, 0)) * point;
}

}  // namespace

bool EdibleOrganizerBehaviour::ResetStackPositions(const std::vector<EdibleBehaviour*>& edibles) {
    for (EdibleBehaviour* edible : edibles)
        SetPosition(edible, glm::vec3(0));
    return true;
}

bool EdibleOrganizerBehaviour::OrganizeStackVertically(const std::vector<EdibleBehaviour*>& edibles) {
    if (edibles.empty())
        return TooShort("Vertical", 1, 0);
    // Read before the reset moves the first item, so the step depends on where that item stands
    // when the layout begins.
    const float h = FirstBounds(edibles).Max().y;
    ResetStackPositions(edibles);
    // Each item is set from the one below it, starting from the first at the origin: with h = 1
    // the heights are 0, 1.2 and 2.4.
    for (std::size_t i = 0; i + 1 < edibles.size(); ++i)
        SetPosition(edibles[i + 1], Position(edibles[i]) + glm::vec3(0, h + 0.2f, 0));
    return true;
}

bool EdibleOrganizerBehaviour::OrganizeStackHorizontally(const std::vector<EdibleBehaviour*>& edibles,
                                                         int rowCount, float xOffset, float zOffSet) {
    if (edibles.empty())
        return TooShort("Horizontal", 1, 0);
    // This also protects the division by rowCount further down.
    if (rowCount <= 0) {
        engine::Log::Error(fmt::format("Horizontal layout needs at least one row, got {}", rowCount));
        return false;
    }
    // Each row takes at least one item; with fewer items than rows the rest would continue a row
    // from before the first item.
    if (edibles.size() < static_cast<std::size_t>(rowCount))
        return TooShort("Horizontal", static_cast<std::size_t>(rowCount), edibles.size());
    ResetStackPositions(edibles);
    const engine::Bounds bounds = FirstBounds(edibles);
    const float xStep = 2.0f * bounds.Max().y + 0.2f + xOffset;
    const float zStep = 2.0f * (bounds.Max().z + zOffSet);
    float x = Position(edibles[0]).x;
    float z = Position(edibles[0]).z;
    const int count = static_cast<int>(edibles.size());
    // Integer division leaves a remainder for the last loop: 10 items in 3 rows give 3 per row,
    // and item 9 is left over.
    const int perRow = count / rowCount;
    int n = 0;
    for (int r = 0; r < rowCount; ++r) {
        for (int j = 1; j <= perRow; ++j) {
            x = j == 1 ? 0.0f : x + xStep;
            SetPosition(edibles[n], glm::vec3(x, 0, z));
            // The trace names the j-th item; with a single row that index runs one past the end.
            const EdibleBehaviour* traced = edibles[j < count ? j : n];
            engine::Log::Info("curentEdibleIndex" + std::to_string(n) + "X " +
                              fmt::format("{}", Position(traced).x));
            ++n;
        }
        // z stays on the last row after the loop, because the leftover items extend that row.
        if (r < rowCount - 1)
            z += zStep;
    }
    // Reading item i - 1 needs n to be at least 1, which the size check above guarantees by giving
    // every row an item.
    for (int i = n; i < count; ++i)
        SetPosition(edibles[i], glm::vec3(Position(edibles[i - 1]).x + xStep, 0, z));
    return true;
}

bool EdibleOrganizerBehaviour::OrganizeStackCircular(std::vector<EdibleBehaviour*>& edibles,
                                                     int circularRowCount, float radiusMultiplier,
                                                     float distanceToCenter, float radiusOffset) {
    if (edibles.empty())
        return TooShort("Circular", 1, 0);
    EdibleBehaviour* first = edibles[0];
    const float w = FirstBounds(edibles).Size().x;
    // The multiplier enters again when the radius grows at the end of a ring: with w = 1, a
    // multiplier of 2 and no offset, ringStep is 2 but successive rings lie 4 apart.
    const float ringStep = w * radiusMultiplier + radiusOffset;
    float r = w * radiusMultiplier * distanceToCenter + radiusOffset;
    std::size_t n = 0;
    for (int ring = 0; ring < circularRowCount; ++ring) {
        // With w = 1, both multiplier and distance 1 and no offset, the first ring has radius 1
        // and 6.28 places, the second radius 2 and 12.57. A zero ringStep gives an empty ring
        // instead of a division by zero.
        const float places = ringStep != 0.0f ? r * TwoPi * radiusMultiplier / ringStep : 0.0f;
        // A ring may not ask for more items than a level's pile can hold (nor overflow the count).
        if (std::isfinite(places) &&
            static_cast<double>(n) + places > static_cast<double>(engine::LevelFile::MaxItemsPerPile)) {
            engine::Log::Error(fmt::format("Circular layout would place more than {} edibles",
                                           engine::LevelFile::MaxItemsPerPile));
            return false;
        }
        // The fraction is dropped, so 6.28 places hold 6 items. Converting a non-finite float to
        // int is undefined, hence the second check.
        const int k = std::isfinite(places) ? static_cast<int>(places) : 0;
        // A full ring of k clones is added even if only a few are lacking. In the example above,
        // 10 items leave 4 after the first ring; the second needs 12, so 12 clones make 22 and 4
        // remain at the end.
        if (k >= 1 && edibles.size() - n <= static_cast<std::size_t>(k)) {
            const engine::Prefab* prefab = engine::Resources::Load(first->PrefabPath());
            if (!prefab) {
                engine::Log::Error("Circular layout cannot clone \"" + first->GetGameObject()->Name() +
                                   "\": it was not built from a prefab");
                return false;
            }
            engine::Transform* source = first->GetTransform();
            for (int c = 0; c < k; ++c) {
                engine::GameObject* clone =
                    prefab->Instantiate(source->Position(), source->Rotation(), source->Parent());
                // Instantiate is given position, rotation and parent but no scale, so the scale is
                // copied separately.
                clone->GetTransform()->SetLocalScale(source->LocalScale());
                if (auto* edible = clone->GetComponent<EdibleBehaviour>())
                    edibles.push_back(edible);
            }
        }
        for (int i = 0; i < k; ++i) {
            // The pile can still fall short here if a clone had no EdibleBehaviour and was
            // therefore not appended.
            if (n + static_cast<std::size_t>(i) >= edibles.size())
                return TooShort("Circular", n + static_cast<std::size_t>(k), edibles.size());
            // The angle runs from the z axis, so item 0 sits at (0, 0, r); with k = 6 the next is
            // 60 degrees on. The double factor comes first, so i / k is not an integer division.
            const float angle = static_cast<float>(2.0 * std::numbers::pi * i / k);
            SetPosition(edibles[n + static_cast<std::size_t>(i)],
                        glm::vec3(r * std::sin(angle), 0, r * std::cos(angle)));
            ++organisedEdibleCount;
        }
        // A negative k places nothing and must not move n back over items already placed.
        n += static_cast<std::size_t>(std::max(k, 0));
        r += ringStep * radiusMultiplier;
    }
    // Items beyond the last ring are removed from the level, not left lying in the pile; with no
    // rings at all, that means all of them.
    for (std::size_t i = n; i < edibles.size(); ++i)
        engine::GameObject::DestroyImmediate(edibles[i]->GetGameObject());
    return true;
}

bool EdibleOrganizerBehaviour::OrganizeStackTriangular(std::vector<EdibleBehaviour*>& edibles,
                                                       int triangularCount, float radiusMultiplier,
                                                       float distanceToCenter, float radiusOffset) {
    (void)radiusMultiplier;
    (void)radiusOffset;
    if (edibles.empty())
        return TooShort("Triangular", 1, 0);
    ResetStackPositions(edibles);
    const glm::vec3 spacing = FirstBounds(edibles).extents + glm::vec3(3.5f);
    engine::Log::Info("OffSetUpper" + Vec(spacing));
    const float d = distanceToCenter == 0.0f ? 1.0f : distanceToCenter;
    // The corners lie d + 1 from the centre, 120 degrees apart. A distance of 0 counts as 1, which
    // puts the first corner at (0, 0, -2).
    glm::vec3 a(0, 0, -(d + 1.0f));
    glm::vec3 b = RotateAboutUp(a, 120.0f);
    glm::vec3 c = RotateAboutUp(b, 120.0f);
    engine::Log::Info("PointA " + Vec(a) + "PointB " + Vec(b) + "PointC " + Vec(c));
    std::size_t n = 0;
    for (int t = 0; t < triangularCount; ++t) {
        const glm::vec3 corners[3][2] = {{a, b}, {b, c}, {c, a}};
        for (const auto& edge : corners) {
            const glm::vec3 start = edge[0];
            const glm::vec3 v = edge[1] - start;
            const glm::vec3 u = glm::length(v) > 0 ? glm::normalize(v) : glm::vec3(0);
            engine::Log::Info("Direction" + Vec(u));
            // The product is per component, so the step length varies with the edge's direction
            // when the bounds are not equally wide along x and z.
            const glm::vec3 step = spacing * u;
            const float stepLength = glm::length(step);
            // An edge of length 10 with a step of 4 gives 2.5, rounded to 2 items at 4 and 8 from
            // the start. Coinciding corners give a zero direction and step, and so no items.
            const int m = stepLength > 0 ? static_cast<int>(RoundHalfEven(glm::length(v) / stepLength)) : 0;
            engine::Log::Info("SpawnCount" + std::to_string(m));
            // Counting from 1 keeps this edge from putting an item on its own start corner.
            for (int j = 1; j <= m; ++j) {
                if (n >= edibles.size())
                    return TooShort("Triangular", n + 1, edibles.size());
                SetPosition(edibles[n], start + step * static_cast<float>(j));
                ++n;
            }
        }
        // Measured again after the first item may have moved, and used as the scale of the next
        // triangle; a factor of 0 collapses the corners, so later triangles place nothing.
        const float z = FirstBounds(edibles).Max().z;
        a = a * z;
        b = RotateAboutUp(a, 120.0f);
        c = RotateAboutUp(b, 120.0f);
        engine::Log::Info("PointA " + Vec(a) + "PointB " + Vec(b) + "PointC " + Vec(c));
    }
    // Items the triangles did not need stay at the origin, where the reset put them, and the
    // layout still counts as successful.
    return true;
}

}  // namespace Game::Scripts::Character
