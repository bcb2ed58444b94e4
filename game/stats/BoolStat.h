/*
 * Stores a bool and marks itself dirty only when a write really changes it; writing true over true
 * returns false and raises nothing.
 */
#pragma once
// A true/false stat without bounds.

#include <string>
#include <typeindex>

#include "game/stats/BaseStat.h"

namespace Orvane::Plugins::OrvStats::Models {

class BoolStat : public BaseStat {
public:
    bool Current;

    explicit BoolStat(bool current) : Current(current) {}

    std::type_index GetStatType() const override { return typeid(bool); }
    std::string ValueText() const override { return Current ? "True" : "False"; }

protected:
    const void* CurrentValue() const override { return &Current; }
    bool SetValue(const void* value, std::type_index type) override {
        ValidateType(type);
        const bool next = *static_cast<const bool*>(value);
        if (next == Current)
            return false;
        // Stored before SetIsDirty, which raises Changed, so listeners already read the new value.
        Current = next;
        SetIsDirty(true);
        return true;
    }
};

}  // namespace Orvane::Plugins::OrvStats::Models
