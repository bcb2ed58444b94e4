#include "app/level/LevelJsonText.h"

#include <cmath>

namespace nomfare {
namespace {

bool IsFlat(const engine::Json& array) {
    for (const engine::Json& element : array)
        if (element.is_structured())
            return false;
    return true;
}

void Write(const engine::Json& value, int depth, std::string& out) {
    const std::string inner(static_cast<std::size_t>(depth + 1) * 2, ' ');
    const std::string outer(static_cast<std::size_t>(depth) * 2, ' ');
    if (value.is_object()) {
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ",\n";
            first = false;
            out += inner + engine::DumpJson(engine::Json(key)) + ": ";
            Write(member, depth + 1, out);
        }
        out += "\n" + outer + "}";
    } else if (value.is_array()) {
        if (value.empty()) {
            out += "[]";
        } else if (IsFlat(value)) {
            out += "[";
            for (std::size_t i = 0; i < value.size(); ++i)
                out += (i ? ", " : "") + engine::DumpJson(value[i]);
            out += "]";
        } else {
            out += "[\n";
            for (std::size_t i = 0; i < value.size(); ++i) {
                out += (i ? ",\n" : "") + inner;
                Write(value[i], depth + 1, out);
            }
            out += "\n" + outer + "]";
        }
    } else {
        out += engine::DumpJson(value);
    }
}

}  // namespace

std::string LevelJsonText(const engine::Json& value) {
    std::string out;
    Write(value, 0, out);
    out += '\n';
    return out;
}

engine::Json LevelJsonNumber(double value) {
    const double rounded = std::round(value * 1e4) / 1e4 + 0.0;  // + 0.0 turns -0 into 0
    if (rounded == std::floor(rounded) && std::abs(rounded) < 1e15)
        return engine::Json(static_cast<long long>(rounded));
    return engine::Json(rounded);
}

}  // namespace nomfare
