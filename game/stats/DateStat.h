#pragma once
// A date-time stat. Min, Max and Current are tick counts (100-nanosecond intervals since
// 0001-01-01 00:00:00 UTC), which is also how the value is stored; it is read and written as a
// TavloUtils::DateTime, clamped to [Min, Max].

#include <cstdint>
#include <string>
#include <typeindex>

#include "game/stats/BaseStat.h"
#include "runtime/datetime/DateTime.h"

namespace Orvane::Plugins::OrvStats::Models {

class DateStat : public BaseStat {
public:
    // Tick count of the largest date, 9999-12-31 23:59:59.9999999.
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;

    std::int64_t Min = 0;
    std::int64_t Max = MaxTicks;
    std::int64_t Current = 0;

    // No current value given: the smallest date.
    DateStat() { _current = ToDateTime(Current); }
    explicit DateStat(std::int64_t currentTicks) : Current(currentTicks) { _current = ToDateTime(Current); }

    static bool IsValidTicks(std::int64_t ticks) { return ticks >= 0 && ticks <= MaxTicks; }
    static TavloUtils::DateTime ToDateTime(std::int64_t ticks) {
        return TavloUtils::DateTimeMinValue + TavloUtils::Ticks{ticks};
    }
    static std::int64_t ToTicks(TavloUtils::DateTime date) {
        return (date - TavloUtils::DateTimeMinValue).count();
    }
    // Decodes the platform's binary date form: the two top bits carry the date's kind, the 62 low
    // bits its ticks (a local date keeps them in UTC, wrapped below zero). Returns false when even
    // that does not give a valid tick count.
    static bool FromBinary(std::int64_t binary, std::int64_t& ticks);

    std::type_index GetStatType() const override { return typeid(TavloUtils::DateTime); }
    // The general date pattern of the invariant culture: "MM/dd/yyyy HH:mm:ss".
    std::string ValueText() const override;

protected:
    const void* CurrentValue() const override { return &_current; }
    bool SetValue(const void* value, std::type_index type) override;

private:
    // Current as a date, kept in step so Get can hand out a reference-free copy.
    TavloUtils::DateTime _current;
};

}  // namespace Orvane::Plugins::OrvStats::Models
