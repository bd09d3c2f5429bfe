// A stage program's keyword variants and the choice among them.
#include "Runtime/Shaders/ShaderProgram.h"

#include <bit>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"

namespace Tintcraft
{
// Collects the variants of a stage program and picks one for the global keyword set. AddSubProgram
// fills two parallel arrays, variant and keyword set at the same index, up to a capacity fixed at
// construction. GetMatchingSubProgram scores those sets and remembers the winner until the
// keywords change or a variant is added. The shadow flag and component map are computed from the
// stored variants, so they are current only if computed after the last addition.
Program::Program(int capacity)
    : m_RefCount(1)
    , m_Capacity(capacity > 0 ? capacity : 0)
{
    m_SubPrograms = (SubProgram**)KORVA_CALLOC(kMemShader, m_Capacity > 0 ? m_Capacity : 1, sizeof(SubProgram*));
    m_KeywordSets = (ShaderKeywordSet*)KORVA_MALLOC_ALIGNED(kMemShader, sizeof(ShaderKeywordSet) * (size_t)(m_Capacity > 0 ? m_Capacity : 1), alignof(ShaderKeywordSet));
    for (int i = 0; i < (m_Capacity > 0 ? m_Capacity : 1); ++i)
        new (&m_KeywordSets[i]) ShaderKeywordSet();
}

Program::~Program()
{
    for (int i = 0; i < m_Count; ++i)
    {
        // Without a device no binding can remain to forget.
        if (IsGfxDevice())
            GetUncheckedGfxDevice().DestroySubProgram(m_SubPrograms[i]);
        else
            KORVA_DELETE(m_SubPrograms[i], kMemShader);
    }
    KORVA_FREE(kMemShader, m_SubPrograms);
    KORVA_FREE(kMemShader, m_KeywordSets);
}

void Program::Release()
{
    // fetch_sub returns the count before the subtraction, so exactly one caller sees 1 and
    // deletes, even when threads release together.
    if (m_RefCount.fetch_sub(1) == 1)
    {
        Program* self = this;
        KORVA_DELETE(self, kMemShader);
    }
}

void Program::AddSubProgram(SubProgram* subProgram, ShaderKeywordSet keywords)
{
    if (subProgram == nullptr)
        return;
    m_HasSubPrograms = true;
    const GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    if (gpuProgram != nullptr && gpuProgram->IsSupported() && m_Count < m_Capacity)
    {
        m_SubPrograms[m_Count] = subProgram;
        m_KeywordSets[m_Count] = keywords;
        ++m_Count;
        // The new variant may score higher under unchanged keywords, so the remembered choice is
        // dropped.
        m_CachedIndex = -1;
        return;
    }
    m_HasUnsupported = true;
    KORVA_DELETE(subProgram, kMemShader);
}

SubProgram* Program::GetMatchingSubProgram()
{
    // One copy of the global set serves both the scoring and the cache key, so the two agree.
    const ShaderKeywordSet global = g_ShaderKeywords;
    if (m_CachedIndex >= 0 && m_CachedKeywords == global)
        return m_SubPrograms[m_CachedIndex];
    int best = -1;
    if (m_Count > 0)
    {
        const uint64_t on = global.GetMask();
        // A 64-bit mask cannot score below 64 * -16 = -1024, so the first variant beats this start
        // value and a non-empty program yields a variant.
        int bestScore = INT32_MIN;
        for (int i = 0; i < m_Count; ++i)
        {
            const uint64_t wanted = m_KeywordSets[i].GetMask();
            // With only A on, {A} scores 1 and {A, B} scores 1 - 16 = -15, so {A} wins. With both
            // on they score 1 and 2.
            const int score = std::popcount(on & wanted) - 16 * std::popcount(~on & wanted);
            if (score > bestScore)
            {
                bestScore = score;
                best = i;
            }
        }
    }
    m_CachedKeywords = global;
    m_CachedIndex = best;
    return best >= 0 ? m_SubPrograms[best] : nullptr;
}

void Program::ComputeSupportsShadows()
{
    ShaderKeywordSet shadows;
    shadows.Enable(keywords::Create("SHADOWS_DEPTH"));
    shadows.Enable(keywords::Create("SHADOWS_SCREEN"));
    shadows.Enable(keywords::Create("SHADOWS_CUBE"));
    m_SupportsShadows = false;
    for (int i = 0; i < m_Count; ++i)
        m_SupportsShadows = m_SupportsShadows || (m_KeywordSets[i].GetMask() & shadows.GetMask()) != 0;
}

uint32_t Program::ComputeMeshComponentsAndShadows()
{
    ComputeSupportsShadows();
    uint32_t components = 0;
    for (int i = 0; i < m_Count; ++i)
        components |= m_SubPrograms[i]->GetChannels().GetTargetMap();
    return components;
}

void Program::CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* sheet) const
{
    for (int i = 0; i < m_Count; ++i)
    {
        const GpuProgramParameters* params = m_SubPrograms[i]->GetParams(0);
        if (params == nullptr)
            continue;
        const dynamic_array<GpuProgramParameters::TextureParameter>& textures = params->GetTextureParams();
        for (size_t unit = 0; unit < textures.size(); ++unit)
        {
            TextureDimension dimension;
            TexGenMode texGen;
            shaderprops::GetTexEnvInfo(sheet, textures[unit].m_Name, dimension, texGen);
            // These three modes generate coordinates from the normal, so the mesh must supply it.
            if (texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal)
                channels.Bind(kShaderChannelNormal, kVertexCompNormal);
            else if (texGen != kTexGenObject && unit < 8)
                channels.Bind(kShaderChannelTexCoord0, (VertexComponent)(kVertexCompTexCoord0 + unit));
        }
    }
}
}
