#pragma once
// How a surface looks: a shader kind and named properties. Colours: "_Color" (the main colour,
// its alpha below 1 makes the surface transparent), "_EmissionColor" (added light, black by
// default); for the sky kind "_TopColor", "_HorizonColor", "_BottomColor". Floats: for the sky
// "_Exponent" (how fast the top colour takes over). The main texture "_MainTex" has an offset and
// a scale applied to the mesh's texture coordinates.

#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/base/Color.h"
#include "engine/render/Texture.h"

namespace engine {

enum class ShaderKind {
    Lit,    // shaded by the directional light and the ambient light
    Unlit,  // colour and texture as they are
    Sky,    // a vertical gradient behind everything (RenderSettings' skybox)
};

class Material {
public:
    explicit Material(ShaderKind kind = ShaderKind::Lit, Color color = Color::White());
    static std::shared_ptr<Material> Create(Color color, ShaderKind kind = ShaderKind::Lit) {
        return std::make_shared<Material>(kind, color);
    }
    // A sky material with the three gradient colours.
    static std::shared_ptr<Material> CreateSky(Color top, Color horizon, Color bottom, float exponent = 1.0f);
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    std::string name;

    ShaderKind Kind() const { return _kind; }
    void SetKind(ShaderKind kind) { _kind = kind; }

    Color GetColor() const { return GetColor("_Color"); }
    void SetColor(Color color) { SetColor("_Color", color); }
    // Unknown names read as black ("_Color" reads as white until set).
    Color GetColor(const std::string& property) const;
    void SetColor(const std::string& property, Color color) { _colors[property] = color; }
    bool HasColor(const std::string& property) const { return _colors.count(property) > 0; }
    float GetFloat(const std::string& property, float fallback = 0.0f) const;
    void SetFloat(const std::string& property, float value) { _floats[property] = value; }

    const std::shared_ptr<Texture2D>& MainTexture() const { return _mainTexture; }
    void SetMainTexture(std::shared_ptr<Texture2D> texture) { _mainTexture = std::move(texture); }
    glm::vec2 MainTextureOffset() const { return _offset; }
    void SetMainTextureOffset(glm::vec2 offset) { _offset = offset; }
    glm::vec2 MainTextureScale() const { return _scale; }
    void SetMainTextureScale(glm::vec2 scale) { _scale = scale; }
    // Named forms for "_MainTex" (the only texture slot); other names are ignored.
    void SetTextureOffset(const std::string& property, glm::vec2 offset);
    glm::vec2 GetTextureOffset(const std::string& property) const;

    bool IsTransparent() const { return GetColor().a < 0.999f; }

private:
    ShaderKind _kind;
    std::map<std::string, Color> _colors;
    std::map<std::string, float> _floats;
    std::shared_ptr<Texture2D> _mainTexture;
    glm::vec2 _offset{0};
    glm::vec2 _scale{1};
};

}  // namespace engine
