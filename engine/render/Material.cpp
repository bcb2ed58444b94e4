/*
 * Stores colours and floats under property names, plus a single texture offset that belongs to
 * _MainTex.
 */
#include "engine/render/Material.h"

namespace engine {

Material::Material(ShaderKind kind, Color color) : _kind(kind) {
    _colors["_Color"] = color;
}

std::shared_ptr<Material> Material::CreateSky(Color top, Color horizon, Color bottom, float exponent) {
    // The constructor also fills _Color, so a sky material holds that entry beside its three own
    // colours.
    auto sky = std::make_shared<Material>(ShaderKind::Sky);
    sky->name = "Sky";
    sky->SetColor("_TopColor", top);
    sky->SetColor("_HorizonColor", horizon);
    sky->SetColor("_BottomColor", bottom);
    sky->SetFloat("_Exponent", exponent);
    return sky;
}

Color Material::GetColor(const std::string& property) const {
    auto it = _colors.find(property);
    // An unknown name yields black and, unlike operator[], find adds no entry.
    return it == _colors.end() ? Color::Black() : it->second;
}

float Material::GetFloat(const std::string& property, float fallback) const {
    auto it = _floats.find(property);
    return it == _floats.end() ? fallback : it->second;
}

void Material::SetTextureOffset(const std::string& property, glm::vec2 offset) {
    // Offsets for other names are dropped, and reading them back gives zero.
    if (property == "_MainTex")
        _offset = offset;
}

glm::vec2 Material::GetTextureOffset(const std::string& property) const {
    return property == "_MainTex" ? _offset : glm::vec2(0);
}

}  // namespace engine
