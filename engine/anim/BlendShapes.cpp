/*
 * Stores blend-shape names and weights in two parallel vectors that share one index, so whatever
 * adds a shape must grow both. Changes made after construction raise the version counter.
 */
#include "engine/anim/BlendShapes.h"

#include "engine/log/Log.h"

namespace engine {

// The weights are sized from the member, not the parameter, which has been moved from by then;
// this relies on _names being declared before _weights.
BlendShapeWeights::BlendShapeWeights(std::vector<std::string> names)
    : _names(std::move(names)), _weights(_names.size(), 0.0f) {}

int BlendShapeWeights::AddBlendShape(std::string name) {
    _names.push_back(std::move(name));
    _weights.push_back(0.0f);
    ++_version;
    return static_cast<int>(_weights.size()) - 1;
}

const std::string& BlendShapeWeights::BlendShapeName(int index) const {
    static const std::string none;
    return index >= 0 && index < BlendShapeCount() ? _names[index] : none;
}

float BlendShapeWeights::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < BlendShapeCount() ? _weights[index] : 0.0f;
}

void BlendShapeWeights::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= BlendShapeCount()) {
        Log::Error("Blend shape index " + std::to_string(index) + " is out of range (the mesh has " +
                   std::to_string(BlendShapeCount()) + ")");
        return;
    }
    // Writing the value already stored leaves the version alone.
    if (_weights[index] == weight)
        return;
    _weights[index] = weight;
    ++_version;
}

// With duplicate names the lowest index wins.
int BlendShapeWeights::GetBlendShapeIndex(std::string_view name) const {
    for (std::size_t i = 0; i < _names.size(); ++i)
        if (_names[i] == name)
            return static_cast<int>(i);
    return -1;
}

}  // namespace engine
