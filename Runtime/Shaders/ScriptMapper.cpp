// The shader name registry: its pairs, the lookup with the names of earlier releases, and the
// resolver of the shader build.
#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TintcraftParser.h"

namespace
{
// A hidden, unsaved shader (hide flags 13) made by code never takes a name from a stored one.
const int kRegistryHideAndDontSave = 13;

// One row of the table of renamed shaders. Both pointers refer to string literals, so rows own
// nothing and a name returned from the table stays valid for the whole run.
struct OldShaderName
{
    const char* oldName;
    const char* currentName;
};

// Shader names of earlier releases (some begin with a blank) and the names they go by now.
const OldShaderName kOldShaderNames[] = {
    { " VertexLit", "VertexLit" },
    { " Diffuse", "Diffuse" },
    { " Glossy", "Specular" },
    { " Bumped", "Bumped Diffuse" },
    { " BumpedSpecular", "Bumped Specular" },
    { "ParallaxBump/Diffuse", "Parallax Diffuse" },
    { "ParallaxBump/Specular", "Parallax Specular" },
    { "Alpha/VertexLit", "Transparent/VertexLit" },
    { "Alpha/Diffuse", "Transparent/Diffuse" },
    { "Alpha/Glossy", "Transparent/Specular" },
    { "Alpha/Bumped", "Transparent/Bumped Diffuse" },
    { "Alpha/BumpedSpecular", "Transparent/Bumped Specular" },
    { "ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse" },
    { "ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular" },
    { "Reflective/Glossy", "Reflective/Specular" },
    { "Reflective/Bumped", "Reflective/Bumped Diffuse" },
    { "Reflective/BumpedSpecular", "Reflective/Bumped Specular" },
    { "ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse" },
    { "ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular" },
    { "Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular" },
    { "Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse" },
    { "Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular" },
    { "Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit" },
    { "Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse" },
    { "Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular" },
    { "Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse" },
    { "Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular" },
    { "Diffuse Fast", "Legacy Shaders/Diffuse Fast" },
    { "Self-Illumin/Glossy", "Self-Illumin/Specular" },
    { "Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse" },
    { "Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular" },
    { "ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse" },
    { "ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular" },
    { " DiffuseDetail", "Diffuse Detail" },
    { " Diffuse (fast)", "Legacy Shaders/Diffuse Fast" },
    { " Decal", "Decal" },
    { "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse" },
};

// The shader with its text parsed and its subshader chosen: the build of the shader that looks
// it up reads its runtime shader.
Shader* Parsed(Shader* shader)
{
    // GetShader is called for its side effect, the waiting parse; its result is not needed. Null
    // passes through, so callers can hand in a failed lookup unchecked.
    if (shader != nullptr)
        shader->GetShader();
    return shader;
}
}

// Scans the table from the top and compares whole names byte by byte, so the leading blank and the
// case count: " Glossy" gives "Specular", while "Glossy" and " glossy" give null. One step must
// reach the final name, because callers do not look the result up again. That is why
// "Lightmapped/Glossy" maps straight to "Legacy Shaders/Lightmapped/Specular" and not to
// "Lightmapped/Specular", which is itself an old name.
const char* FindCurrentNameOfOldShaderName(const char* name)
{
    for (const OldShaderName& row : kOldShaderNames)
        if (strcmp(row.oldName, name) == 0)
            return row.currentName;
    return nullptr;
}

void NameToObjectMap::Add(const KorvaStr& name, PPtr<Shader> shader)
{
    // The old pair has to go first. An insert into m_ObjectToName leaves an existing entry as it
    // is, so a renamed shader would keep its old name there and be listed under both names in
    // m_NameToObject. Removing also moves a shader registered again behind the others of its name,
    // which matters to Find.
    Remove(shader);
    m_ObjectToName.insert(std::make_pair(shader, name));
    m_NameToObject.insert(std::make_pair(name, shader));
}

// Walks the whole by-name map, since that map is keyed by name and only the shader is given here.
// The cost therefore grows with the registry, for each Add as well.
bool NameToObjectMap::Remove(PPtr<Shader> shader)
{
    bool removed = false;
    for (NameToObject::iterator it = m_NameToObject.begin(); it != m_NameToObject.end();)
    {
        if (it->second == shader)
        {
            // Erasing invalidates the iterator, so the walk goes on from the one that erase
            // returns.
            it = m_NameToObject.erase(it);
            removed = true;
        }
        else
        {
            ++it;
        }
    }
    m_ObjectToName.erase(shader);
    return removed;
}

