// The shader name registry: ScriptMapper (class ID 94), the global manager that maps shader names
// to the game's Shader assets, retrying 37 names of earlier releases under their current names;
// and FindTintcraftShader, the resolver that the shader build looks names up with.
#pragma once

#include <map>
#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Shaders/ShaderDependencyList.h"

class Shader;

// Shaders by name and names by shader, always the same pairs. A shader has one name; several
// shaders may share one. Names compare byte-wise.
class NameToObjectMap
{
public:
    DECLARE_SERIALIZE(NameToObjectMap)

    typedef std::map<PPtr<Shader>, KorvaStr, std::less<PPtr<Shader> >, stl_allocator<std::pair<const PPtr<Shader>, KorvaStr>, kMemShaderId> > ObjectToName;
    typedef std::multimap<KorvaStr, PPtr<Shader>, std::less<KorvaStr>, stl_allocator<std::pair<const KorvaStr, PPtr<Shader> >, kMemShaderId> > NameToObject;

    // Registering a shader again renames it.
    void Add(const KorvaStr& name, PPtr<Shader> shader);
    // Whether any pair was removed.
    bool Remove(PPtr<Shader> shader);
    // Among the loaded or loadable shaders of exactly that name, the one stored last, except
    // that a hidden, unsaved shader (hide flags 13) never displaces an earlier one.
    Shader* Find(const KorvaStr& name) const;
    void Rebuild();

    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

class ScriptMapper : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(ScriptMapper, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    ScriptMapper(MemLabelId label, ObjectCreationMode mode);
    ~ScriptMapper() override;

    // The registry's references do not keep shaders loaded.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // By name; a name of an earlier release is tried once more under its current name.
    Shader* FindShader(const KorvaStr& name) const;
    // Under the shader's parsed name.
    void AddShader(Shader& shader);
    void AddBuiltinShader(const KorvaStr& name, PPtr<Shader> shader);

    const NameToObjectMap& GetShaders() const { return m_Shaders; }

private:
    NameToObjectMap m_Shaders;
};

ScriptMapper& GetScriptMapper();
ScriptMapper* GetScriptMapperPtr();

// The current name of a shader name of earlier releases; null for any other name.
const char* FindCurrentNameOfOldShaderName(const char* name);

// The shader the build of another shader means by a name: with useDependencies, only among the
// dependencies (the shader was baked with them); otherwise through the registry, and the found
// shader joins the dependencies. A shader found whose text waits to be parsed is parsed first.
// The parser's last parsed name is the same before and after.
Shader* FindTintcraftShader(const std::string& name, ShaderDependencyList& dependencies, bool useDependencies);

template<class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    // Of two stored pairs of one shader the first is kept; the names follow the stored pairs.
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    if (transfer.IsReading())
        Rebuild();
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Shaders, "m_Shaders");
}
