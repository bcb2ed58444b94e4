#pragma once
// A ribbon left behind a moving object: points are dropped as the object moves (at least
// minVertexDistance apart) and fade out after `time` seconds; the ribbon's width and colour run
// from the start values at the object to the end values at the tail.

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Texture.h"

namespace engine {

class TrailRenderer : public Component {
public:
    struct Point {
        glm::vec3 position{0};
        double born = 0;  // game time when dropped
    };

    float time = 1.0f;
    float startWidth = 0.3f;
    float endWidth = 0.0f;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0.0f);
    float minVertexDistance = 0.1f;
    bool emitting = true;
    std::shared_ptr<Texture2D> texture;

    void Clear() { _points.clear(); }
    // Oldest first; the last point follows the object.
    const std::vector<Point>& Points() const { return _points; }
    int PositionCount() const { return static_cast<int>(_points.size()); }
    // Seconds since the point was dropped, as of the last update.
    float Age(const Point& point) const { return static_cast<float>(_now - point.born); }

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Point> _points;
    double _now = 0;
};

}  // namespace engine
