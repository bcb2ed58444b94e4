#include "engine/core/ClassState.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// Built on first use, so registrations from any source file's static initialisation find it.
std::vector<ClassState::Reset>& Resets() {
    static std::vector<ClassState::Reset> resets;
    return resets;
}

}  // namespace

void ClassState::Register(Reset reset) {
    auto& resets = Resets();
    if (reset && std::find(resets.begin(), resets.end(), reset) == resets.end())
        resets.push_back(reset);
}

void ClassState::ResetAll() {
    // Walks a copy: a reset that registers another cannot disturb the walk.
    const std::vector<Reset> resets = Resets();
    for (Reset reset : resets)
        reset();
}

std::size_t ClassState::Count() {
    return Resets().size();
}

}  // namespace engine
