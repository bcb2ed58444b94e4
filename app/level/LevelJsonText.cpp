#include "app/level/LevelJsonText.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace nomfare {
namespace {

bool IsFlat(const engine::Json& array) {
    for (const engine::Json& element : array)
        if (element.is_structured())
            return false;
    return true;
}

std::string Indent(std::size_t depth) {
    return std::string(depth * 2, ' ');
}

// A container written one member or element a line, and where its writing has got to.
struct OpenContainer {
    const engine::Json* container;
    engine::Json::const_iterator next;
    std::size_t depth;
};

// Writes `value` if it fits on the current line (a plain value, an empty container or a flat
// array); otherwise writes its opening bracket and opens it on `open`.
void Begin(const engine::Json& value, std::size_t depth, std::string& out, std::vector<OpenContainer>& open) {
    if (value.is_structured() && value.empty()) {
        out += value.is_object() ? "{}" : "[]";
    } else if (value.is_array() && IsFlat(value)) {
        out += "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + engine::DumpJson(value[i]);
        out += "]";
    } else if (value.is_structured()) {
        out += value.is_object() ? "{\n" : "[\n";
        open.push_back(OpenContainer{&value, value.cbegin(), depth});
    } else {
        out += engine::DumpJson(value);
    }
}

// Walks the value with a list of the containers it is inside rather than by recursion, so no
// value is too deep to write.
void Write(const engine::Json& value, std::string& out) {
    std::vector<OpenContainer> open;
    Begin(value, 0, out, open);
    while (!open.empty()) {
        OpenContainer& top = open.back();
        if (top.next == top.container->cend()) {
            out += "\n" + Indent(top.depth) + (top.container->is_object() ? "}" : "]");
            open.pop_back();
            continue;
        }
        if (top.next != top.container->cbegin())
            out += ",\n";
        out += Indent(top.depth + 1);
        if (top.container->is_object())
            out += engine::DumpJson(engine::Json(top.next.key())) + ": ";
        const engine::Json& child = *top.next;
        ++top.next;
        const std::size_t depth = top.depth + 1;
        Begin(child, depth, out, open);  // may move `top`
    }
}

}  // namespace

std::string LevelJsonText(const engine::Json& value) {
    std::string out;
    Write(value, out);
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
