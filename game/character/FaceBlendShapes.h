#pragma once
// The character's face as five blend shapes (mouth height, mouth width, mouth closed, eyelids,
// cheeks) in percent. The face is built of primitives, so each shape is shown by scaling the
// parts it moves: the open mouth, the lips, the eyelids and the cheeks. Weights are kept as
// given; a mouth opened past 100 simply opens wider.

#include <vector>

#include <glm/vec3.hpp>

#include "engine/anim/BlendShapes.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace Game::Scripts::Character {

class FaceBlendShapes : public engine::Component, public engine::BlendShapeTarget {
public:
    FaceBlendShapes();

    // Parts of the face moved by the shapes (any may be absent).
    engine::Ref<engine::Transform> mouth;  // the dark mouth opening
    std::vector<engine::Ref<engine::Transform>> eyelids;
    std::vector<engine::Ref<engine::Transform>> cheeks;
    // The skin whose first material glows when the belly is full.
    engine::Ref<engine::MeshRenderer> skin;

    int BlendShapeCount() const override { return _weights.BlendShapeCount(); }
    float GetBlendShapeWeight(int index) const override { return _weights.GetBlendShapeWeight(index); }
    void SetBlendShapeWeight(int index, float weight) override;
    int GetBlendShapeIndex(std::string_view name) const override { return _weights.GetBlendShapeIndex(name); }

    // The skin's first material, or null without a skin.
    engine::Material* FirstMaterial() const;

    void Awake() override;

private:
    void Apply();

    engine::BlendShapeWeights _weights;
    glm::vec3 _mouthScale{1};
    std::vector<glm::vec3> _eyelidScales;
    std::vector<glm::vec3> _cheekScales;
    bool _captured = false;
};

}  // namespace Game::Scripts::Character
