#pragma once
// A mesh bent by bones and blend shapes, deformed on the CPU each time it is drawn. Blend-shape
// weights are addressed by index and run from 0 to 100 (a shape's full offset at 100).

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class SkinnedMeshRenderer : public MeshRenderer {
public:
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
        : MeshRenderer(std::move(mesh), std::move(material)) {}

    // The transforms that drive the mesh, in the order of the mesh's bind poses.
    void SetBones(const std::vector<Transform*>& bones);
    std::vector<Transform*> Bones() const;

    // Out-of-range indices are ignored (reads give 0); weights are clamped to [0, 100].
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    int BlendShapeCount() const;

    // The mesh as it is now, in this renderer's local space.
    const Mesh& BakeMesh();

    const Mesh* MeshForDrawing() override { return GetMesh() ? &BakeMesh() : nullptr; }
    bool Instanced() const override { return false; }

private:
    std::vector<Ref<Transform>> _bones;
    std::vector<float> _weights;
    Mesh _deformed;
};

}  // namespace engine
