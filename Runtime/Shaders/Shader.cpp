// The Shader asset: parsing with the fall-back to the built-in default, the shadow passes, the
// pass and level-of-detail operations, and dropping and rebuilding every parsed shader around a
// graphics-device reset.
#include "Runtime/Shaders/Shader.h"

#include <set>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ParseTree.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParseEntry.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/GfxDevice/TintcraftAllocationRoot.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Shaders/TintcraftParser.h"
#include "Runtime/Utilities/LogAssert.h"

PROFILER_INFORMATION(gSetPassProfile, "Shader.SetPass", kProfilerRender);
PROFILER_INFORMATION(gShaderParseProfile, "Shader.Parse", kProfilerRender);

// One pass without culling that combines to the constant colour (1,0,1,1), a bright magenta.
// Shaders that cannot be built draw with it.
const char kDefaultShaderText[] = "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off SetTexture[_Dummy] { constantColor (1,0,1,1) combine constant }}}\t \n}";
// The array's size counts the terminating zero, which is not part of the text handed to the
// parser.
const size_t kDefaultShaderTextLength = sizeof(kDefaultShaderText) - 1;

namespace
{
// One runtime shader shared by every Shader that has none of its own. Code that deletes an
// m_IntShader must compare it with this pointer first; only UnloadDefaultTintcraftShader deletes
// it. It is null until a device exists and again after an unload.
Tintcraft::IntShader* gDefaultTintcraftShader = nullptr;
// The Shader object that wraps the shared default, made on demand by GetDefault.
Shader* gDefaultShader = nullptr;

// Hidden in the hierarchy, not saved, not editable.
const int kShaderHideAndDontSave = 13;

// The first pass with the light mode, over every subshader (own ones before fallback copies)
// and every pass the subshader keeps.
Tintcraft::Pass* FindShaderWideLightModePass(const Tintcraft::IntShader* shader, Tintcraft::ShaderPassType lightMode)
{
    if (shader == nullptr)
        return nullptr;
    for (int s = 0; s < shader->GetSubShaderCount(); ++s)
    {
        const Tintcraft::SubShader& subShader = shader->GetSubShader(s);
        for (int p = 0; p < subShader.GetTotalPassCount(); ++p)
        {
            Tintcraft::Pass* pass = subShader.GetPass(p);
            const int value = Tintcraft::FindTag(pass->GetTags(), "LIGHTMODE");
            // The tag's value is an ID, so the mode's name is turned into its ID and the two
            // numbers are compared. The test for -1 comes first, so a pass without the tag never
            // matches.
            if (value != -1 && value == Tintcraft::GetShaderTagID(KorvaStr(Tintcraft::kPassLightModeTypeNames[lightMode])))
                return pass;
        }
    }
    return nullptr;
}

// The small block holds no data; it exists to be an allocation root that shader memory is booked
// under. Repeated calls do nothing.
void CreateTintcraftContainer()
{
    if (Tintcraft::gTintcraftContainer != nullptr)
        return;
    Tintcraft::gTintcraftContainer = KORVA_MALLOC(kMemShader, 4);
    assign_allocation_root(Tintcraft::gTintcraftContainer, kMemShader, "Tintcraft", "");
}

void GetLoadedShaders(dynamic_array<Object*, alignof(Object*)>& shaders)
{
    Object::FindObjectsOfType(kShaderClassID, &shaders, false);
}
}

namespace Tintcraft
{
// Errors are only logged, and the result is returned either way, so it can be null. The dependency
// list is local and dropped, and the parse tree belongs to the caller of ParseShader, so it is
// deleted here.
IntShader* ParseDefaultTintcraftShader(const char* text, size_t length)
{
    ShaderDependencyList dependencies;
    ShaderErrors errors;
    ParserShader* tree = nullptr;
    IntShader* shader = ParseShader(text, length, dependencies, false, &tree, errors, GetGfxDevice().GetRenderer());
    if (errors.HasErrors())
        ErrorString("Default Shader has errors! Something is wrong.");
    KORVA_DELETE(tree, kMemShader);
    return shader;
}
}

