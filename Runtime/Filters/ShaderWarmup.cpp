// Warming up shaders: one degenerate triangle drawn with each keyword variant of each pass.
#include "Runtime/Filters/ShaderWarmup.h"

#include <cstring>
#include <set>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
ProfilerInformation gWarmupAllShadersProfile("Shader.WarmupAllShaders", kProfilerRender);

// Every vertex channel, so that any pass finds what it reads: position, normal, colour, two
// texture coordinates and tangent, 60 bytes a vertex.
const unsigned int kWarmupChannelMask = 63;
const unsigned int kWarmupVertexCount = 3;
// Position and normal take 12 bytes each, colour 4, the two texture coordinates 8 each and tangent
// 16, which makes 60. A wrong size here would make the clear in WarmupAllShaders stop short of the
// chunk's end or run past it.
const size_t kWarmupVertexBytes = 60;

// Keyed by address, so one type serves both passes and programs; two equal but separate objects
// still count as different.
typedef std::set<const void*, std::less<const void*>, stl_allocator<const void*, kMemTempAllocId> > WarmedUpSet;

// Of the two stages the one with more variants covers the other's; the fragment stage on a tie.
Tintcraft::Program* ProgramWithMostVariants(const Tintcraft::Pass& pass)
{
    Tintcraft::Program* vertex = pass.GetState().GetProgram(kShaderVertex);
    Tintcraft::Program* fragment = pass.GetState().GetProgram(kShaderFragment);
    // With one stage missing the other is returned, and null comes back only when the pass has
    // neither.
    if (vertex == nullptr || fragment == nullptr)
        return vertex != nullptr ? vertex : fragment;
    // With 8 vertex and 4 fragment variants the vertex program is chosen and the caller loops 8
    // times.
    return vertex->GetSubProgramCount() > fragment->GetSubProgramCount() ? vertex : fragment;
}

// Applies the pass and draws the warm-up chunk; one combination.
int DrawWarmupPass(Tintcraft::Pass& pass, const Tintcraft::PropertySheet* properties, DynamicVBO& vbo)
{
    const ChannelAssigns* channels = pass.ApplyPass(0, properties);
    if (channels != nullptr)
        vbo.DrawChunk(*channels);
    // Counted even when ApplyPass gave no channels and nothing was drawn, so the logged total is
    // of passes applied.
    return 1;
}
}

// Fills one chunk up front, then walks shader, subshader, pass and variant, redrawing that same
// chunk each time with different state.
void WarmupAllShaders()
{
    PROFILER_AUTO(gWarmupAllShadersProfile, nullptr);
    const double start = GetTimeSinceStartup();

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // Leaving here is harmless to later drawing, as neither the matrices nor the keywords have
    // been changed yet.
    if (!vbo.GetChunk(kWarmupChannelMask, kWarmupVertexCount, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices))
        return;
    // All three vertices land on the same point, so the triangle has no area.
    memset(vertices, 0, kWarmupVertexCount * kWarmupVertexBytes);
    vbo.ReleaseChunk(kWarmupVertexCount, 0);

    const DeviceMVPMatricesState savedMatrices;
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f);

    dynamic_array<int> shaderIDs(kMemTempAlloc);
    Object::FindAllDerivedObjects(kShaderClassID, &shaderIDs, false);
    // Shaders share passes (UsePass, fallbacks) and passes share programs: each is drawn once.
    WarmedUpSet drawnPasses;
    WarmedUpSet drawnPrograms;
    int shaderCount = 0;
    int combinationCount = 0;
    for (int shaderID : shaderIDs)
    {
        Shader* shader = static_cast<Shader*>(Object::IDToPointer(shaderID));
        // Shaders that still need parsing are passed over, and are left out of the shader count
        // too.
        if (shader == nullptr || shader->NeedsParsing())
            continue;
        Tintcraft::IntShader* runtimeShader = shader->GetShader();
        if (runtimeShader == nullptr)
            continue;
        const Tintcraft::PropertySheet* properties = runtimeShader->m_DefaultProperties;
        // A copy, because the variant loop overwrites the global set.
        const ShaderKeywordSet savedKeywords = g_ShaderKeywords;
        for (int subShaderIndex = 0; subShaderIndex < runtimeShader->GetSubShaderCount(); ++subShaderIndex)
        {
            const Tintcraft::SubShader& subShader = runtimeShader->GetSubShader(subShaderIndex);
            for (int passIndex = 0; passIndex < subShader.GetValidPassCount(); ++passIndex)
            {
                Tintcraft::Pass* pass = subShader.GetPass(passIndex);
                // The insert comes last, so only normal passes enter the set; its second member is
                // false for a pass met before.
                if (pass == nullptr || pass->GetType() != Tintcraft::Pass::kPassNormal || !drawnPasses.insert(pass).second)
                    continue;
                Tintcraft::Program* program = ProgramWithMostVariants(*pass);
                if (program == nullptr)
                {
                    // Without a program there are no variants to step through, so one draw under
                    // the current keywords is enough.
                    combinationCount += DrawWarmupPass(*pass, properties, vbo);
                    continue;
                }
                if (!drawnPrograms.insert(program).second)
                    continue;
                for (int variant = 0; variant < program->GetSubProgramCount(); ++variant)
                {
                    // Set before the draw, since ApplyPass is not handed a variant and the choice
                    // reaches it through this global.
                    g_ShaderKeywords = program->GetKeywordSet(variant);
                    combinationCount += DrawWarmupPass(*pass, properties, vbo);
                }
            }
        }
        // Put back once per shader, after its last pass, so one shader's variants don't leak into
        // the next or into later rendering.
        g_ShaderKeywords = savedKeywords;
        ++shaderCount;
    }
    printf_console("Shader warmup: %i shaders %i combinations %.3fs\n", shaderCount, combinationCount, GetTimeSinceStartup() - start);
}
