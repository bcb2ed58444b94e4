#pragma once
// What a camera shows: its pose and lens. Virtual cameras produce one each frame; the brain blends
// two of them and writes the result to the real camera.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct LensSettings {
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 5000.0f;
    float dutch = 0.0f;  // roll about the view axis, degrees
};

struct CameraState {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    LensSettings lens{};

    // `weight` 0 gives a, 1 gives b.
    static CameraState Lerp(const CameraState& a, const CameraState& b, float weight);
};

}  // namespace engine
