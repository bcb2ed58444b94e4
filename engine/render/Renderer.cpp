/*
 * Draws the world into an offscreen framebuffer and then copies that to the window. The
 * constructor builds the passes and joins the world's loop; from then on RenderFrame sizes the
 * target, draws the enabled cameras in depth order, adds the UI, resolves the samples, serves a
 * pending screenshot, presents and publishes the statistics. The passes share one GpuCache and one
 * RenderStats, handed to them in a PassContext. Screenshots and the window read the single-sampled
 * framebuffer, whether or not multisampling is on.
 */
#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/RenderSettings.h"

namespace engine {

// Holds the GL objects, the passes and the per-frame scratch data, so that Renderer.h names no GL
// type.
struct Renderer::Impl {
    // The frame as screenshots and the window see it (single-sampled).
    GLuint framebuffer = 0, colorBuffer = 0, depthBuffer = 0;
    // What the frame is drawn into when multisampling: resolved into `framebuffer` at the end.
    GLuint msFramebuffer = 0, msColorBuffer = 0, msDepthBuffer = 0;
    int requestedSamples = Renderer::kDefaultSamples;
    int samples = 0;                  // in use; 0 when drawing straight into `framebuffer`
    bool multisampleRefused = false;  // the context would not take it: not tried again
    GLint maxSamples = -1;            // what the context offers, asked once
    glm::ivec2 targetSize{0, 0};
    GLuint quadVbo = 0, quadIbo = 0;
    GpuCache cache;
    SkyPass sky;
    MeshPass meshes;
    ShadowPass shadows;
    ColoredGeometry colored;
    LabelPass labels;
    ParticlePass particles;
    TrailPass trails;
    UiPass ui;
    // Scratch list for RenderFrame, kept as a member so its capacity is reused from frame to
    // frame.
    std::vector<Camera*> cameras;
    RenderStats stats;
    bool reportedGlError = false;

