#include "engine/render/TrailRenderer.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderScene.h"

namespace engine {

void TrailRenderer::LateUpdate() {
    _now = Time::TimeSinceStart();
    std::erase_if(_points, [this](const Point& p) { return _now - p.born > time; });
    if (!emitting)
        return;
    const glm::vec3 here = GetTransform()->Position();
    // The newest point rides with the object until it has moved far enough to leave one behind.
    if (!_points.empty()) {
        const glm::vec3 anchor =
            _points.size() >= 2 ? _points[_points.size() - 2].position : _points.back().position;
        if (glm::distance(anchor, here) < minVertexDistance) {
            _points.back() = {here, _now};
            return;
        }
    }
    _points.push_back({here, _now});
}

void TrailRenderer::OnEnable() {
    RenderScene::AddTo(RenderScene::Of(GetWorld()).Trails(), this);
}

void TrailRenderer::OnDisable() {
    RenderScene::RemoveFrom(RenderScene::Of(GetWorld()).Trails(), this);
}

}  // namespace engine
