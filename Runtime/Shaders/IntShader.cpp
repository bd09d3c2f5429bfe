// The runtime shader: its fallback, linking, subshader choice by level of detail and rendering
// path, queue.
#include "Runtime/Shaders/IntShader.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Shaders/TintcraftParser.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Tintcraft
{
// Collects the subshaders of one shader and chooses among them by level of detail and rendering
// path. AddSubShader and ResolveFallback fill the list, LinkShader removes what the device cannot
// run, and PostLoad then stores its choices as indices into what is left. Any later change to the
// list makes those indices stale until PostLoad runs again.
IntShader::IntShader()
    : m_StateBlockProps(kMemShader)
{
}

IntShader::~IntShader()
{
    // The defaults are reference counted, so only this shader's reference is given up, while the
    // subshaders are owned outright and deleted.
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    for (SubShader*& subShader : m_SubShaders)
        KORVA_DELETE(subShader, kMemShader);
}

void IntShader::AddSubShader(SubShader* subShader)
{
    // Null is dropped here because the loops over the list dereference every entry without a
    // check.
    if (subShader != nullptr)
        m_SubShaders.push_back(subShader);
}

void IntShader::SetDefaultProperties(PropertySheet* properties)
{
    // The old sheet is released before the new one is stored, so passing the sheet already held
    // needs a reference of its own.
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    m_DefaultProperties = properties;
}

void IntShader::PostLoad()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->PostLoad();
    const int maxLOD = m_MaximumShaderLOD == -1 ? g_GlobalMaximumShaderLOD : m_MaximumShaderLOD;
    m_ActiveSubShader = -1;
    // For each path, takes the first subshader in list order that is within the limit and supports
    // the path. With levels 600, 300 and 200 and a limit of 400, index 0 is skipped and index 1
    // becomes active.
    for (int path = 0; path < kPathCount; ++path)
    {
        m_PathSubShader[path] = -1;
        for (int i = 0; i < (int)m_SubShaders.size(); ++i)
        {
            const SubShader& subShader = *m_SubShaders[i];
            if (subShader.m_LOD > maxLOD)
                continue;
            // The active subshader is the first one within the limit, whichever paths it supports,
            // so it is set before the path test.
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = i;
            if ((subShader.m_SupportedPaths & (1u << path)) != 0)
            {
                m_PathSubShader[path] = i;
                break;
            }
        }
    }
    // A path keeps its own subshader only when no earlier path prefers one before it; the
    // lightmapped vertex-lit path is left alone.
    for (int path : { 0, 2, 3 })
    {
        // With choices { 1, -1, 2, 0 }, path 2 is reset to -1 because path 0 prefers index 1,
        // which comes before 2. Path 3 keeps index 0, as nothing comes before it. Equal indices
        // are kept.
        if (m_PathSubShader[path] == -1)
            continue;
        for (int earlier = 0; earlier < path; ++earlier)
        {
            if (m_PathSubShader[earlier] != -1 && m_PathSubShader[earlier] < m_PathSubShader[path])
            {
                m_PathSubShader[path] = -1;
                break;
            }
        }
    }
    // When every subshader is above the limit, the first one is used anyway.
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;

    // These are set again on every call because a new limit can select a subshader without the
    // tags the previous one had.
    m_RenderQueue = 2000;
    m_IgnoreProjector = false;
    if (m_SubShaders.empty())
        return;
    const SubShader& active = *m_SubShaders[m_ActiveSubShader];
    const int queueValue = FindTag(active.m_Tags, "QUEUE");
    if (queueValue != -1)
    {
        const KorvaStr value = GetShaderTagName(queueValue);
        if (!ParseQueueAndOffset(value.c_str(), m_RenderQueue))
            ErrorString(("Undefined Queue: '" + value + "'").c_str());
    }
    m_IgnoreProjector = TagValueIs(active.m_Tags, "IGNOREPROJECTOR", "true");
}

void IntShader::SetMaximumShaderLOD(int lod)
{
    if (lod == m_MaximumShaderLOD)
        return;
    // The subshaders' own PostLoad runs again as well, so it has to bear repeated calls.
    m_MaximumShaderLOD = lod;
    PostLoad();
}

int IntShader::GetRenderQueue(int subShaderIndex) const
{
    // A subshader's own queue wins unless it is -1; an index out of range also takes the shader's
    // queue.
    if (subShaderIndex >= 0 && subShaderIndex < (int)m_SubShaders.size() && m_SubShaders[subShaderIndex]->m_RenderQueue != -1)
        return m_SubShaders[subShaderIndex]->m_RenderQueue;
    return m_RenderQueue;
}

