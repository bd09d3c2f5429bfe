// Subshaders: support on the device, rendering paths, shadow passes and the render queue.
#include "Runtime/Shaders/SubShader.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Tintcraft
{
namespace
{
// Decides what a subshader can do on the current device and what the renderer may use it for.
// IsSubShaderSupported filters the pass list first, then PostLoad reads the light modes and tags
// of what is left to fill the path mask, the shadow pass indices and the render queue. The two
// share m_Passes and m_PassCount: passes at or beyond the count are unsupported shadow passes that
// FindLightModePass does not see. The list holds one reference to each pass, so the code that
// adds, copies or drops a pass has to keep reference counts in step.
struct QueueName
{
    const char* name;
    int queue;
};

// Names are upper case because ParseQueueAndOffset raises its input first. No name is the
// beginning of another, so the order of the entries does not affect the match.
const QueueName kQueues[] = {
    { "BACKGROUND", 1000 }, { "GEOMETRY", 2000 }, { "ALPHATEST", 2450 }, { "TRANSPARENT", 3000 }, { "OVERLAY", 4000 },
};

bool IsShadowPass(const Pass& pass)
{
    return TagValueIs(pass.GetTags(), "LIGHTMODE", "SHADOWCASTER") || TagValueIs(pass.GetTags(), "LIGHTMODE", "SHADOWCOLLECTOR");
}
}

// Matches a queue name as a prefix and reads the rest as a decimal offset. "Geometry+1" becomes
// "GEOMETRY+1", matches 2000 and gives 2001.
bool ParseQueueAndOffset(const char* text, int& queue)
{
    if (text == nullptr)
        return false;
    KorvaStr upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    for (const QueueName& entry : kQueues)
    {
        const size_t length = strlen(entry.name);
        if (upper.size() < length || upper.compare(0, length, entry.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = entry.queue;
            return true;
        }
        const char* start = upper.c_str() + length;
        char* end = nullptr;
        const long offset = strtol(start, &end, 10);
        // When strtol consumes nothing, as with the "X" of "GeometryX", the name is not accepted
        // and queue keeps its old value. strtol skips leading blanks, so "AlphaTest 5" gives 2455.
        if (end != start)
        {
            queue = entry.queue + (int)offset;
            return true;
        }
    }
    return false;
}

int FindLightModePass(const SubShader& subShader, ShaderPassType lightMode)
{
    if (lightMode < 0 || lightMode >= kPassTypeCount)
        return -1;
    // Stops at the pass count, so an unsupported shadow pass parked behind the counted ones is not
    // found.
    for (int i = 0; i < subShader.m_PassCount && i < (int)subShader.m_Passes.size(); ++i)
    {
        const int value = FindTag(subShader.m_Passes[i]->GetTags(), "LIGHTMODE");
        if (value != -1 && StrICmp(GetShaderTagName(value).c_str(), kPassLightModeTypeNames[lightMode]) == 0)
            return i;
    }
    return -1;
}

SubShader::SubShader()
    : m_Passes(kMemShader)
    , m_PassProperties(kMemShader)
{
}

SubShader::SubShader(const SubShader& other)
    : m_Passes(other.m_Passes)
    , m_PassCount((int)other.m_Passes.size())
    , m_Tags(other.m_Tags)
    , m_UsedVertexComponents(other.m_UsedVertexComponents)
    , m_PassProperties(kMemShader)
    , m_LOD(other.m_LOD)
    , m_CastsShadows(other.m_CastsShadows)
    , m_ShadowCasterPassIndex(other.m_ShadowCasterPassIndex)
    , m_ShadowCollectorPassIndex(other.m_ShadowCollectorPassIndex)
{
    // Both copies release their passes on destruction, so the copy needs references of its own.
    for (Pass* pass : m_Passes)
        pass->Retain();
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

SubShader* SubShader::CreateFromSubShader(const SubShader& source)
{
    return KORVA_NEW(SubShader, kMemShader)(source);
}

void SubShader::AddPass(Pass* pass)
{
    if (pass == nullptr)
        return;
    m_Passes.push_back(pass);
    ++m_PassCount;
}

// Runs after IsSubShaderSupported when linking, since it relies on the filtered list and count. It
// can run again after tags change: the path mask and queue are rebuilt from scratch.
void SubShader::PostLoad()
{
    m_SupportedPaths = 0;
    m_ForwardAddFullShadows = false;
    bool alwaysPass = false;
    for (Pass* pass : m_Passes)
    {
        switch (pass->SetupPassOptions())
        {
            case kPassVertex: m_SupportedPaths |= 1; break;
            case kPassVertexLM:
            case kPassVertexLMRGBM: m_SupportedPaths |= 2; break;
            case kPassForwardBase: m_SupportedPaths |= 4; break;
            case kPassPrePassBase:
            case kPassPrePassFinal: m_SupportedPaths |= 8; break;
            // An additive forward pass sets flags but no path bit, so on its own it does not make
            // the subshader serve the forward path.
            case kPassForwardAdd:
                m_HasForwardAddPass = true;
                m_ForwardAddFullShadows = m_ForwardAddFullShadows || pass->GetState().GetSupportsFullForwardShadows();
                break;
            case kPassAlways: alwaysPass = true; break;
            default: break;
        }
    }
    // Passes without a path of their own count only if no other pass claimed one. The value 5 is
    // bits 1 and 4, the vertex and forward base paths; with a ForwardBase pass present the mask
    // stays 4.
    if (m_SupportedPaths == 0 && alwaysPass)
        m_SupportedPaths = 5;
    m_ShadowCasterPassIndex = FindLightModePass(*this, kPassShadowCaster);
    m_ShadowCollectorPassIndex = FindLightModePass(*this, kPassShadowCollector);
    if (TagValueIs(m_Tags, "ForceNoShadowCasting", "true"))
        m_CastsShadows = false;
    // Minus one means no queue of its own. It also remains when the tag fails to parse, because
    // the parser then leaves its output alone.
    m_RenderQueue = -1;
    const int queueValue = FindTag(m_Tags, "QUEUE");
    if (queueValue != -1)
    {
        const KorvaStr value = GetShaderTagName(queueValue);
        if (!ParseQueueAndOffset(value.c_str(), m_RenderQueue))
            ErrorString(("Undefined Queue: '" + value + "'").c_str());
    }
}

// Rebuilds the pass list in two parts, counted passes first and unsupported shadow passes last,
// and reports whether the subshader can be used. Passes left out of both parts are released here,
// as the list held their reference.
bool SubShader::IsSubShaderSupported(const PropertySheet* sheet)
{
    const bool fixedFunction = GetGraphicsCaps().hasFixedFunction;
    dynamic_array<Pass*> kept(kMemShader);
    // Unsupported shadow passes stay for the shadow code but go behind the counted passes, so
    // that dropping one from the count never drops a good pass after it.
    dynamic_array<Pass*> keptShadow(kMemShader);
    bool removed = false;
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        Pass* pass = m_Passes[i];
        if (pass->IsPassSupported(sheet))
        {
            kept.push_back(pass);
        }
        else if (IsShadowPass(*pass))
        {
            keptShadow.push_back(pass);
        }
        else if (!fixedFunction)
        {
            pass->Release();
            removed = true;
        }
        else if (TagValueIs(pass->GetTags(), "LIGHTMODE", "VertexLMRGBM"))
        {
            // Does not set removed, so losing this lightmap variant alone does not make the
            // subshader unsupported.
            pass->Release();
        }
        else
        {
            // Unsupported at once; the list stays whole for the caller to delete.
            for (size_t rest = i; rest < m_Passes.size(); ++rest)
                kept.push_back(m_Passes[rest]);
            m_PassCount = (int)kept.size();
            for (Pass* shadow : keptShadow)
                kept.push_back(shadow);
            m_Passes.swap(kept);
            return false;
        }
    }
    m_PassCount = (int)kept.size();
    for (Pass* shadow : keptShadow)
        kept.push_back(shadow);
    m_Passes.swap(kept);
    if (!removed)
        return true;
    if (m_Passes.empty())
        return false;
    // Reached only when a pass was dropped on a device without fixed function. What remains is
    // then usable for shadows alone, so a single ordinary pass among the rest rejects the whole
    // subshader.
    for (const Pass* pass : m_Passes)
        if (!IsShadowPass(*pass))
            return false;
    m_OnlyShadowPasses = true;
    return true;
}

void SubShader::CollectChannels(const PropertySheet* sheet)
{
    m_UsedVertexComponents = 0;
    for (Pass* pass : m_Passes)
        m_UsedVertexComponents |= pass->CollectPassChannels(sheet);
}

void SubShader::FindNamedPasses(const KorvaStr& name, dynamic_array<Pass*>& out) const
{
    for (Pass* pass : m_Passes)
    {
        if (pass->m_Name.size() == name.size() && memcmp(pass->m_Name.data(), name.data(), name.size()) == 0)
        {
            // Each pass handed out carries a reference that the receiver must release.
            pass->Retain();
            out.push_back(pass);
        }
    }
}

// Unlike AddPass, takes a reference of its own and leaves the caller's in place. Inserting at the
// front moves the other passes up by one, so shadow pass indices found earlier no longer match
// until PostLoad runs again.
void SubShader::InsertDefaultPass(Pass* pass)
{
    if (pass == nullptr)
        return;
    pass->Retain();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_PassCount;
}

void SubShader::MainThreadCleanup()
{
    for (Pass* pass : m_Passes)
        pass->MainThreadCleanup();
}
}