Shader::Shader(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_ShaderName(KorvaStr::allocator_type(label))
{
    // The default runtime shader makes device objects: it is built on the main thread, once a
    // device exists; a shader made before then waits for its first parse.
    if (gDefaultTintcraftShader == nullptr && mode != kCreateOnLoadingThread && IsGfxDevice())
    {
        CreateTintcraftContainer();
        Tintcraft::TintcraftAllocationScope allocationScope;
        Tintcraft::InitTintcraft();
        LoadDefaultTintcraftShader();
    }
    // Every shader starts out on the shared default, or on null when there is no device yet.
    m_IntShader = gDefaultTintcraftShader;
    if (mode != kCreateOnLoadingThread)
        PostLoad();
}

Shader::~Shader()
{
    // Frees the shader's own runtime shader but leaves the shared default alone, which other
    // shaders may still use.
    DropRuntimeShader();
    // Without this GetDefault would go on returning the destroyed object; cleared, it makes a new
    // one.
    if (gDefaultShader == this)
        gDefaultShader = nullptr;
}

// Puts the shader back on the shared default, or on null if that is not loaded. The two shadow
// passes point into the runtime shader, so they are cleared together with it.
void Shader::DropRuntimeShader()
{
    if (m_IntShader != gDefaultTintcraftShader)
        KORVA_DELETE(m_IntShader, kMemShader);
    m_IntShader = gDefaultTintcraftShader;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

bool Shader::MainThreadCleanup()
{
    // The shared default is left out, because cleaning it up for one shader would affect the
    // others that use it.
    if (m_IntShader != nullptr && m_IntShader != gDefaultTintcraftShader)
        m_IntShader->MainThreadCleanup();
    return true;
}

// Parses the loaded text at once. The allocation root books the memory made on the way under this
// shader, and it is popped only if the push took effect.
void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    const bool pushed = push_allocation_root(this, false);
    Super::AwakeFromLoad(mode);
    Parse(m_Script.data(), m_Script.size());
    PostLoad();
    if (pushed)
        pop_allocation_root();
}

// No parsing happens here. The default is exchanged for null and the shader marked as waiting, so
// the first GetShader with a device does the work.
void Shader::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    if (m_IntShader == gDefaultTintcraftShader)
    {
        m_IntShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCollectorPass = nullptr;
        m_NeedsParsing = true;
    }
}

// The pointer refers to the stored name and holds only until the next parse assigns a new one.
const char* Shader::GetName() const
{
    return m_ShaderName.c_str();
}

bool Shader::SetScript(const KorvaStr& text)
{
    // The text must be stored first, because Parse is handed m_Script and not the argument.
    SetScriptDontDirty(text);
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    Parse(m_Script.data(), m_Script.size());
    PostLoad();
    return IsSupported();
}

KorvaStr Shader::GetScriptClassName() const
{
    return m_ShaderName;
}

