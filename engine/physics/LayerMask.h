#pragma once
// The 32 object layers by name, and masks of layers for ray casts and collision filtering.
// Layer names are class-level (they are project settings); ResetToDefaults restores them.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    std::uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(std::uint32_t bits) : value(bits) {}
    constexpr operator std::uint32_t() const { return value; }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }

    static constexpr int LayerCount = 32;
    static constexpr std::uint32_t Everything = 0xFFFFFFFFu;
    // Layer 2, "Ignore Raycast", is left out of ray casts unless a mask names it.
    static constexpr std::uint32_t DefaultRaycastLayers = ~(1u << 2);

    // The layer index of a name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // The name of a layer, empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    static void SetLayerName(int layer, std::string name);
    static void ResetToDefaults();
    // Changes whenever a layer's name may have changed, so a mask looked up by name can be kept
    // until then.
    static std::uint32_t Revision();

private:
    static std::array<std::string, 32>& Names();
    static std::uint32_t& RevisionCounter();
};

}  // namespace engine
