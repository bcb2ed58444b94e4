// The sky: a gradient from the skybox material's colours, drawn as one full-screen triangle
// behind everything.

#include "engine/render/GlShaders.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPasses.h"

namespace engine {

void SkyPass::Init() {
    _program.Build(shaders::kSkyVertex, shaders::kSkyFragment);
    // Nothing here attaches a buffer or attribute to this array: the three vertices carry no data,
    // and it exists so that a vertex array is bound for the draw.
    glGenVertexArrays(1, &_vao);
}

void SkyPass::Release() {
    glDeleteVertexArrays(1, &_vao);
    _vao = 0;
    _program.Release();
}

void SkyPass::Draw(PassContext& context, const CameraView& view, const Material& skybox) {
    glClear(GL_DEPTH_BUFFER_BIT);
    // With the test off GL writes no depth either, so the depth just cleared stays at its clear
    // value and geometry drawn later can cover the sky.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    _program.Use();
    _program.Set("uInverseViewProjection", glm::inverse(view.viewProjection));
    _program.Set("uCameraPosition", view.eye);
    _program.Set("uTop", Rgb(skybox.GetColor("_TopColor")));
    _program.Set("uHorizon", Rgb(skybox.GetColor("_HorizonColor")));
    _program.Set("uBottom", Rgb(skybox.GetColor("_BottomColor")));
    _program.Set("uExponent", skybox.GetFloat("_Exponent", 1.0f));
    glBindVertexArray(_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    context.Count(3, 1);
    glBindVertexArray(0);
}

}  // namespace engine