    void Init();
    void Release();
    void EnsureTarget(glm::ivec2 size);
    void EnsureMultisampleTarget();
    void ReleaseMultisampleTarget();
    // Settled by EnsureTarget, so ask only after it has run for the frame.
    GLuint DrawTarget() const { return samples > 0 ? msFramebuffer : framebuffer; }
    void DrawCamera(World& world, Camera& camera);
};

void Renderer::Impl::Init() {
    // A unit quad from -1 to 1 in XZ (shadows); its indices serve the particles' billboard too.
    const float quad[] = {-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1};
    const std::uint16_t quadIndices[] = {0, 1, 2, 0, 2, 3};
    glGenBuffers(1, &quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glGenBuffers(1, &quadIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(quadIndices), quadIndices, GL_STATIC_DRAW);
    sky.Init();
    meshes.Init();
    // The cache takes the mesh pass's instance buffer, so the mesh pass must be set up first. The
    // shadow and particle passes likewise need the quad buffers made above.
    cache.Init(meshes.InstanceBuffer());
    shadows.Init(quadVbo, quadIbo);
    particles.Init(quadIbo);
    colored.Init();
    ui.Init();
    // An element buffer binding belongs to the bound vertex array, so none stays bound for later
    // buffer code to change by accident.
    glBindVertexArray(0);
}

// Needs the renderer's GL context to be current, which the destructor sees to.
void Renderer::Impl::Release() {
    cache.Release();
    sky.Release();
    meshes.Release();
    shadows.Release();
    particles.Release();
    colored.Release();
    ui.Release();
    GLuint buffers[] = {quadVbo, quadIbo};
    glDeleteBuffers(2, buffers);
    if (framebuffer)
        glDeleteFramebuffers(1, &framebuffer);
    GLuint renderbuffers[] = {colorBuffer, depthBuffer};
    glDeleteRenderbuffers(2, renderbuffers);
    ReleaseMultisampleTarget();
}

// Does no harm when nothing is allocated. Zeroing the sample count makes DrawTarget fall back to
// the single-sampled framebuffer.
void Renderer::Impl::ReleaseMultisampleTarget() {
    if (msFramebuffer)
        glDeleteFramebuffers(1, &msFramebuffer);
    GLuint renderbuffers[] = {msColorBuffer, msDepthBuffer};
    if (msColorBuffer || msDepthBuffer)
        glDeleteRenderbuffers(2, renderbuffers);
    msFramebuffer = msColorBuffer = msDepthBuffer = 0;
    samples = 0;
}

// Brings the multisampled target in line with the requested count, using the current targetSize.
// An existing target is kept when its count matches, without a look at its size, so a caller that
// changes the size must release it first, as EnsureTarget does.
void Renderer::Impl::EnsureMultisampleTarget() {
    if (maxSamples < 0)
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 where the context offers 4 gives 4; asking for 0 or 1 ends below 2 and means
    // plain drawing. If the query above fails, maxSamples stays at -1, which also ends there.
    const int wanted = multisampleRefused ? 0 : std::min(requestedSamples, static_cast<int>(maxSamples));
    if (wanted < 2) {
        ReleaseMultisampleTarget();
        return;
    }
    if (msFramebuffer && samples == wanted)
        return;
    ReleaseMultisampleTarget();
    // Earlier errors are not this attempt's (a lost context may keep reporting one: a few tries).
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glGenFramebuffers(1, &msFramebuffer);
    glGenRenderbuffers(1, &msColorBuffer);
    glGenRenderbuffers(1, &msDepthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, msColorBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted, GL_RGBA8, targetSize.x, targetSize.y);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepthBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted, GL_DEPTH_COMPONENT24, targetSize.x,
                                     targetSize.y);
    glBindFramebuffer(GL_FRAMEBUFFER, msFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepthBuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A storage call that runs out of memory reports it only through glGetError, so the
    // completeness check alone is not enough.
    if (glGetError() != GL_NO_ERROR || !complete) {
        // Drawn without it from now on; nothing for the player to act on.
        ReleaseMultisampleTarget();
        multisampleRefused = true;
        Log::Infof("{}x multisampling is not available here; drawing without it", wanted);
    } else {
        samples = wanted;
    }
    // The multisampled framebuffer is still bound here, or the window's if the release above
    // deleted it, so the single-sampled one is bound again for either outcome.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void Renderer::Impl::EnsureTarget(glm::ivec2 size) {
    // A framebuffer with a zero-sized attachment is incomplete, so a screen of 0x0 still gets a
    // 1x1 target.
    size = glm::max(size, glm::ivec2(1));
    // The size is unchanged, but SetSamples may have asked for another count since the last frame.
    if (framebuffer && size == targetSize) {
        EnsureMultisampleTarget();
        return;
    }
    // These buffers have the old size. Without the release, the call at the end would find a
    // matching sample count and keep them.
    ReleaseMultisampleTarget();
    if (!framebuffer) {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colorBuffer);
        glGenRenderbuffers(1, &depthBuffer);
    }
    // Set before EnsureMultisampleTarget, which sizes its storage from it. On a resize the GL
    // names are kept and only their storage is replaced.
    targetSize = size;
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Errorf("The render target of {}x{} is not usable", size.x, size.y);
    EnsureMultisampleTarget();
}

// Draws one camera's view on top of what earlier cameras left in the target, which RenderFrame has
// already bound. Opaque meshes come first with blending off and fill the depth buffer; the blended
// layers follow and are drawn over them.
void Renderer::Impl::DrawCamera(World& world, Camera& camera) {
    const CameraView view{camera, camera.ViewProjectionMatrix(), camera.GetTransform()->Position(),
                          camera.GetTransform()->Forward()};
    PassContext context{cache, stats};
    RenderScene& scene = RenderScene::Of(world);
    RenderSettings& settings = RenderSettings::Of(world);

    glViewport(0, 0, targetSize.x, targetSize.y);
    // glClear obeys the depth mask, so a mask left off would keep the old depth values.
    glDepthMask(GL_TRUE);
    const Material* skybox = settings.Skybox().get();
    switch (camera.ClearFlags()) {
        case CameraClearFlags::Skybox:
            if (skybox && skybox->Kind() == ShaderKind::Sky) {
                sky.Draw(context, view, *skybox);
                break;
            }
            [[fallthrough]];
        case CameraClearFlags::SolidColor: {
            const Color bg = camera.BackgroundColor();
            glClearColor(bg.r, bg.g, bg.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // Keeps the picture of the earlier cameras but forgets their depth, so this camera's
        // meshes cover them however far away they are.
        case CameraClearFlags::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        // Depth stays as well, so this camera's meshes can be hidden by those already drawn.
        case CameraClearFlags::Nothing:
            break;
    }

    // The opaque list read by the shadow pass and both mesh draws below depend on this call, so it
    // comes first for each camera.
    meshes.Gather(world, view);
    const Light* light = scene.MainLight();
    // The default direction need not have unit length: (0.35, -1, 0.45) is about 1.15 long and
    // becomes roughly (0.30, -0.87, 0.39).
    const glm::vec3 lightDirection =
        light ? light->Direction() : glm::normalize(settings.defaultLightDirection);
    const Color lightColor = light ? light->GetColor() * light->Intensity() : settings.defaultLightColor;

    // Set afresh for each camera because passes change it: the shadow pass, for one, leaves
    // culling off after drawing.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    meshes.DrawOpaque(context, view, lightDirection, lightColor, settings);

    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: drawing alpha 0.5 over 1
    // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The default light casts shadows too; a Light can turn them off, and quality level 0 does so
    // for the whole world. They precede the transparent meshes, which then blend over them.
    if ((!light || light->Shadows()) && world.Service<Screen>().QualityLevel() > 0)
        shadows.Draw(context, view, settings, meshes.Opaque(), lightDirection);
    meshes.DrawTransparent(context);
    labels.Draw(context, world, view, colored);
    particles.Draw(context, world, view);
    trails.Draw(context, world, view, colored);
    glDisable(GL_BLEND);
}

Renderer::Renderer(World& world, Window& window)
    : _world(world), _window(window), _impl(std::make_unique<Impl>()) {
    // The passes create GL objects in Init, so the context comes first. Joining the loop waits
    // until they are ready.
    _window.MakeCurrent();
    _impl->Init();
    _world.AddSystem(this);
    RenderScene::Of(_world).AddUiConsumer();
}

Renderer::~Renderer() {
    if (RenderScene* scene = _world.FindService<RenderScene>())
        scene->RemoveUiConsumer();
    _world.RemoveSystem(this);
    // Deleting GL objects acts on the current context, and another one may have become current
    // since construction.
    _window.MakeCurrent();
    _impl->Release();
}

void Renderer::OnRender(World&) {
    RenderFrame();
}

void Renderer::RenderFrame() {
    const auto started = std::chrono::steady_clock::now();
    Impl& impl = *_impl;
    impl.cache.BeginFrame();
    // Cleared once per frame and not per camera, so the counts add up over all cameras and the UI.
    impl.stats = {};
    const Screen& screen = _world.Service<Screen>();
    impl.EnsureTarget({screen.Width(), screen.Height()});
    glBindFramebuffer(GL_FRAMEBUFFER, impl.DrawTarget());
    glViewport(0, 0, impl.targetSize.x, impl.targetSize.y);

    RenderScene& scene = RenderScene::Of(_world);
    std::vector<Camera*>& cameras = impl.cameras;
    cameras.clear();
    for (Camera* camera : scene.Cameras())
        if (camera->IsActiveAndEnabled())
            cameras.push_back(camera);
    // By depth, equal depths in registration order (an insertion sort: stable, allocates nothing).
    for (std::size_t i = 1; i < cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras[j]->Depth() < cameras[j - 1]->Depth(); --j)
            std::swap(cameras[j], cameras[j - 1]);
    // No camera will clear the target, so without this the previous frame would stay visible
    // beneath the UI.
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* camera : cameras)
        impl.DrawCamera(_world, *camera);
    PassContext context{impl.cache, impl.stats};
    // Drawn once, after the last camera and before the resolve, so it lands in the same target as
    // the scene.
    impl.ui.Draw(context, _world, impl.targetSize);
    if (impl.samples > 0) {
        // Resolve the samples into the frame screenshots and the window read.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, impl.msFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl.framebuffer);
        // OpenGL ES 3 resolves samples only between equal rectangles, so scaling to the window is
        // left to the present step below.
        glBlitFramebuffer(0, 0, impl.targetSize.x, impl.targetSize.y, 0, 0, impl.targetSize.x,
                          impl.targetSize.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // The samples are not needed again: a tiled GPU need not write them back.
        const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
        glBindFramebuffer(GL_FRAMEBUFFER, impl.msFramebuffer);
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, attachments);
        glBindFramebuffer(GL_FRAMEBUFFER, impl.framebuffer);
    }

    if (!_pendingScreenshot.empty()) {
        // The request is taken out before saving, so it serves one frame only, even when writing
        // fails. The clear is needed because a moved-from string has no guaranteed content.
        const std::string path = std::move(_pendingScreenshot);
        _pendingScreenshot.clear();
        if (SaveScreenshot(path))
            Log::Infof("Screenshot written to {}", path);
    }
    if (_present) {
        const glm::ivec2 drawable = _window.DrawableSize();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, impl.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, drawable.x, drawable.y);
        // The window's drawable may differ from the target in size: 1280x720 shown in 2560x1440 is
        // stretched twofold each way, hence the linear filter.
        glBlitFramebuffer(0, 0, impl.targetSize.x, impl.targetSize.y, 0, 0, drawable.x, drawable.y,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        _window.SwapBuffers();
    }
    // Only the first error is logged; a lasting fault would otherwise fill the log at every frame.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR && !impl.reportedGlError) {
        impl.reportedGlError = true;
        Log::Errorf("OpenGL reported error 0x{:x} while drawing a frame", error);
    }
    impl.cache.Evict();
    // The time includes a screenshot's reading and writing and any wait inside SwapBuffers.
    impl.stats.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    scene.SetLastFrameStats(impl.stats);
    scene.CountRenderedFrame();
}

// Holds one path: a second request before the next frame replaces the first.
void Renderer::RequestScreenshot(std::string path) {
    _pendingScreenshot = std::move(path);
}

// Reads the resolved framebuffer, so the GL context must be current. Before the first frame there
// is none, and the image comes back empty.
Image Renderer::CaptureFrame() const {
    Image image;
    if (!_impl->framebuffer)
        return image;
    image.width = _impl->targetSize.x;
    image.height = _impl->targetSize.y;
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _impl->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom.
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    // Swaps rows from the outside in and stops halfway, since going on would swap them back. With
    // 5 rows, 0 trades with 4 and 1 with 3, while row 2 stays.
    for (int y = 0; y < image.height / 2; ++y)
        std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((image.height - 1 - y) * row));
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;  // the frame is opaque
    return image;
}

// Only notes the wish, with negative values taken as 0. The buffers change in the next frame's
// EnsureTarget, and until then Samples() returns the old count.
void Renderer::SetSamples(int samples) {
    _impl->requestedSamples = std::max(0, samples);
}

int Renderer::Samples() const {
    return _impl->samples;
}

// Refers to the counters being filled, so during a frame it shows partial numbers; RenderScene's
// copy changes only once a frame is complete.
const RenderStats& Renderer::LastFrameStats() const {
    return _impl->stats;
}

// 0x0 until the first frame, then at least 1x1.
glm::ivec2 Renderer::TargetSize() const {
    return _impl->targetSize;
}

}  // namespace engine
