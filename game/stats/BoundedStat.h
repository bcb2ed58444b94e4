#pragma once
// Numeric stats with bounds: every write is clamped to [Min, Max]; a value given at construction (or
// loaded from storage) is taken as it is.

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <typeindex>

#include "game/stats/BaseStat.h"

namespace Orvane::Plugins::OrvStats::Models {

template <typename T>
class BoundedStat : public BaseStat {
public:
    using ValueType = T;

    T Min;
    T Max;
    T Current;

    // Starts at the minimum.
    BoundedStat(T min, T max) : Min(min), Max(max), Current(min) {}
    // Starts at `current`, not clamped.
    BoundedStat(T min, T max, T current) : Min(min), Max(max), Current(current) {}

    std::type_index GetStatType() const override { return typeid(T); }
    std::string ValueText() const override {
        std::ostringstream text;
        text << Current;
        return text.str();
    }

protected:
    const void* CurrentValue() const override { return &Current; }
    bool SetValue(const void* value, std::type_index type) override {
        ValidateType(type);
        const T clamped = std::clamp(*static_cast<const T*>(value), Min, Max);
        if (clamped == Current)
            return false;
        Current = clamped;
        SetIsDirty(true);
        return true;
    }
};

// A 32-bit signed integer stat.
class IntStat : public BoundedStat<std::int32_t> {
public:
    using BoundedStat::BoundedStat;
};

// A single-precision float stat.
class FloatStat : public BoundedStat<float> {
public:
    using BoundedStat::BoundedStat;
};

// A 64-bit signed integer stat.
class LongStat : public BoundedStat<std::int64_t> {
public:
    using BoundedStat::BoundedStat;
};

}  // namespace Orvane::Plugins::OrvStats::Models
