/*
 * Draws random ints, floats and vectors from one generator shared by the whole program. It is
 * seeded from random_device on first use, and InitState restarts it from a chosen seed. The vector
 * draws build on the float Range.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <random>

#include <glm/geometric.hpp>

namespace engine {
namespace {
std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}
}  // namespace

int Random::Range(int min, int max) {
    if (max <= min)
        return min;
    // Both ends of this distribution are inclusive, so max - 1 keeps max out: Range(0, 3) gives 0,
    // 1 or 2.
    std::uniform_int_distribution<int> dist(min, max - 1);
    return dist(Generator());
}

float Random::Range(float min, float max) {
    if (max < min)
        std::swap(min, max);
    if (max == min)
        return min;
    // Inclusive upper bound: draw over [min, nextafter(max)).
    std::uniform_real_distribution<float> dist(min,
                                               std::nextafter(max, std::numeric_limits<float>::infinity()));
    return std::min(dist(Generator()), max);
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

glm::vec3 Random::InsideUnitSphere() {
    // Points of the cube outside the ball are thrown away, which keeps the density even; about 52%
    // pass.
    for (;;) {
        glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f)
            return p;
    }
}

glm::vec3 Random::OnUnitSphere() {
    for (;;) {
        glm::vec3 p = InsideUnitSphere();
        float len = glm::length(p);
        // Too short a vector has no reliable direction to scale up, so it is drawn again.
        if (len > 1e-4f)
            return p / len;
    }
}

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f)
            return p;
    }
}

void Random::InitState(std::uint32_t seed) {
    Generator().seed(seed);
}

}  // namespace engine