void Shader::Parse(const char* text, size_t length)
{
    PROFILER_AUTO(gShaderParseProfile, this);
    // A shader can come back to itself while it is built, for example when its text names a shader
    // whose lookup leads here again. The inner call returns at once and the outer one completes
    // the build.
    if (m_IsParsing)
        return;
    m_IsParsing = true;
    const bool pushed = push_allocation_root(this, false);

    m_NeedsParsing = false;
    // The default stands in from here on, so that a lookup that comes back to this shader
    // while it is being built never reaches a deleted runtime shader.
    DropRuntimeShader();
    // The default may be missing because this shader was made before the device or because a
    // device reset unloaded it. DropRuntimeShader has then left null in m_IntShader, so the fresh
    // default has to be assigned by hand.
    if (gDefaultTintcraftShader == nullptr && IsGfxDevice())
    {
        LoadDefaultTintcraftShader();
        m_IntShader = gDefaultTintcraftShader;
    }

    Tintcraft::ParserShader* tree = nullptr;
    ShaderErrors errors;
    Tintcraft::IntShader* built = nullptr;
    if (IsGfxDevice())
    {
        built = Tintcraft::ParseShader(text, length, m_Dependencies, m_ShaderIsBaked, &tree, errors, GetGfxDevice().GetRenderer());
    }
    else
    {
        // Nothing can be built without a device; the name is known, the build waits.
        tree = Tintcraft::PreParseShader(text, length, kGfxRendererOpenGL, errors);
        // Set again after being cleared above, so that GetShader repeats the parse once a device
        // exists.
        m_NeedsParsing = true;
    }
    KORVA_DELETE(tree, kMemShader);
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    // The parser leaves the name in a global, which is read here. This relies on lookups made
    // during the build restoring it, as FindTintcraftShader does.
    m_ShaderName.assign(Tintcraft::g_LastParsedShaderName.data(), Tintcraft::g_LastParsedShaderName.size());

    // Applies when the hardware has no fixed-function pipeline and the first subshader kept
    // nothing but shadow passes. Both shaders are checked for subshaders before one is accessed.
    if (built != nullptr && gDefaultTintcraftShader != nullptr && !GetGraphicsCaps().hasFixedFunction && built->GetSubShaderCount() > 0
        && built->GetSubShader(0).m_OnlyShadowPasses && gDefaultTintcraftShader->GetSubShaderCount() > 0)
    {
        // Only shadow passes could stay: the default pass draws it in front of them.
        printf_console("Unsupported: %s\n", m_ShaderName.c_str());
        Tintcraft::SubShader& defaultSubShader = gDefaultTintcraftShader->GetActiveSubShader();
        if (defaultSubShader.GetTotalPassCount() > 0)
            built->GetSubShader(0).InsertDefaultPass(defaultSubShader.GetPass(0));
    }
    if (built == nullptr)
    {
        // While the build merely waits for a device nothing is known about support, so the message
        // is held back.
        if (!m_NeedsParsing)
            printf_console("Unsupported: %s\n", m_ShaderName.c_str());
    }
    else if (built->GetSubShaderCount() == 0)
    {
        // The name comes from the text: it is a value of the message, never its format.
        ErrorStringObject((std::string("No valid subshaders in '") + GetName() + "'.shader").c_str(), this);
        KORVA_DELETE(built, kMemShader);
    }
    else
    {
        // The new runtime shader is put in place only once it is complete. Callers run PostLoad
        // next, which finds the shadow passes that were cleared here.
        m_IntShader = built;
    }

    if (pushed)
        pop_allocation_root();
    m_IsParsing = false;
}

// Has to follow each change of m_IntShader, since the cached shadow passes point into it. Without
// a runtime shader there is nothing to search and the passes stay as they are.
void Shader::PostLoad()
{
    if (m_IntShader == nullptr)
        return;
    m_IntShader->PostLoad();
    m_ShadowCasterPass = FindShaderWideLightModePass(m_IntShader, Tintcraft::kPassShadowCaster);
    m_ShadowCollectorPass = FindShaderWideLightModePass(m_IntShader, Tintcraft::kPassShadowCollector);
}

// The gate through which waiting shaders get parsed, on first use. Without a device, or while this
// shader is being parsed, it returns what is there: the default or null. Callers therefore check
// for null.
Tintcraft::IntShader* Shader::GetShader()
{
    if ((m_NeedsParsing || m_IntShader == nullptr) && !m_IsParsing && IsGfxDevice())
    {
        Parse(m_Script.data(), m_Script.size());
        PostLoad();
    }
    return m_IntShader;
}

bool Shader::IsSupported() const
{
    // A comparison with the shared default and nothing more; unlike GetShader it does not start a
    // waiting parse.
    return m_IntShader != gDefaultTintcraftShader;
}

const ChannelAssigns* Shader::SetPass(int subShaderIndex, int passIndex, uint32_t stateKey, const Tintcraft::PropertySheet* sheet)
{
    PROFILER_AUTO(gSetPassProfile, this);
    Tintcraft::IntShader* shader = GetShader();
    // The order of the tests matters: the subshader index is proven valid before that subshader is
    // asked for its pass count. Bad indices log an error and return null, so nothing is applied.
    if (shader == nullptr || subShaderIndex < 0 || subShaderIndex >= shader->GetSubShaderCount()
        || passIndex < 0 || passIndex >= shader->GetSubShader(subShaderIndex).GetTotalPassCount())
    {
        ErrorStringObject("Shader pass index out of range", this);
        return nullptr;
    }
    return shader->GetSubShader(subShaderIndex).GetPass(passIndex)->ApplyPass(stateKey, sheet);
}

Tintcraft::PropertySheet* Shader::MakeProperties()
{
    Tintcraft::IntShader* shader = GetShader();
    return shader != nullptr ? shader->MakeProperties() : nullptr;
}

