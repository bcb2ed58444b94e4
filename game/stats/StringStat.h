#pragma once
// A text stat; also the base of the collection stats, which keep their live object's JSON text as
// Current.

#include <string>
#include <typeindex>

#include "game/stats/BaseStat.h"

namespace Orvane::Plugins::OrvStats::Models {

class StringStat : public BaseStat {
public:
    std::string Current;

    explicit StringStat(std::string current) : Current(std::move(current)) {}

    std::type_index GetStatType() const override { return typeid(std::string); }
    std::string ValueText() const override { return Current; }

    // Takes text read from storage as the value.
    // Returns false, keeping the value, when the text cannot be read (collection stats only).
    virtual bool Reconstruct(const std::string& text) {
        Current = text;
        return true;
    }

protected:
    const void* CurrentValue() const override { return &Current; }
    bool SetValue(const void* value, std::type_index type) override {
        ValidateType(type);
        const auto& next = *static_cast<const std::string*>(value);
        if (next == Current)
            return false;
        Current = next;
        SetIsDirty(true);
        return true;
    }
};

}  // namespace Orvane::Plugins::OrvStats::Models
