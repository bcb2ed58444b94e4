#pragma once
// Short coin amounts for the screens: up to 9999 the grouped number ("9.999"), above it one
// truncated decimal with a K, M, B (or, for 64-bit amounts, T) suffix ("12.3K", "2.1B").

#include <cstdint>
#include <string>

namespace Game::Scripts::UI {

class KiloFormatter {
public:
    static std::string KiloFormat(std::int32_t num);
    static std::string KiloFormat(std::int64_t num);
};

}  // namespace Game::Scripts::UI