// Picks in three steps: none if the subshader casts no shadows, else its own caster pass, else the
// first caster pass of the whole shader. With an own index of 2 pass 2 is returned; with -1 the
// result may belong to another subshader, or be null if the shader has none.
Tintcraft::Pass* Shader::GetShadowCasterPassToUse(int subShaderIndex)
{
    // Called before m_ShadowCasterPass is read, because a waiting parse fills that pointer in.
    Tintcraft::IntShader* shader = GetShader();
    if (shader == nullptr || subShaderIndex < 0 || subShaderIndex >= shader->GetSubShaderCount())
        return nullptr;
    const Tintcraft::SubShader& subShader = shader->GetSubShader(subShaderIndex);
    if (!subShader.m_CastsShadows)
        return nullptr;
    if (subShader.m_ShadowCasterPassIndex >= 0)
        return subShader.GetPass(subShader.m_ShadowCasterPassIndex);
    return m_ShadowCasterPass;
}

// Chooses like the caster variant, but without a test of whether the subshader casts shadows.
Tintcraft::Pass* Shader::GetShadowCollectorPassToUse(int subShaderIndex)
{
    Tintcraft::IntShader* shader = GetShader();
    if (shader == nullptr || subShaderIndex < 0 || subShaderIndex >= shader->GetSubShaderCount())
        return nullptr;
    const Tintcraft::SubShader& subShader = shader->GetSubShader(subShaderIndex);
    if (subShader.m_ShadowCollectorPassIndex >= 0)
        return subShader.GetPass(subShader.m_ShadowCollectorPassIndex);
    return m_ShadowCollectorPass;
}

bool Shader::CanPassBeRecorded(int subShaderIndex, int passIndex)
{
    Tintcraft::IntShader* shader = GetShader();
    if (shader == nullptr || subShaderIndex < 0 || subShaderIndex >= shader->GetSubShaderCount()
        || passIndex < 0 || passIndex >= shader->GetSubShader(subShaderIndex).GetTotalPassCount())
        return false;
    const Tintcraft::Pass* pass = shader->GetSubShader(subShaderIndex).GetPass(passIndex);
    // Grab passes and passes whose states are driven by properties are refused. Indices out of
    // range give a plain false, without the error that SetPass logs.
    return pass->GetType() != Tintcraft::Pass::kPassGrab && !pass->GetState().HasPropertyDrivenStates();
}

int Shader::GetActiveSubShaderIndex()
{
    Tintcraft::IntShader* shader = GetShader();
    return shader != nullptr ? shader->m_ActiveSubShader : 0;
}

// Returns the first subshader whose tag has exactly this value: if subshaders 1 and 2 both match,
// the answer is 1. A missing tag, a different value or a missing runtime shader gives -1.
int Shader::GetSubShaderWithTagValue(int tagID, int valueID)
{
    Tintcraft::IntShader* shader = GetShader();
    if (shader == nullptr)
        return -1;
    for (int i = 0; i < shader->GetSubShaderCount(); ++i)
    {
        const Tintcraft::TagMap& tags = shader->GetSubShader(i).m_Tags;
        const Tintcraft::TagMap::const_iterator found = tags.find(tagID);
        if (found != tags.end() && found->second == valueID)
            return i;
    }
    return -1;
}

// Goes from the dependency's key to a shader name in the runtime shader, then from that name to a
// Shader. When the shader is not baked, the lookup can append to m_Dependencies, so this call may
// change the object.
Shader* Shader::GetDependency(const std::string& name)
{
    Tintcraft::IntShader* shader = GetShader();
    if (shader == nullptr)
        return nullptr;
    const std::string* shaderName = shader->GetDependency(name);
    if (shaderName == nullptr || shaderName->empty())
        return nullptr;
    return FindTintcraftShader(*shaderName, m_Dependencies, m_ShaderIsBaked);
}

