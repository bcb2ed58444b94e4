#pragma once
// Blend-shape (morph target) weights of a mesh, by index, in percent. The face code drives them
// through BlendShapeTarget; a skinned mesh renderer implements it (usually by holding a
// BlendShapeWeights) and reads the weights when it deforms the mesh. Weights are stored as given,
// not clamped: callers may push a shape past 100.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BlendShapeTarget {
public:
    virtual ~BlendShapeTarget() = default;
    virtual int BlendShapeCount() const = 0;
    // 0 for an index out of range.
    virtual float GetBlendShapeWeight(int index) const = 0;
    // An index out of range is logged and ignored.
    virtual void SetBlendShapeWeight(int index, float weight) = 0;
    // The index of the named shape, or -1.
    virtual int GetBlendShapeIndex(std::string_view name) const = 0;
};

// The weights themselves, with the shapes' names and a version that changes on every write so a
// renderer can skip re-deforming an unchanged mesh.
class BlendShapeWeights : public BlendShapeTarget {
public:
    BlendShapeWeights() = default;
    explicit BlendShapeWeights(std::vector<std::string> names);

    // Appends a shape at weight 0 and returns its index.
    int AddBlendShape(std::string name);
    const std::string& BlendShapeName(int index) const;

    int BlendShapeCount() const override { return static_cast<int>(_weights.size()); }
    float GetBlendShapeWeight(int index) const override;
    void SetBlendShapeWeight(int index, float weight) override;
    int GetBlendShapeIndex(std::string_view name) const override;

    const std::vector<float>& Weights() const { return _weights; }
    std::uint64_t Version() const { return _version; }

private:
    std::vector<std::string> _names;
    std::vector<float> _weights;
    std::uint64_t _version = 0;
};

}  // namespace engine
