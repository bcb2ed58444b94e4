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
    // The newest point rides with the object until it is far enough from the point before it;
    // a lone point stays where it was dropped and a new one starts riding as soon as the object moves.
    if (_points.size() >= 2 &&
        glm::distance(_points[_points.size() - 2].position, here) < minVertexDistance) {
        _points.back() = {here, _now};
        return;
    }
    if (_points.size() == 1 && glm::distance(_points.back().position, here) < 1e-6f) {
        _points.back().born = _now;
        return;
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