// Searches the stored references depth first with an explicit stack. With A listing B and B
// listing A, a question about C visits each once and ends with false. A shader counts as dependent
// on itself only if some chain leads back to it.
bool Shader::IsDependentOn(PPtr<Shader> other) const
{
    // Stored dependencies can form a cycle: every shader is walked once.
    std::set<int> visited;
    dynamic_array<const Shader*> pending(kMemTempAlloc);
    pending.push_back(this);
    visited.insert(GetInstanceID());
    while (!pending.empty())
    {
        const Shader* shader = pending.back();
        pending.pop_back();
        // The direct references are compared before one is resolved, so a dependency that cannot
        // be loaded is still recognised.
        for (const PPtr<Shader>& dependency : shader->m_Dependencies)
            if (dependency == other)
                return true;
        for (const PPtr<Shader>& dependency : shader->m_Dependencies)
        {
            if (!visited.insert(dependency.GetInstanceID()).second)
                continue;
            const Shader* resolved = dependency;
            if (resolved != nullptr)
                pending.push_back(resolved);
        }
    }
    return false;
}

int Shader::GetMaximumShaderLOD()
{
    Tintcraft::IntShader* shader = GetShader();
    return shader != nullptr ? shader->m_MaximumShaderLOD : -1;
}

void Shader::SetMaximumShaderLOD(int lod)
{
    Tintcraft::IntShader* shader = GetShader();
    // The limit is held by the runtime shader and not by this object, so it lasts only as long as
    // that runtime shader does.
    if (shader != nullptr)
        shader->SetMaximumShaderLOD(lod);
}

int Shader::GetGlobalMaximumShaderLOD()
{
    return Tintcraft::g_GlobalMaximumShaderLOD;
}

// An unchanged value returns early, which avoids a walk over all loaded shaders. Otherwise each
// runtime shader runs its PostLoad again under the new limit.
void Shader::SetGLobalMaximumShaderLOD(int lod)
{
    if (lod == Tintcraft::g_GlobalMaximumShaderLOD)
        return;
    Tintcraft::g_GlobalMaximumShaderLOD = lod;
    dynamic_array<Object*, alignof(Object*)> shaders(kMemTempAlloc);
    GetLoadedShaders(shaders);
    for (Object* object : shaders)
    {
        // Read directly instead of through GetShader, so that changing the limit does not parse
        // waiting shaders. Those get their PostLoad after the parse.
        Tintcraft::IntShader* shader = static_cast<Shader*>(object)->m_IntShader;
        if (shader != nullptr)
            shader->PostLoad();
    }
}

Shader* Shader::GetDefault()
{
    if (gDefaultShader != nullptr)
        return gDefaultShader;
    CreateTintcraftContainer();
    const bool pushed = push_allocation_root(Tintcraft::gTintcraftContainer, false);
    Shader* shader = KORVA_NEW(Shader, kMemBaseObject)(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    Object::AllocateAndAssignInstanceID(shader);
    // Recorded before Reset and PostLoad, so a nested call to GetDefault returns this object
    // instead of making a second one.
    gDefaultShader = shader;
    shader->Reset();
    // Null if there is no device yet; LoadDefaultTintcraftShader fills it in later.
    shader->m_IntShader = gDefaultTintcraftShader;
    shader->PostLoad();
    shader->SetHideFlags(kShaderHideAndDontSave);
    if (pushed)
        pop_allocation_root();
    return shader;
}

void Shader::LoadDefaultShaders()
{
    GetDefault();
}

// Can be called repeatedly: the text is parsed only while no default exists, and without a device
// nothing happens.
void Shader::LoadDefaultTintcraftShader()
{
    if (!IsGfxDevice())
        return;
    if (gDefaultTintcraftShader == nullptr)
    {
        CreateTintcraftContainer();
        Tintcraft::TintcraftAllocationScope allocationScope;
        Tintcraft::InitTintcraft();
        gDefaultTintcraftShader = Tintcraft::ParseDefaultTintcraftShader(kDefaultShaderText, kDefaultShaderTextLength);
    }
    // The wrapper object may be older than the runtime shader, or may have lost it in an unload,
    // so it is given the current one on each call.
    if (gDefaultShader != nullptr)
    {
        gDefaultShader->m_IntShader = gDefaultTintcraftShader;
        gDefaultShader->PostLoad();
    }
}

void Shader::UnloadDefaultTintcraftShader()
{
    Tintcraft::IntShader* unloaded = gDefaultTintcraftShader;
    if (unloaded == nullptr)
        return;
    // No shader keeps a pointer to the deleted default: those that used it have none until
    // they are parsed again.
    dynamic_array<Object*, alignof(Object*)> shaders(kMemTempAlloc);
    GetLoadedShaders(shaders);
    // Added explicitly so that the wrapper is covered in any case. If the search has listed it
    // already, the second visit finds null instead of the unloaded pointer and does nothing.
    if (gDefaultShader != nullptr)
        shaders.push_back(gDefaultShader);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        if (shader->m_IntShader == unloaded)
        {
            shader->m_IntShader = nullptr;
            shader->m_ShadowCasterPass = nullptr;
            shader->m_ShadowCollectorPass = nullptr;
        }
    }
    // The global is cleared before the delete, so nothing that runs during it can pick up the
    // dying default.
    gDefaultTintcraftShader = nullptr;
    KORVA_DELETE(unloaded, kMemShader);
}

