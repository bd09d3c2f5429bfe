// Shader: the asset (class ID 48) that carries the text of one Tintcraft shader and, once parsed,
// the runtime shader built from it. A text that does not parse or that no subshader of can run
// draws with the shared built-in default (magenta) runtime shader and reports itself unsupported.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/ShaderDependencyList.h"

class ChannelAssigns;

namespace Tintcraft
{
class IntShader;
class Pass;
class PropertySheet;
}

class Shader : public TextAsset
{
    REGISTER_DERIVED_CLASS(Shader, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;

    bool MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // On the loading thread: the text is parsed on the main thread, on first need.
    void AwakeFromLoadThreaded() override;
    // The name declared in the text (empty until a parse has read one), not the stored name.
    const char* GetName() const override;
    using TextAsset::SetScript;
    // Stores the text without marking the object changed, parses it; whether it is supported.
    bool SetScript(const KorvaStr& text) override;
    KorvaStr GetScriptClassName() const override;

    // Builds the runtime shader from the text (the default one when it fails); every caller runs
    // PostLoad afterwards. Without a graphics device only the declared name is read, and the
    // text waits to be parsed.
    void Parse(const char* text, size_t length);
    // Chooses the active subshader, then finds the shader-wide shadow passes.
    void PostLoad();

    // The runtime shader, parsed first when the text still waits for it (or when it was dropped
    // without being flagged); the default runtime shader when unsupported; null only without a
    // graphics device or when the built-in default itself failed.
    Tintcraft::IntShader* GetShader();
    bool IsSupported() const;
    bool NeedsParsing() const { return m_NeedsParsing; }

    // Applies a pass; the channels the draw binds with, null for a grab pass or a bad index.
    const ChannelAssigns* SetPass(int subShaderIndex, int passIndex, uint32_t stateKey, const Tintcraft::PropertySheet* sheet);
    // The declared properties with their defaults in a new sheet the caller owns; null without a
    // runtime shader.
    Tintcraft::PropertySheet* MakeProperties();
    // First pass of any subshader (own ones, then fallback copies) with that light mode; null
    // when none.
    Tintcraft::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Tintcraft::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    // Null when the subshader forces no shadow casting; its own caster, else the shader-wide one.
    Tintcraft::Pass* GetShadowCasterPassToUse(int subShaderIndex);
    Tintcraft::Pass* GetShadowCollectorPassToUse(int subShaderIndex);
    // Neither a grab pass nor a pass whose state reads properties the shader does not declare.
    bool CanPassBeRecorded(int subShaderIndex, int passIndex);
    int GetActiveSubShaderIndex();
    // The first subshader whose tag has that value (shader tag ids), else -1.
    int GetSubShaderWithTagValue(int tagID, int valueID);
    // The shader a Dependency entry of the text names; null when none.
    Shader* GetDependency(const std::string& name);
    // Whether other is among the dependencies, directly or through them.
    bool IsDependentOn(PPtr<Shader> other) const;

    // -1 follows the global maximum; a change chooses the active subshader again.
    int GetMaximumShaderLOD();
    void SetMaximumShaderLOD(int lod);
    static int GetGlobalMaximumShaderLOD();
    // A new value makes every loaded shader choose its active subshader again.
    static void SetGLobalMaximumShaderLOD(int lod);

    const ShaderDependencyList& GetDependencies() const { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }

    static Shader* GetScreenClearShader() { return nullptr; }
    // The shared shader object whose runtime shader is the default one, made on first use.
    static Shader* GetDefault();
    static void LoadDefaultShaders();
    static void LoadDefaultTintcraftShader();
    // Deletes the default runtime shader; every shader that used it is left without one.
    static void UnloadDefaultTintcraftShader();
    // The ids of every loaded shader; those with a runtime shader of their own lose it and
    // wait to be parsed again.
    static void DeleteAllShaders(dynamic_array<int32_t>& ids);
    static void RecreateAllShaders(const dynamic_array<int32_t>& ids);
    static void ReloadAllShaders();

private:
    // Deletes an own runtime shader; the default one (or none) takes its place.
    void DropRuntimeShader();

    Tintcraft::IntShader* m_IntShader = nullptr;
    Tintcraft::Pass* m_ShadowCasterPass = nullptr;
    Tintcraft::Pass* m_ShadowCollectorPass = nullptr;
    KorvaStr m_ShaderName;
    ShaderDependencyList m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParsing = false;
    // Set while this shader's text is being built: a fallback or UsePass cycle that comes back
    // to it finds the default runtime shader instead of parsing it again.
    bool m_IsParsing = false;
};

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    // A written shader's dependencies are the ones its build resolved, so it is always baked.
    if (transfer.IsWriting())
    {
        bool baked = true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
    }
    else
    {
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    }
    transfer.Align();
}

// The built-in default text: unlit magenta with culling off, its subshader forced supported.
extern const char kDefaultShaderText[];
extern const size_t kDefaultShaderTextLength;

namespace Tintcraft
{
// Parses a text as the default runtime shader; logs "Default Shader has errors! Something is
// wrong." when it has errors. The caller owns the result.
IntShader* ParseDefaultTintcraftShader(const char* text, size_t length);
}

// Engine shutdown: deletes the default runtime shader and the shader library's state.
void CleanupShaders();
