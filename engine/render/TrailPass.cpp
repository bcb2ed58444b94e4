// Trails: a camera-facing ribbon through each trail's points, narrowing and fading with age,
// one call per texture.

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

void TrailPass::Draw(PassContext& context, World& world, const CameraView& view, ColoredGeometry& geometry) {
    // Must come before the clearing below: a group still holding vertices was used by the previous
    // draw and is kept, while one left empty is dropped. Cleared first, they would all look
    // unused.
    std::erase_if(_groups, [](const auto& group) { return group.second.vertices.empty(); });
    for (auto& [texture, buffers] : _groups)
        buffers.Clear();
    bool any = false;
    for (TrailRenderer* trail : RenderScene::Of(world).Trails()) {
        // A ribbon needs two points, and the division by size() - 1 for u below relies on it too.
        if (!trail->IsActiveAndEnabled() || trail->Points().size() < 2)
            continue;
        any = true;
        auto& [vertices, indices] = _groups[trail->texture ? trail->texture.get() : context.cache.White()];
        const auto& points = trail->Points();
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const glm::vec3 p = points[i].position;
            // Neighbours are clamped at both ends, so the first and last points take their
            // direction from their single adjoining segment.
            const glm::vec3 next = points[std::min(i + 1, points.size() - 1)].position;
            const glm::vec3 prev = points[i > 0 ? i - 1 : 0].position;
            glm::vec3 tangent = next - prev;
            if (glm::length(tangent) < 1e-6f)
                tangent = glm::vec3(0, 0, 1);
            // Perpendicular to both the trail and the line to the eye, which turns the ribbon's
            // flat side to the camera. When the two are parallel the cross product vanishes and
            // the X axis stands in, since normalizing zero would give NaN.
            glm::vec3 side = glm::cross(glm::normalize(tangent), view.eye - p);
            side = glm::length(side) > 1e-6f ? glm::normalize(side) : glm::vec3(1, 0, 0);
            const float age =
                trail->time > 0 ? std::clamp(trail->Age(points[i]) / trail->time, 0.0f, 1.0f) : 0.0f;
            const float width = trail->startWidth + (trail->endWidth - trail->startWidth) * age;
            const glm::vec4 color = Rgba(Color::Lerp(trail->startColor, trail->endColor, age));
            // Runs from 0 at the oldest point to 1 at the newest, by point count and not by
            // distance.
            const float u = static_cast<float>(i) / static_cast<float>(points.size() - 1);
            vertices.push_back({p + side * width * 0.5f, color, {u, 0}});
            vertices.push_back({p - side * width * 0.5f, color, {u, 1}});
            if (i + 1 < points.size()) {
                // Point i owns vertices 2i and 2i + 1. With base 0 and i = 1, a is 2 and the quad
                // to the next point is 2, 3, 4 and 3, 5, 4.
                const auto a = base + static_cast<std::uint32_t>(i * 2);
                indices.insert(indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
            }
        }
    }
    if (!any)
        return;
    geometry.Begin(view);
    for (auto& [texture, buffers] : _groups)
        if (!buffers.vertices.empty())
            geometry.Draw(context, buffers, context.cache.Texture(texture));
    geometry.End();
}

}  // namespace engine