// Deletes the runtime shaders but keeps the Shader objects, and fills ids with every shader found,
// those on the default or without a runtime shader included, so that RecreateAllShaders can try
// them again.
void Shader::DeleteAllShaders(dynamic_array<int32_t>& ids)
{
    // Materials' recordings replay the passes about to be deleted.
    Korva::Material::InvalidateAllDisplayLists();
    ids.clear();
    dynamic_array<Object*, alignof(Object*)> shaders(kMemTempAlloc);
    GetLoadedShaders(shaders);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        ids.push_back(shader->GetInstanceID());
        // The shared default must survive this loop, as several shaders can point to it; it has
        // its own unload function.
        if (shader->m_IntShader == nullptr || shader->m_IntShader == gDefaultTintcraftShader)
            continue;
        KORVA_DELETE(shader->m_IntShader, kMemShader);
        shader->m_ShadowCasterPass = nullptr;
        shader->m_ShadowCollectorPass = nullptr;
        shader->m_NeedsParsing = true;
    }
}

// Takes instance IDs instead of pointers, so a shader destroyed since the list was made resolves
// to null and is skipped. The default's wrapper is skipped because it gets its runtime shader from
// LoadDefaultTintcraftShader.
void Shader::RecreateAllShaders(const dynamic_array<int32_t>& ids)
{
    for (int32_t id : ids)
    {
        Shader* shader = dynamic_instanceID_cast<Shader*>(id);
        if (shader == nullptr || shader == gDefaultShader)
            continue;
        shader->Parse(shader->m_Script.data(), shader->m_Script.size());
        shader->PostLoad();
    }
}

// Parses everything again on the current device. The shared default is neither deleted nor rebuilt
// here, unlike in a device reset.
void Shader::ReloadAllShaders()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    DeleteAllShaders(ids);
    RecreateAllShaders(ids);
}

namespace
{
// Parsed shaders hold device objects; they are parsed again on the new device.
void UnloadShadersBeforeDeviceReset()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Shader::DeleteAllShaders(ids);
    // The default holds device objects as well, so it goes too. The collected ids are dropped,
    // since the list is gathered anew once the new device is there.
    Shader::UnloadDefaultTintcraftShader();
}

void ParseShadersOnNewDevice()
{
    Shader::LoadDefaultTintcraftShader();
    dynamic_array<int32_t> ids(kMemTempAlloc);
    dynamic_array<Object*, alignof(Object*)> shaders(kMemTempAlloc);
    GetLoadedShaders(shaders);
    for (Object* shader : shaders)
        ids.push_back(shader->GetInstanceID());
    Shader::RecreateAllShaders(ids);
}

// These objects register the callbacks when they are constructed at program start. A reset uses
// the first two, unload and then parse; the third reloads in one go, keeping the default.
RegisterGfxDeviceResetCallback s_ShaderUnloadOnDeviceReset(kGfxResetUnloadShaders, &UnloadShadersBeforeDeviceReset);
RegisterGfxDeviceResetCallback s_ShaderParseOnDeviceReset(kGfxResetReloadShaders, &ParseShadersOnNewDevice);
RegisterGfxDeviceResetCallback s_ShaderReloadOnResourceReload(kGfxReloadShaders, &Shader::ReloadAllShaders);
}

void CleanupShaders()
{
    // The default was built after InitTintcraft, so it is deleted before the library is cleaned
    // up.
    Shader::UnloadDefaultTintcraftShader();
    Tintcraft::CleanupTintcraft();
}

IMPLEMENT_CLASS(Shader)
IMPLEMENT_OBJECT_SERIALIZE(Shader)

IMPLEMENT_REGISTER_CLASS(Shader, nullptr, nullptr, nullptr)
