#pragma once
// Blend-shape (morph target) weights of a mesh, by index, in percent. The face code drives them
// through BlendShapeTarget; a skinned mesh renderer implements it (usually by holding a
// BlendShapeWeights) and reads the weights when it deforms the mesh. Weights are stored as given,
// not clamped: callers may push a shape past 100.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/log/Log.h"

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

// Lets face code drive a renderer's blend shapes through BlendShapeTarget. `Renderer` is a scene
// component offering BlendShapeCount, GetBlendShapeWeight, SetBlendShapeWeight and GetMesh(),
// whose mesh finds shapes by name with GetBlendShapeIndex. The renderer keeps its own rules for
// the range of the weights. Reads as an empty target once the renderer is destroyed.
template <typename Renderer>
class RendererBlendShapes : public BlendShapeTarget {
public:
    explicit RendererBlendShapes(Renderer* renderer = nullptr) : _renderer(renderer) {}

    Renderer* GetRenderer() const { return _renderer.Get(); }
    void SetRenderer(Renderer* renderer) { _renderer = renderer; }

    int BlendShapeCount() const override {
        const Renderer* renderer = _renderer.Get();
        return renderer ? renderer->BlendShapeCount() : 0;
    }
    float GetBlendShapeWeight(int index) const override {
        const Renderer* renderer = _renderer.Get();
        return renderer ? renderer->GetBlendShapeWeight(index) : 0.0f;
    }
    void SetBlendShapeWeight(int index, float weight) override {
        Renderer* renderer = _renderer.Get();
        if (!renderer || index < 0 || index >= renderer->BlendShapeCount()) {
            Log::Error("Blend shape index " + std::to_string(index) + " is out of range (the mesh has " +
                       std::to_string(BlendShapeCount()) + ")");
            return;
        }
        renderer->SetBlendShapeWeight(index, weight);
    }
    int GetBlendShapeIndex(std::string_view name) const override {
        const Renderer* renderer = _renderer.Get();
        if (!renderer || !renderer->GetMesh())
            return -1;
        return renderer->GetMesh()->GetBlendShapeIndex(std::string(name));
    }

private:
    Ref<Renderer> _renderer;
};

}  // namespace engine
