// The OpenGL device's overhead: one scene of draws with their state changes through GfxDeviceGL
// against the same draws issued as plain GL calls on the same context, in the same run: once as
// a renderer that sets every draw's state, once with only the calls a material change needs.
// Each reports time per draw and, counted in a pass before timing, GL calls per draw. The GL
// call counter stands in front of every GL entry point for all three, so its cost is shared.
#include "Runtime/GfxDevice/opengl/GLCallInterposer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
// Draws sorted by material, as a render loop submits them: four materials of sixteen draws.
const int kMaterialCount = 4;
// Draw d belongs to material d / 16, so draws 0 to 15 use material 0 and draw 37 uses material 2.
// The loops below rely on this grouping.
const int kDrawsPerMaterial = 16;
const int kDrawCount = kMaterialCount * kDrawsPerMaterial;

// Holds the same material twice over: as descriptors and a TextureID for the device path, and as a
// raw GL texture name for the two GL paths. The constructor clears it with memset, so it has to
// stay plain data without owning members.
struct BenchMaterial
{
    GfxBlendState blend;
    GfxDepthState depth;
    GfxRasterState raster;
    float diffuse[4];
    float ambient[4];
    float specular[4];
    float emission[4];
    float shininess;
    TextureID texture;
    GLuint textureName;
};

// The inputs shared by the three draw paths, built once. If the device can't start, device stays
// null and the materials, state objects and matrices are left unset, so callers test device before
// they use anything else here.
struct BenchScene
{
    GfxDeviceGL* device = nullptr;
    BenchMaterial materials[kMaterialCount];
    const DeviceBlendState* blendStates[kMaterialCount];
    const DeviceDepthState* depthStates[kMaterialCount];
    const DeviceRasterState* rasterStates[kMaterialCount];
    Matrix4x4f worlds[kDrawCount];
    Matrix4x4f view;
    float positions[6 * 3];
    float normals[6 * 3];

