#pragma once
// The platform's uniform random generator.

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Random {
public:
    // Integers: uniform in [min, max); returns min when max <= min.
    static int Range(int min, int max);
    // Floats: uniform in [min, max].
    static float Range(float min, float max);
    // Uniform in [0, 1].
    static float Value();
    static glm::vec3 InsideUnitSphere();
    static glm::vec3 OnUnitSphere();
    static glm::vec2 InsideUnitCircle();
    static void InitState(std::uint32_t seed);
};

}  // namespace engine
