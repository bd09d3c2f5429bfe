// Tintcraft::SubShader: an ordered list of passes with tags and a level of detail, one way of
// drawing a shader. Linking drops the passes the device cannot run; the rendering paths it serves
// and its shadow passes follow from the passes' light modes.
#pragma once

#include <cstdint>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Shaders/ShaderDependencyList.h"
#include "Runtime/Shaders/ShaderPass.h"

namespace Tintcraft
{
class ParserSubShader;
class PropertySheet;

class SubShader
{
public:
    SubShader();
    // Shares the passes; the path mask, flags, queue and collected names start empty.
    SubShader(const SubShader& other);
    SubShader& operator=(const SubShader&) = delete;
    ~SubShader();

    static SubShader* CreateFromSubShader(const SubShader& source);
    // Its passes in order; a UsePass shares the named passes of the first subshader of the shader
    // it names. Null when a UsePass appends no pass: the subshader is dropped.
    static SubShader* CreateFromParsedSubShader(const ParserSubShader& parsed, ShaderDependencyList& dependencies, bool useStoredDependencies, ShaderErrors& errors);

    // Takes over the caller's reference.
    void AddPass(Pass* pass);
    void PostLoad();
    // May remove passes; unsupported shadow passes stay, behind the counted ones.
    bool IsSubShaderSupported(const PropertySheet* sheet);
    void CollectChannels(const PropertySheet* sheet);
    // Appends (with a reference) every pass whose stored name equals the name exactly.
    void FindNamedPasses(const KorvaStr& name, dynamic_array<Pass*>& out) const;
    void InsertDefaultPass(Pass* pass);
    void MainThreadCleanup();

    int GetValidPassCount() const { return m_PassCount; }
    int GetTotalPassCount() const { return (int)m_Passes.size(); }
    Pass* GetPass(int index) const { return m_Passes[index]; }

    dynamic_array<Pass*> m_Passes;
    int m_PassCount = 0;
    TagMap m_Tags;
    uint32_t m_UsedVertexComponents = 0;
    dynamic_array<int32_t> m_PassProperties;
    int m_LOD = 0;
    uint32_t m_SupportedPaths = 0;
    bool m_HasForwardAddPass = false;
    bool m_ForwardAddFullShadows = false;
    bool m_OnlyShadowPasses = false;
    bool m_CastsShadows = true;
    int m_ShadowCasterPassIndex = -1;
    int m_ShadowCollectorPassIndex = -1;
    int m_RenderQueue = -1;
};

// The first counted pass whose "LIGHTMODE" tag names the light mode; -1 when none.
int FindLightModePass(const SubShader& subShader, ShaderPassType lightMode);
// A queue name ("Background", "Geometry", "AlphaTest", "Transparent", "Overlay", any letter case)
// with an optional signed offset; false, queue untouched, for anything else.
bool ParseQueueAndOffset(const char* text, int& queue);
}
