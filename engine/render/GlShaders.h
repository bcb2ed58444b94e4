/*
 * Holds the GLSL text of the vertex and fragment stages as constants that Program::Build can
 * compile. A vertex stage and the fragment stage linked with it meet through equally named out and
 * in variables, and C++ code reaches the uniforms by name, so renaming either means changing both
 * sides. Attribute locations are fixed in the text and must agree with the vertex layouts set up
 * in C++; in the instanced stages, per-instance data starts at location 3. Each string opens
 * directly with its #version line because GLSL allows nothing but blanks and comments before it.
 */
#pragma once
// GLSL ES 3.00 sources of the renderer's programs.

namespace engine::shaders {

// Locations 0 to 2 come from the mesh and 3 to 9 from the instance, the order GpuCache::Mesh lays
// out. For a scale of (2, 1, 1) the normal (1, 1, 0) is divided to (0.25, 1, 0) and the model
// matrix makes it (0.5, 1, 0), still perpendicular to the stretched surface. The lower bound of
// 1e-12 avoids dividing by zero when an axis is scaled to nothing. vNormal is not unit length
// here; the fragment stage normalizes it.
inline constexpr const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iUvTransform;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse-transpose of a rotation-and-scale matrix without its inverse: divide by scale squared.
    vec3 scale2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(scale2, vec3(1e-12)));
    vWorld = world.xyz;
    vUv = aUv * iUvTransform.xy + iUvTransform.zw;
    vColor = iColor;
    vEmission = iEmission.rgb;
    gl_Position = uViewProjection * world;
}
)";

// Diffuse light wraps past the edge of the lit side: ndl 1 gives 1, ndl 0 gives 0.25 / 1.25 = 0.2,
// and it reaches 0 at ndl -0.25. The step term cuts the highlight where ndl is negative, so the
// wrapped zone gets none. Ambient runs from ground at n.y -1 to sky at n.y 1. Back faces flip the
// normal so both sides of a surface are lit. uLightDirection must be unit length, since it is not
// normalized here.
inline constexpr const char* kLitFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
uniform sampler2D uMainTex;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform int uUnlit;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(uMainTex, vUv) * vColor;
    if (uUnlit == 1) {
        fragColor = vec4(albedo.rgb + vEmission, albedo.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toLight = -uLightDirection;
    float ndl = dot(n, toLight);
    float diffuse = clamp((ndl + 0.25) / 1.25, 0.0, 1.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 viewDir = normalize(uCameraPosition - vWorld);
    vec3 halfway = normalize(viewDir + toLight);
    float specular = pow(max(dot(n, halfway), 0.0), 40.0) * 0.25 * step(0.0, ndl);
    vec3 lit = albedo.rgb * (ambient + uLightColor * diffuse * 0.7) + uLightColor * specular;
    fragColor = vec4(lit + vEmission, albedo.a);
}
)";

// Makes one triangle covering the whole view from gl_VertexID alone, with no vertex buffer. Ids 0,
// 1 and 2 give p (0, 0), (2, 0) and (0, 2), hence corners (-1, -1), (3, -1) and (-1, 3); the parts
// outside the view are clipped.
inline constexpr const char* kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vNdc = p * 2.0 - 1.0;
    gl_Position = vec4(vNdc, 0.0, 1.0);
}
)";

// Takes the pixel's point on the far plane back to world space, and the direction from the camera
// to it picks the colour. The 0.01 floor on the exponent keeps pow defined at the horizon, where
// its base is 0. Below the horizon the blend is a square root: dir.y -0.25 is already half way to
// uBottom.
inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform float uExponent;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    vec3 color;
    if (dir.y >= 0.0)
        color = mix(uHorizon, uTop, pow(clamp(dir.y, 0.0, 1.0), max(uExponent, 0.01)));
    else
        color = mix(uHorizon, uBottom, pow(clamp(-dir.y, 0.0, 1.0), 0.5));
    fragColor = vec4(color, 1.0);
}
)";

// Spreads a shape flat in x and z at the height of its centre. With radius 2 and iParams.y 1.5,
// aPosition.x 1 lands 3 units from the centre while vLocal.x stays 1, so the fade stretches with
// the shape.
inline constexpr const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iCenterRadius;
layout(location = 4) in vec4 iParams;
uniform mat4 uViewProjection;
out vec2 vLocal;
out float vStrength;
void main() {
    vLocal = aPosition.xz;
    vStrength = iParams.x;
    vec3 world = iCenterRadius.xyz + vec3(aPosition.x * iCenterRadius.w * iParams.y, 0.0, aPosition.z * iCenterRadius.w * iParams.z);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The fade is 1 - d * d: half way out 0.75 of the strength is left, and from d = 1 outwards
// nothing, so corners beyond the unit circle vanish.
inline constexpr const char* kShadowFragment = R"(#version 300 es
precision mediump float;
in vec2 vLocal;
in float vStrength;
out vec4 fragColor;
void main() {
    float d = length(vLocal);
    float a = vStrength * clamp(1.0 - d * d, 0.0, 1.0);
    fragColor = vec4(0.05, 0.05, 0.12, a);
}
)";

inline constexpr const char* kParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iPositionSize;
layout(location = 4) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec3 world = iPositionSize.xyz + (uCameraRight * aPosition.x + uCameraUp * aPosition.y) * iPositionSize.w;
    vUv = aPosition.xy + 0.5;
    vColor = iColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// There is no model matrix: positions have to arrive in world space, as LabelPass computes them.
inline constexpr const char* kColoredVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Its inputs match the outputs of both kColoredVertex and kParticleVertex. A white texture leaves
// the plain vertex colour.
inline constexpr const char* kTexturedFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uMainTex, vUv) * vColor;
}
)";

// The UI: positions in target pixels (top-left origin); each vertex carries its command's clip
// rectangle in window pixels (x0, y0, x1, y1, bottom-left origin, x1 and y1 exclusive) and which of
// the call's textures it reads, so commands with different clips and textures share one call.
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aClip;
layout(location = 4) in float aSlot;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out highp vec4 vClip;
flat out int vSlot;
void main() {
    vUv = aUv;
    vColor = aColor;
    vClip = aClip;
    vSlot = int(aSlot + 0.5);
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// UI textures have no mipmaps: sampling at level 0 is what texture() would do, and needs no
// derivatives, so choosing the texture per fragment is well defined.
inline constexpr const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
flat in highp vec4 vClip;
flat in int vSlot;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform sampler2D uTex2;
uniform sampler2D uTex3;
out vec4 fragColor;
void main() {
    highp vec2 p = gl_FragCoord.xy;
    if (p.x < vClip.x || p.y < vClip.y || p.x >= vClip.z || p.y >= vClip.w)
        discard;
    vec4 texel;
    if (vSlot == 0)
        texel = textureLod(uTex0, vUv, 0.0);
    else if (vSlot == 1)
        texel = textureLod(uTex1, vUv, 0.0);
    else if (vSlot == 2)
        texel = textureLod(uTex2, vUv, 0.0);
    else
        texel = textureLod(uTex3, vUv, 0.0);
    fragColor = texel * vColor;
}
)";

}  // namespace engine::shaders
