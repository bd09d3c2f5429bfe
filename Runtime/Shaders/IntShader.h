// Tintcraft::IntShader: the runtime form of one parsed shader: its subshaders (its own, then
// copies of its fallback's), its declared properties with their defaults, and the choices made
// after loading: the active subshader by level of detail, the subshader each rendering path
// prefers, the render queue and the projector flag.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Shaders/ShaderDependencyList.h"

class ShaderErrors;

namespace Tintcraft
{
class ParserShader;
class PropertySheet;
class SubShader;

class IntShader
{
public:
    enum { kPathCount = 4 };

    IntShader();
    ~IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;

    // The runtime shader of a parse tree: its declared properties, its own subshaders, the
    // subshaders of its fallback, linked. Without useStoredDependencies the dependency list is
    // emptied and then holds the shaders the build looked up. Nothing keeps pointers into the tree.
    static IntShader* CreateFromParsedShader(const ParserShader& tree, ShaderDependencyList& dependencies, bool useStoredDependencies, ShaderErrors& errors);

    // Takes ownership.
    void AddSubShader(SubShader* subShader);
    // Takes over the caller's reference.
    void SetDefaultProperties(PropertySheet* properties);

    void PostLoad();
    void SetMaximumShaderLOD(int lod);
    int GetRenderQueue(int subShaderIndex) const;
    int GetTag(int tagID, bool currentSubShaderOnly) const;
    const std::string* GetDependency(const std::string& name) const;
    void CreateStateBlocksForKey(uint32_t stateKey, const PropertySheet* sheet) const;
    // A copy of the defaults, under the shader label; the caller owns it.
    PropertySheet* MakeProperties() const;
    // Appends copies of the fallback shader's subshaders (sharing their passes).
    void ResolveFallback(ShaderDependencyList& dependencies, bool useStoredDependencies);
    // Looks the Dependency entries up, deletes the subshaders the device cannot run, then
    // collects channels and the properties the remaining passes' state blocks read.
    void LinkShader(ShaderDependencyList& dependencies, bool useStoredDependencies, ShaderErrors& errors);
    void MainThreadCleanup();

    int GetSubShaderCount() const { return (int)m_SubShaders.size(); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[index]; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[m_ActiveSubShader]; }

    std::vector<SubShader*, stl_allocator<SubShader*, kMemShaderId> > m_SubShaders;
    int m_PathSubShader[kPathCount] = { -1, -1, -1, -1 };
    int m_ActiveSubShader = 0;
    int m_RenderQueue = 2000;
    // -1 takes g_GlobalMaximumShaderLOD.
    int m_MaximumShaderLOD = -1;
    bool m_IgnoreProjector = false;
    dynamic_array<int32_t> m_StateBlockProps;
    PropertySheet* m_DefaultProperties = nullptr;
    std::string m_CustomEditorName;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string> > m_Dependencies;
};
}