Shader* NameToObjectMap::Find(const KorvaStr& name) const
{
    Shader* result = nullptr;
    // Entries of equal name stand in the order they were inserted, so the loop meets the latest
    // registration last.
    const std::pair<NameToObject::const_iterator, NameToObject::const_iterator> range = m_NameToObject.equal_range(name);
    for (NameToObject::const_iterator it = range.first; it != range.second; ++it)
    {
        // A reference with instance ID 0 names no object and is passed over before any attempt to
        // resolve it.
        if (it->second.GetInstanceID() == 0)
            continue;
        Shader* shader = it->second;
        if (shader == nullptr)
            continue;
        // The first usable shader is taken whatever its flags; a later one replaces it unless all
        // the bits of 13 are set. With flags 0 then 13 the first stays, with 13 then 0 the second
        // wins, and flags 1 do not hold a shader back, because 1 & 13 is 1 and not 13.
        if (result == nullptr || (shader->GetHideFlags() & kRegistryHideAndDontSave) != kRegistryHideAndDontSave)
            result = shader;
    }
    return result;
}

// Derives the by-name map from the by-shader map, the only half that is transferred. Shaders that
// share a name are then inserted in the key order of m_ObjectToName, not in the order they were
// once registered.
void NameToObjectMap::Rebuild()
{
    m_NameToObject.clear();
    for (const ObjectToName::value_type& pair : m_ObjectToName)
        m_NameToObject.insert(std::make_pair(pair.second, pair.first));
}

ScriptMapper::ScriptMapper(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

ScriptMapper::~ScriptMapper()
{
}

Shader* ScriptMapper::FindShader(const KorvaStr& name) const
{
    // The exact name goes first, so a shader that really bears an old name is found before the one
    // the table points to.
    if (Shader* shader = m_Shaders.Find(name))
        return shader;
    const char* currentName = FindCurrentNameOfOldShaderName(name.c_str());
    return currentName != nullptr ? m_Shaders.Find(KorvaStr(currentName)) : nullptr;
}

// The name is read once, at this call. A shader whose name changes later has to be added again to
// be found under the new one.
void ScriptMapper::AddShader(Shader& shader)
{
    m_Shaders.Add(shader.GetScriptClassName(), PPtr<Shader>(&shader));
}

void ScriptMapper::AddBuiltinShader(const KorvaStr& name, PPtr<Shader> shader)
{
    m_Shaders.Add(name, shader);
}

ScriptMapper* GetScriptMapperPtr()
{
    return static_cast<ScriptMapper*>(GetManagerPtrFromContext(ManagerContext::kScriptMapper));
}

// For callers that know the registry exists: the pointer is dereferenced unchecked. Code that can
// run without the global managers uses GetScriptMapperPtr and tests for null.
ScriptMapper& GetScriptMapper()
{
    return *GetScriptMapperPtr();
}

Shader* FindTintcraftShader(const std::string& name, ShaderDependencyList& dependencies, bool useDependencies)
{
    // Resolving may parse another shader, which names the shader it read last.
    const std::string lastParsedName = Tintcraft::g_LastParsedShaderName;
    Shader* found = nullptr;
    if (useDependencies)
    {
        const char* currentName = FindCurrentNameOfOldShaderName(name.c_str());
        // The first entry that matches either name wins, in list order. The registry lookup
        // differs: it tries the exact name over all its shaders before the current one.
        for (size_t i = 0; i < dependencies.size() && found == nullptr; ++i)
        {
            if (dependencies[i].GetInstanceID() == 0)
                continue;
            // Parsing comes before the name is read, because the parse is what sets a shader's
            // name.
            Shader* shader = Parsed(dependencies[i]);
            if (shader == nullptr)
                continue;
            const KorvaStr shaderName = shader->GetScriptClassName();
            if (shaderName.compare(0, KorvaStr::npos, name.data(), name.size()) == 0 || (currentName != nullptr && shaderName == currentName))
                found = shader;
        }
    }
    else
    {
        // Without a registry (a player without its global managers) no name resolves.
        ScriptMapper* registry = GetScriptMapperPtr();
        found = Parsed(registry != nullptr ? registry->FindShader(KorvaStr(name.data(), name.size())) : nullptr);
        // The list takes each shader once: asking for "Diffuse" and then " Diffuse" finds the same
        // shader and leaves one entry.
        if (found != nullptr && std::find(dependencies.begin(), dependencies.end(), PPtr<Shader>(found)) == dependencies.end())
            dependencies.push_back(PPtr<Shader>(found));
    }
    // Shader::Parse takes its own name from this global once its text is built. Without the
    // restore, a shader that looked up another one during its build would end up with that other
    // shader's name.
    Tintcraft::g_LastParsedShaderName = lastParsedName;
    return found;
}

IMPLEMENT_CLASS(ScriptMapper)
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

IMPLEMENT_REGISTER_CLASS(ScriptMapper, nullptr, nullptr, nullptr)
