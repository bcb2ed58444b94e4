#pragma once
// The text layout of the level files: two-space indents, one member or element a line, and arrays
// of plain values (points, sizes, colours) kept on one line, so a file the level tool rewrites
// differs from the one it read only where its values changed.

#include <string>

#include "engine/json/Json.h"

namespace nomfare {

// `value` in the level files' layout, with a final newline.
std::string LevelJsonText(const engine::Json& value);

// A number as the files write it: a whole number without a fraction, else rounded to four
// decimals (a tenth of a millimetre is finer than any layout needs).
engine::Json LevelJsonNumber(double value);

}  // namespace nomfare