    BenchScene()
    {
        // The threading mode is chosen before the device starts. The cast below takes the global
        // device to be a GfxDeviceGL itself, and the draw paths mix device calls with direct GL
        // calls on this thread, so both need direct mode.
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        if (!BenchmarkGL::StartDevice())
            return;
        device = static_cast<GfxDeviceGL*>(&GetGfxDevice());
        device->SetViewport(0, 0, 64, 64);
        Matrix4x4f projection;
        projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
        device->SetProjectionMatrix(projection);
        view.SetTranslate(Vector3f(0.0f, 0.0f, -1.0f));
        // Two triangles as six unindexed vertices, scaled to a square 0.1 units wide, all facing
        // +z.
        const float quad[6][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 0 }, { 1, 1 }, { 0, 1 } };
        for (int v = 0; v < 6; ++v)
        {
            positions[v * 3 + 0] = quad[v][0] * 0.1f;
            positions[v * 3 + 1] = quad[v][1] * 0.1f;
            positions[v * 3 + 2] = 0.0f;
            normals[v * 3 + 0] = 0.0f;
            normals[v * 3 + 1] = 0.0f;
            normals[v * 3 + 2] = 1.0f;
        }
        for (int m = 0; m < kMaterialCount; ++m)
        {
            BenchMaterial& material = materials[m];
            // Clearing first gives each descriptor field that isn't assigned below a defined zero,
            // so the state objects made from them don't depend on leftover memory.
            memset(&material, 0, sizeof(material));
            // Materials 1 and 3 blend and leave depth unwritten; 0 and 2 are opaque. The GL paths
            // recognise a blending material by dstBlend being non-zero, so that field has to stay
            // 0 for opaque ones.
            const bool transparent = m % 2 == 1;
            material.blend.renderTargetWriteMask = 15;
            material.blend.srcBlend = transparent ? 5 : 1;
            material.blend.dstBlend = transparent ? 10 : 0;
            material.blend.srcBlendAlpha = 1;
            material.blend.dstBlendAlpha = transparent ? 10 : 0;
            // The GL paths spell out their depth function and face culling by hand and don't read
            // these fields, so a change here has to be repeated there for the three paths to draw
            // alike.
            material.depth.depthFunc = 4;
            material.depth.depthWrite = transparent ? 0 : 1;
            material.raster.cullMode = 2;
            for (int c = 0; c < 4; ++c)
            {
                // Diffuse runs from 0.2 for material 0 to 0.8 for material 3. It is the only
                // lighting value that differs between materials, which is what lets the minimal
                // path send diffuse alone.
                material.diffuse[c] = 0.2f * (float)(m + 1);
                material.ambient[c] = 0.1f;
                material.specular[c] = 0.0f;
                material.emission[c] = 0.0f;
            }
            material.shininess = 0.5f;
            material.texture = device->CreateTextureID();
            // glTexImage2D below fills whichever texture is bound to GL_TEXTURE_2D, so it depends
            // on this call having bound the new one. The order of the two matters.
            device->SetTextureParams(material.texture, kTexDim2D, kTexFilterBilinear, kTexWrapRepeat, 1, false, kTexColorSpaceLinear);
            const uint8_t texel[4] = { 255, (uint8_t)(64 * m), 128, 255 };
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
            material.textureName = (GLuint)TextureIdMap::QueryNativeTexture(material.texture);
            // State objects are created here, outside the timed loop, so the device path pays only
            // for setting them.
            blendStates[m] = device->CreateBlendState(material.blend);
            depthStates[m] = device->CreateDepthState(material.depth);
            rasterStates[m] = device->CreateRasterState(material.raster);
        }
        // Lays the draws out in four rows of sixteen, one row per material. Draw 17 lands at x =
        // -0.9 + 0.11 = -0.79 and y = -0.9 + 0.4 = -0.5. The last draw starts at (0.75, 0.3), so
        // all squares stay inside the -1 to 1 projection, and the 0.11 step keeps neighbours from
        // overlapping.
        for (int d = 0; d < kDrawCount; ++d)
            worlds[d].SetTranslate(Vector3f(-0.9f + 0.11f * (float)(d % 16), -0.9f + 0.4f * (float)(d / 16), 0.0f));
    }

    // Sets the light and view that the draw paths don't set themselves. It runs once per benchmark
    // run, before the first frame, and needs a non-null device.
    void SetUpLighting()
    {
        GfxVertexLight light;
        memset(&light, 0, sizeof(light));
        light.position = Vector4f(0.0f, 0.0f, -1.0f, 0.0f);
        light.color = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
        light.spotAngle = -1.0f;
        light.type = GfxVertexLight::kDirectional;
        // Invalidation comes before the other device calls because the raw GL calls in this scene
        // change GL state without going through the device.
        device->InvalidateState();
        device->SetViewMatrix(view.GetPtr());
        device->SetFFLighting(true, false, kColorMatDisabled);
        device->SetLight(0, light);
        device->DisableLights(1);
    }

    // Makes every state call for every draw, although the material changes only at each sixteenth,
    // so the result includes what the device spends on repeated state.
    void DrawWithDevice()
    {
        for (int d = 0; d < kDrawCount; ++d)
        {
            const int m = d / kDrawsPerMaterial;
            const BenchMaterial& material = materials[m];
            device->SetBlendState(blendStates[m], 0.0f);
            device->SetDepthState(depthStates[m]);
            device->SetRasterState(rasterStates[m]);
            device->SetMaterial(material.ambient, material.diffuse, material.specular, material.emission, material.shininess);
            device->SetTexture(kShaderFragment, 0, 0, material.texture, kTexDim2D, INFINITY);
            device->SetWorldMatrix(worlds[d].GetPtr());
            // Channels are cleared, described and then activated, in that order, before the draw.
            // The stride of 12 bytes is three 4-byte floats. The draw is issued straight through
            // glDrawArrays, so the device's own draw methods are not part of the measurement.
            ClearActiveChannelsGL();
            SetChannelDataGL(kShaderChannelVertex, kVertexCompVertex, positions, 12);
            SetChannelDataGL(kShaderChannelNormal, kVertexCompNormal, normals, 12);
            ActivateChannelsGL();
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
    }

    // What a renderer without a shadow of GL state does: every draw sets all of its state.
    void DrawWithPlainGL()
    {
        for (int d = 0; d < kDrawCount; ++d)
        {
            const BenchMaterial& material = materials[d / kDrawsPerMaterial];
            // Opaque draws skip the blend function and equation, which have no effect while
            // GL_BLEND is off. An opaque draw therefore makes 23 GL calls and a blending one 25.
            const bool blending = material.blend.dstBlend != 0;
            if (blending)
            {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
            }
            else
            {
                glDisable(GL_BLEND);
            }
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDisable(GL_ALPHA_TEST);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(material.depth.depthWrite ? GL_TRUE : GL_FALSE);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glMaterialfv(GL_FRONT, GL_AMBIENT, material.ambient);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, material.diffuse);
            glMaterialfv(GL_FRONT, GL_SPECULAR, material.specular);
            glMaterialfv(GL_FRONT, GL_EMISSION, material.emission);
            // GL takes a shininess from 0 to 128, so the stored 0.5 becomes 64.
            glMaterialf(GL_FRONT, GL_SHININESS, material.shininess * 128.0f);
            glActiveTexture(GL_TEXTURE0);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, material.textureName);
            // glMultMatrixf multiplies on the right, so loading the view and then multiplying by
            // the world gives view * world. Both calls act on the current matrix stack, so the
            // modelview stack has to be selected already.
            glLoadMatrixf(view.GetPtr());
            glMultMatrixf(worlds[d].GetPtr());
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glVertexPointer(3, GL_FLOAT, 12, positions);
            glNormalPointer(GL_FLOAT, 12, normals);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
    }

    // A hand-written renderer that knows its draws: state changes only where the material
    // changes, once the first frame has set the rest. The device's overhead is measured
    // against this.
    void DrawWithMinimalGL()
    {
        // These seven calls run once per frame. With 18 calls for the four materials and five for
        // each of 64 draws, a frame makes 345 calls, about 5.4 per draw.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        for (int m = 0; m < kMaterialCount; ++m)
        {
            const BenchMaterial& material = materials[m];
            if (material.blend.dstBlend != 0)
            {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
            else
            {
                glDisable(GL_BLEND);
            }
            glDepthMask(material.depth.depthWrite ? GL_TRUE : GL_FALSE);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, material.diffuse);
            glBindTexture(GL_TEXTURE_2D, material.textureName);
            for (int d = m * kDrawsPerMaterial; d < (m + 1) * kDrawsPerMaterial; ++d)
            {
                // The view is reloaded for each draw because glMultMatrixf changes the current
                // matrix in place; without the reload the world matrices would pile up from draw
                // to draw.
                glLoadMatrixf(view.GetPtr());
                glMultMatrixf(worlds[d].GetPtr());
                glVertexPointer(3, GL_FLOAT, 12, positions);
                glNormalPointer(GL_FLOAT, 12, normals);
                glDrawArrays(GL_TRIANGLES, 0, 6);
            }
        }
    }
};

