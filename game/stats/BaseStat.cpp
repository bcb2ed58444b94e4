/*
 * Supplies the type check that guards typed reads, and a default write that ignores its arguments,
 * marks the stat dirty and reports a change.
 */
#include "game/stats/BaseStat.h"

namespace Orvane::Plugins::OrvStats::Models {

void BaseStat::ValidateType(std::type_index type) const {
    if (type != GetStatType())
        throw InvalidCastError("Stat of type " + StatTypeName(GetStatType()) + " was used as " +
                               StatTypeName(type));
}

bool BaseStat::SetValue(const void* value, std::type_index type) {
    (void)value;
    (void)type;
    SetIsDirty(true);
    return true;
}

}  // namespace Orvane::Plugins::OrvStats::Models
