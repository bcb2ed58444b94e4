#pragma once
// Draws a mesh with a material at its object's transform. Renderers that share a mesh and a
// texture are drawn together in one instanced call, whatever their colours.

#include <cstddef>
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
        : _mesh(std::move(mesh)), _sharedMaterial(std::move(material)) {}

    const std::shared_ptr<const Mesh>& GetMesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }

    // The material as assigned, possibly shared with other renderers.
    const std::shared_ptr<Material>& SharedMaterial() const { return _sharedMaterial; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own material: a copy of the shared one made on first use, so changing it
    // changes only this renderer.
    Material& GetMaterial();
    // What is drawn: the own copy when there is one, else the shared material (may be null).
    const Material* DrawnMaterial() const { return _material ? _material.get() : _sharedMaterial.get(); }

    // Whether the object throws a soft blob shadow on the ground.
    bool CastShadows() const { return _castShadows; }
    void SetCastShadows(bool cast) { _castShadows = cast; }

    // The mesh's box in world space.
    Bounds WorldBounds() const;

    // The mesh to draw this frame (a skinned renderer gives its deformed copy).
    virtual const Mesh* MeshForDrawing() { return _mesh.get(); }
    // Skinned and other per-object meshes are never drawn together with others.
    virtual bool Instanced() const { return true; }

    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<const Mesh> _mesh;
    std::shared_ptr<Material> _sharedMaterial;
    std::shared_ptr<Material> _material;  // own copy once GetMaterial was called
    bool _castShadows = true;
    // Where this renderer sits in the scene's list while enabled, so a level of thousands of
    // items registers and leaves in constant time per renderer.
    static constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);
    std::size_t _sceneIndex = kNotListed;
};

}  // namespace engine
