#pragma once
// A callback that turns a big number into its display text (for example Extensions::Beautify).

#include <functional>
#include <string>

#include "runtime/numbers/ScientificFloat.h"

namespace TavloUtils {

using ScientificFloatFormatter = std::function<std::string(const ScientificFloat&)>;

}  // namespace TavloUtils
