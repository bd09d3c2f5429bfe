// A material's passes: its keywords join the global set for the call; where the device records,
// a pass is recorded into a display list the first time and replayed while the keyword set (and,
// for normal passes, the fog mode) it was recorded under still holds and no property changed.
#include "Runtime/Shaders/Material.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderState.h"

PROFILER_INFORMATION(gSetShadowCasterPass, "Shader.SetShadowCasterPass", kProfilerRender);
PROFILER_INFORMATION(gSetShadowCollectorPass, "Shader.SetShadowCollectorPass", kProfilerRender);

namespace Korva
{
namespace
{
// The global keywords with the material's added, for as long as the scope lasts; the global set
// is restored on every way out.
class MaterialKeywordScope
{
public:
    explicit MaterialKeywordScope(ShaderKeywordSet materialKeywords) : m_Saved(g_ShaderKeywords)
    {
        g_ShaderKeywords.SetMask(m_Saved.GetMask() | materialKeywords.GetMask());
    }
    ~MaterialKeywordScope() { g_ShaderKeywords = m_Saved; }
    MaterialKeywordScope(const MaterialKeywordScope&) = delete;
    MaterialKeywordScope& operator=(const MaterialKeywordScope&) = delete;

private:
    ShaderKeywordSet m_Saved;
};

void ReleaseRecording(CachedShaderPass& entry)
{
    if (entry.displayList != nullptr)
        entry.displayList->Release();
    entry.displayList = nullptr;
}

// Ends a recording into the entry; a device that rejects it leaves the entry empty.
bool EndRecordingInto(CachedShaderPass& entry)
{
    GfxDisplayList* recorded = nullptr;
    if (!GetGfxDevice().EndRecording(&recorded) || recorded == nullptr)
        return false;
    entry.displayList = recorded;
    return true;
}
}

CachedSubShader& Material::GetCachedSubShader(int subShaderIndex)
{
    if ((int)m_CachedSubShaders.size() <= subShaderIndex)
        m_CachedSubShaders.resize((size_t)subShaderIndex + 1);
    return m_CachedSubShaders[(size_t)subShaderIndex];
}

CachedShaderPass& Material::GetCachedPass(int subShaderIndex, int passIndex)
{
    dynamic_array<CachedShaderPass>& passes = GetCachedSubShader(subShaderIndex).passes;
    if ((int)passes.size() <= passIndex)
        passes.resize_initialized((size_t)passIndex + 1, CachedShaderPass {});
    return passes[(size_t)passIndex];
}

const ChannelAssigns* Material::SetPass(int passIndex, int subShaderIndex, bool allowRecording)
{
    const MaterialKeywordScope keywords(m_ShaderKeywordSet);
    Shader* shader = GetShader();
    EnsureProperties();
    if (m_PropertiesDirty)
        InvalidateDisplayLists();
    // Indices out of any range reach the shader, which refuses them, without a cache entry.
    if (!allowRecording || shader == nullptr || passIndex < 0 || subShaderIndex < 0)
        return shader != nullptr ? shader->SetPass(subShaderIndex, passIndex, m_StateKeyHash, m_Properties) : nullptr;

    CachedShaderPass& entry = GetCachedPass(subShaderIndex, passIndex);
    if (entry.displayList != nullptr)
    {
        if (entry.keywords == g_ShaderKeywords && entry.fogMode == (int32_t)Tintcraft::g_GlobalFogMode)
        {
            entry.displayList->Call();
            return entry.channelAssigns;
        }
        ReleaseRecording(entry);
    }

    const bool recording = shader->CanPassBeRecorded(subShaderIndex, passIndex) && GetGfxDevice().BeginRecording();
    const ChannelAssigns* channels = shader->SetPass(subShaderIndex, passIndex, m_StateKeyHash, m_Properties);
    // Found again: nothing may have moved the entry while the pass was applied.
    CachedShaderPass& recorded = GetCachedPass(subShaderIndex, passIndex);
    if (recording && EndRecordingInto(recorded))
    {
        recorded.channelAssigns = channels;
        recorded.keywords = g_ShaderKeywords;
        recorded.fogMode = (int32_t)Tintcraft::g_GlobalFogMode;
    }
    return channels;
}

const ChannelAssigns* Material::SetPassWithShader(int passIndex, Shader& shader, int subShaderIndex)
{
    if (&shader == GetShaderWithoutDefault())
        return SetPass(passIndex, subShaderIndex, true);
    const MaterialKeywordScope keywords(m_ShaderKeywordSet);
    EnsureProperties();
    return shader.SetPass(subShaderIndex, passIndex, m_StateKeyHash, m_Properties);
}

const ChannelAssigns* Material::SetShadowCasterPass(int subShaderIndex)
{
    return SetShadowPass(subShaderIndex, true);
}

const ChannelAssigns* Material::SetShadowCollectorPass(int subShaderIndex)
{
    return SetShadowPass(subShaderIndex, false);
}

const ChannelAssigns* Material::SetShadowPass(int subShaderIndex, bool caster)
{
    const MaterialKeywordScope keywords(m_ShaderKeywordSet);
    ProfilerInformation& sample = caster ? gSetShadowCasterPass : gSetShadowCollectorPass;
    PROFILER_AUTO(sample, this);
    Shader* shader = GetShader();
    Tintcraft::Pass* pass = shader == nullptr ? nullptr : caster ? shader->GetShadowCasterPassToUse(subShaderIndex) : shader->GetShadowCollectorPassToUse(subShaderIndex);
    EnsureProperties();
    if (m_PropertiesDirty)
        InvalidateDisplayLists();
    // Callers check that a shadow pass exists; one that does not draws nothing.
    if (pass == nullptr || subShaderIndex < 0)
        return nullptr;

    CachedSubShader& cached = GetCachedSubShader(subShaderIndex);
    CachedShaderPass& entry = caster ? cached.shadowCaster : cached.shadowCollector;
    if (entry.displayList != nullptr)
    {
        // Shadow passes keep no fog: only the keywords are the key.
        if (entry.keywords == g_ShaderKeywords)
        {
            entry.displayList->Call();
            return entry.channelAssigns;
        }
        ReleaseRecording(entry);
    }

    const bool recording = pass->GetType() != Tintcraft::Pass::kPassGrab && !pass->GetState().HasPropertyDrivenStates() && GetGfxDevice().BeginRecording();
    const ChannelAssigns* channels = pass->ApplyPass(m_StateKeyHash, m_Properties);
    CachedSubShader& recordedSubShader = GetCachedSubShader(subShaderIndex);
    CachedShaderPass& recorded = caster ? recordedSubShader.shadowCaster : recordedSubShader.shadowCollector;
    if (recording && EndRecordingInto(recorded))
    {
        recorded.channelAssigns = channels;
        recorded.keywords = g_ShaderKeywords;
    }
    return channels;
}

const ChannelAssigns* Material::SetShadowCasterPassWithShader(Shader& shader, int subShaderIndex)
{
    if (&shader == GetShaderWithoutDefault())
        return SetShadowCasterPass(subShaderIndex);
    return SetShadowPassWithShader(shader, subShaderIndex, true);
}

const ChannelAssigns* Material::SetShadowCollectorPassWithShader(Shader& shader, int subShaderIndex)
{
    if (&shader == GetShaderWithoutDefault())
        return SetShadowCollectorPass(subShaderIndex);
    return SetShadowPassWithShader(shader, subShaderIndex, false);
}

const ChannelAssigns* Material::SetShadowPassWithShader(Shader& shader, int subShaderIndex, bool caster)
{
    const MaterialKeywordScope keywords(m_ShaderKeywordSet);
    ProfilerInformation& sample = caster ? gSetShadowCasterPass : gSetShadowCollectorPass;
    PROFILER_AUTO(sample, this);
    EnsureProperties();
    Tintcraft::Pass* pass = caster ? shader.GetShadowCasterPassToUse(subShaderIndex) : shader.GetShadowCollectorPassToUse(subShaderIndex);
    return pass != nullptr ? pass->ApplyPass(m_StateKeyHash, m_Properties) : nullptr;
}

void Material::InvalidateDisplayLists()
{
    for (CachedSubShader& subShader : m_CachedSubShaders)
    {
        for (CachedShaderPass& pass : subShader.passes)
            ReleaseRecording(pass);
        ReleaseRecording(subShader.shadowCaster);
        ReleaseRecording(subShader.shadowCollector);
    }
    m_PropertiesDirty = false;
}
} // namespace Korva