BenchScene& GetScene()
{
    // Built on the first call and kept until the process ends. The constructor isn't run again
    // after a failed start, so device then stays null for later calls too.
    static BenchScene scene;
    BenchmarkGL::StartDevice();
    return scene;
}

// Runs one draw path through setup, an uncounted warm-up frame, a counted frame and then the timed
// loop. The draw argument is called with the scene and must issue exactly kDrawCount draws, since
// the results are divided by that number.
template<typename Draw>
void RunScene(benchmark::State& state, Draw draw)
{
    BenchScene& scene = GetScene();
    if (scene.device == nullptr)
    {
        // Returning here also keeps SetUpLighting from using the null device.
        state.SkipWithError("no OpenGL context");
        return;
    }
    scene.SetUpLighting();
    // One frame to reach the steady state, one counted.
    draw(scene);
    // The log covers exactly one frame and stops before timing. For the plain path, half the draws
    // at 23 calls and half at 25 give 1536 / 64 = 24 per draw.
    GLCallLog::Start();
    draw(scene);
    GLCallLog::Stop();
    state.counters["glCallsPerDraw"] = (double)GLCallLog::Total() / kDrawCount;
    for (auto _ : state)
    {
        draw(scene);
        // glFinish waits until GL has completed the frame, so the time covers execution as well as
        // submission, and no work carries over into the next iteration.
        glFinish();
    }
    // One iteration counts as 64 items, so the reported item rate is draws per second.
    state.SetItemsProcessed(state.iterations() * kDrawCount);
}

void DeviceStateChangesAndDraws_GfxDeviceGL(benchmark::State& state)
{
    RunScene(state, [](BenchScene& scene) { scene.DrawWithDevice(); });
}
// Running each path in a child process gives it its own static scene and context, so GL state left
// by one path can't change the numbers of another.
benchmark::internal::Benchmark* const kDeviceStateChangesAndDraws_GfxDeviceGLRegistration = BenchmarkIsolation::RegisterInChildProcess("DeviceStateChangesAndDraws_GfxDeviceGL", &DeviceStateChangesAndDraws_GfxDeviceGL);

void DeviceStateChangesAndDraws_PlainGL(benchmark::State& state)
{
    RunScene(state, [](BenchScene& scene) { scene.DrawWithPlainGL(); });
}
benchmark::internal::Benchmark* const kDeviceStateChangesAndDraws_PlainGLRegistration = BenchmarkIsolation::RegisterInChildProcess("DeviceStateChangesAndDraws_PlainGL", &DeviceStateChangesAndDraws_PlainGL);

void DeviceStateChangesAndDraws_MinimalGL(benchmark::State& state)
{
    RunScene(state, [](BenchScene& scene) { scene.DrawWithMinimalGL(); });
}
benchmark::internal::Benchmark* const kDeviceStateChangesAndDraws_MinimalGLRegistration = BenchmarkIsolation::RegisterInChildProcess("DeviceStateChangesAndDraws_MinimalGL", &DeviceStateChangesAndDraws_MinimalGL);
}
