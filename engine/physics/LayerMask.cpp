/*
 * Keeps one program-wide table of 32 layer names and turns names into layer indices and bit masks.
 * The table is filled with the defaults at its first use. Both functions that change it also raise
 * a shared counter, which tells holders of a looked-up mask to look it up again.
 */
#include "engine/physics/LayerMask.h"

namespace engine {
namespace {
std::array<std::string, 32> DefaultNames() {
    std::array<std::string, 32> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[3] = "Wall";
    names[4] = "Water";
    names[5] = "UI";
    names[6] = "Player";
    names[7] = "Edible";
    names[8] = "Area";
    names[9] = "Ragdoll";
    names[10] = "Floor";
    return names;
}
}  // namespace

std::array<std::string, 32>& LayerMask::Names() {
    static std::array<std::string, 32> names = DefaultNames();
    return names;
}

// Unnamed layers hold an empty string, so without the early return an empty name would match the
// first of them (11 by default). When two layers share a name, the lowest index wins.
int LayerMask::NameToLayer(std::string_view name) {
    if (name.empty())
        return -1;
    const auto& names = Names();
    for (int i = 0; i < LayerCount; ++i)
        if (names[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= LayerCount)
        return {};
    return Names()[static_cast<std::size_t>(layer)];
}

// For example, "Wall" (3) and "Floor" (10) give 8 + 1024 = 1032.
LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t bits = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer >= 0)
            bits |= 1u << layer;
    }
    return LayerMask(bits);
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= LayerCount)
        return;
    Names()[static_cast<std::size_t>(layer)] = std::move(name);
    ++RevisionCounter();
}

void LayerMask::ResetToDefaults() {
    Names() = DefaultNames();
    ++RevisionCounter();
}

std::uint32_t& LayerMask::RevisionCounter() {
    static std::uint32_t revision = 0;
    return revision;
}

std::uint32_t LayerMask::Revision() {
    return RevisionCounter();
}

}  // namespace engine