int IntShader::GetTag(int tagID, bool currentSubShaderOnly) const
{
    if (m_SubShaders.empty())
        return -1;
    if (currentSubShaderOnly)
    {
        const TagMap& tags = m_SubShaders[m_ActiveSubShader]->m_Tags;
        const TagMap::const_iterator found = tags.find(tagID);
        return found != tags.end() ? found->second : -1;
    }
    // The first subshader that has the tag decides, whether or not the level of detail admits it.
    for (const SubShader* subShader : m_SubShaders)
    {
        const TagMap::const_iterator found = subShader->m_Tags.find(tagID);
        if (found != subShader->m_Tags.end())
            return found->second;
    }
    return -1;
}

const std::string* IntShader::GetDependency(const std::string& name) const
{
    // The first of several entries with the same name wins. The result points into m_Dependencies
    // and is valid only while that vector is unchanged.
    for (const std::pair<std::string, std::string>& dependency : m_Dependencies)
        if (dependency.first == name)
            return &dependency.second;
    return nullptr;
}

void IntShader::CreateStateBlocksForKey(uint32_t stateKey, const PropertySheet* sheet) const
{
    // Passes from m_PassCount on are left out, and the second bound keeps the index inside
    // m_Passes when it holds fewer.
    for (SubShader* subShader : m_SubShaders)
        for (int i = 0; i < subShader->m_PassCount && i < (int)subShader->m_Passes.size(); ++i)
            subShader->m_Passes[i]->GetState().BuildDeviceStates(stateKey, sheet);
}

PropertySheet* IntShader::MakeProperties() const
{
    if (m_DefaultProperties == nullptr)
        return KORVA_NEW(PropertySheet, kMemShader)();
    return KORVA_NEW(PropertySheet, kMemShader)(*m_DefaultProperties);
}

void IntShader::ResolveFallback(ShaderDependencyList& dependencies, bool useStoredDependencies)
{
    if (m_FallbackName.empty())
        return;
    Shader* fallback = FindTintcraftShader(m_FallbackName, dependencies, useStoredDependencies);
    IntShader* fallbackShader = fallback != nullptr ? fallback->GetShader() : nullptr;
    if (fallbackShader == nullptr)
    {
        // A missing fallback is only printed, and the shader goes on with its own subshaders.
        printf_console("Shader '%s': fallback shader '%s' not found\n", g_LastParsedShaderName.c_str(), m_FallbackName.c_str());
        return;
    }
    // Its subshaders are its own supported ones followed by its own fallback's copies.
    const int count = fallbackShader->GetSubShaderCount();
    for (int i = 0; i < count; ++i)
        AddSubShader(SubShader::CreateFromSubShader(fallbackShader->GetSubShader(i)));
}

void IntShader::LinkShader(ShaderDependencyList& dependencies, bool useStoredDependencies, ShaderErrors&)
{
    for (const std::pair<std::string, std::string>& dependency : m_Dependencies)
    {
        if (FindTintcraftShader(dependency.second, dependencies, useStoredDependencies) == nullptr)
            printf_console("Shader '%s': dependency '%s' shader '%s' not found\n", g_LastParsedShaderName.c_str(), dependency.first.c_str(), dependency.second.c_str());
    }
    // Walking backwards keeps the indices still to be visited valid after an erase. The list may
    // end up empty, which PostLoad and GetTag allow for.
    for (int i = (int)m_SubShaders.size() - 1; i >= 0; --i)
    {
        if (!m_SubShaders[i]->IsSubShaderSupported(m_DefaultProperties))
        {
            KORVA_DELETE(m_SubShaders[i], kMemShader);
            m_SubShaders.erase(m_SubShaders.begin() + i);
        }
    }
    // This follows the removal, so m_StateBlockProps takes no properties from deleted subshaders.
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->CollectChannels(m_DefaultProperties);
        for (int i = 0; i < subShader->m_PassCount && i < (int)subShader->m_Passes.size(); ++i)
            subShader->m_Passes[i]->GetState().FindPropsAffectingStateBlocks(m_DefaultProperties, m_StateBlockProps);
    }
}

void IntShader::MainThreadCleanup()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->MainThreadCleanup();
}
}
