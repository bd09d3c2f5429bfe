// A pass: light mode and options from its tags, its support on the device, default channel
// bindings, applying it, and the per-pass values hash of materials.
#include "Runtime/Shaders/ShaderPass.h"

#include <cstring>
#include <new>

#include "External/MurmurHash/MurmurHash2.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Tintcraft
{
// Turns a pass's tags, state, programs and texture bindings into what the device draws with.
// SetupPassOptions packs the light mode and options into one number. IsPassSupported creates the
// texture combiners and CollectPassChannels completes m_Channels; ApplyPass uses both, so they
// belong before the first draw. ComputePassValuesHash condenses the pass, the keywords and the
// program values into one number. MainThreadCleanup gives the combiners back and also runs from
// the destructor.
const char* const kPassLightModeTypeNames[kPassTypeCount] = {
    "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD", "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR",
};

namespace
{
const uint32_t kPassHashSeed = 0x9747B28C;
const int kPassStackBufferBytes = 1999;

// The channel a stage's generated or stored coordinates come from.
void BindStageChannel(ChannelAssigns& channels, TexGenMode texGen, int stage)
{
    // Sphere and cube coordinates are generated from the normal, so the mesh has to supply it.
    // Other modes except object read the first coordinate set whatever the stage: stage 2 binds
    // kShaderChannelTexCoord0 to kVertexCompTexCoord0 + 2. Stages from 8 up get no binding.
    if (texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal)
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    else if (texGen != kTexGenObject && stage >= 0 && stage < 8)
        channels.Bind(kShaderChannelTexCoord0, (VertexComponent)(kVertexCompTexCoord0 + stage));
}
}

int FindTag(const TagMap& tags, const char* tagName)
{
    const TagMap::const_iterator found = tags.find(GetShaderTagID(KorvaStr(tagName)));
    return found != tags.end() ? found->second : -1;
}

bool TagValueIs(const TagMap& tags, const char* tagName, const char* value)
{
    // Compares ids and not text, so ignoring case depends on GetShaderTagID giving both spellings
    // one id. A missing tag is ruled out first and equals no value.
    const int valueID = FindTag(tags, tagName);
    return valueID != -1 && valueID == GetShaderTagID(KorvaStr(value));
}

void GetTexEnvInfoFromName(FastPropertyName name, TextureDimension& outDimension, TexGenMode& outTexGen, const PropertySheet* sheet)
{
    const PropertySheet* props = SheetOrGlobal(sheet);
    if (props == nullptr)
    {
        // Both outputs are set even when there is no sheet at all, because BuildDefaultChannels
        // passes in uninitialised variables.
        outDimension = kTexDimUnknown;
        outTexGen = kTexGenUnknown;
        return;
    }
    shaderprops::GetTexEnvInfo(props, name, outDimension, outTexGen);
}

TexEnv* GetTexEnvForBinding(const TextureBinding& binding, const PropertySheet* sheet)
{
    // The lookup wants somewhere to report the location; it is not used here.
    shaderprops::PropertyLocation location;
    return shaderprops::GetTexEnv(SheetOrGlobal(sheet), binding.m_TextureName, kTexDimAny, location);
}

Pass::Pass(PassType type)
    : m_Type(type)
{
}

Pass::~Pass()
{
    // The destructor can call the device, so the last Release has to happen where device calls are
    // allowed.
    MainThreadCleanup();
    SetTextureBindings(0, nullptr);
}

void Pass::Release()
{
    // The count is a plain integer without locking, so Retain and Release must not run on two
    // threads at once. Nothing may touch the pass after the count reaches zero.
    if (--m_RefCount == 0)
    {
        Pass* self = this;
        KORVA_DELETE(self, kMemShader);
    }
}

void Pass::SetProgram(ShaderType stage, Program* program)
{
    // Components are only added: setting another program for a stage keeps the bits noted for the
    // earlier one.
    m_ProgramVertexComponents |= m_State.SetProgram(stage, program);
}

void Pass::SetTextureBindings(int count, const TextureBinding* bindings)
{
    // The bindings were constructed in raw memory, so each destructor is called by hand before the
    // block is freed. The old array goes before the new one is copied, so bindings must not point
    // into it.
    for (int i = 0; i < m_TextureBindingCount; ++i)
        m_TextureBindings[i].~TextureBinding();
    if (m_TextureBindings != nullptr)
        KORVA_FREE(kMemShader, m_TextureBindings);
    m_TextureBindings = nullptr;
    m_TextureBindingCount = 0;
    if (count <= 0 || bindings == nullptr)
        return;
    m_TextureBindings = (TextureBinding*)KORVA_MALLOC_ALIGNED(kMemShader, sizeof(TextureBinding) * (size_t)count, alignof(TextureBinding));
    for (int i = 0; i < count; ++i)
        new (&m_TextureBindings[i]) TextureBinding(bindings[i]);
    // Set after the last copy is constructed, so the count covers finished bindings only.
    m_TextureBindingCount = count;
}

ShaderPassType Pass::SetupPassOptions()
{
    // Without a LIGHTMODE tag, lighting alone decides between Vertex and Always.
    ShaderPassType mode = m_State.m_Lighting ? kPassVertex : kPassAlways;
    const int lightModeValue = FindTag(m_Tags, "LIGHTMODE");
    if (lightModeValue != -1)
    {
        const KorvaStr value = GetShaderTagName(lightModeValue);
        // kPassTypeCount stands for "not found" and also keeps the loop running until the first
        // match.
        mode = kPassTypeCount;
        for (int i = 0; i < kPassTypeCount && mode == kPassTypeCount; ++i)
            if (StrICmp(value.c_str(), kPassLightModeTypeNames[i]) == 0)
                mode = (ShaderPassType)i;
        if (mode == kPassTypeCount)
        {
            ErrorString(("Invalid lightMode: " + value).c_str());
            // An unknown name falls back to Always even with lighting on; the default chosen above
            // is not restored.
            mode = kPassAlways;
        }
    }
    uint32_t options = 0;
    const int requireValue = FindTag(m_Tags, "REQUIREOPTIONS");
    if (requireValue != -1)
    {
        KorvaStr value = GetShaderTagName(requireValue);
        // Upper-cases ASCII letters so that the search below ignores case. It looks for a
        // substring, so the option is also found among other words in the value.
        for (char& c : value)
            if (c >= 'a' && c <= 'z')
                c = (char)(c - 'a' + 'A');
        if (strstr(value.c_str(), "SOFTVEGETATION") != nullptr)
            options |= 1;
    }
    // The mode fills the upper 16 bits and the options the lower 16. ForwardAdd with the
    // vegetation option gives 5 * 65536 + 1 = 327681, and GetLightMode shifts that back to 5.
    m_PassOptions = (uint32_t)mode * 65536u + options;
    return mode;
}

bool Pass::IsPassSupported(const PropertySheet* sheet)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (m_Type == kPassUse)
        return false;
    if (m_Type == kPassGrab)
        return RenderTexture::IsEnabled() && caps.npotRT > 0 && caps.hasGrabPass;
    const bool programs = m_State.GetProgram(kShaderVertex) != nullptr && m_State.GetProgram(kShaderFragment) != nullptr;
    // Without fixed function on the device, a pass needs both a vertex and a fragment program; one
    // of them is not enough.
    if (!(caps.hasFixedFunction || programs) || !m_State.IsShaderStateSupported())
        return false;
    // The combiners are created once. Later calls keep them, even with another sheet, until
    // MainThreadCleanup resets the handle.
    if (m_Combiners.IsValid())
        return true;
    // True when a vertex colour can reach the texture stages: from lighting, a vertex program, a
    // bound colour channel or the colour material.
    const bool colorsOrLighting = m_State.m_Lighting || m_State.GetProgram(kShaderVertex) != nullptr
        || m_Channels.GetSourceForTarget(kVertexCompColor) != kShaderChannelNone || m_State.m_ColorMaterial != kColorMatDisabled;
    // Asking for support has a side effect, since it creates the device object that ApplyPass
    // sets. An invalid handle makes the pass unsupported.
    m_Combiners = GetGfxDevice().CreateTextureCombiners(m_TextureBindingCount, m_TextureBindings, sheet, colorsOrLighting, m_State.m_SeparateSpecular);
    return m_Combiners.IsValid();
}

const ChannelAssigns* Pass::ApplyPass(uint32_t stateKey, const PropertySheet* sheet)
{
    if (m_Type == kPassUse)
        return nullptr;
    if (m_Type == kPassGrab)
    {
        ApplyGrabPass();
        return nullptr;
    }
    // The state goes first, because the test below asks the device whether a fragment shader is
    // active now. With one active, the fixed-function combiners are not set.
    const ChannelAssigns* channels = m_State.ApplyShaderState(stateKey, sheet);
    GfxDevice& device = GetGfxDevice();
    // No sheet reads the global one, as the render state's values do.
    if (!device.IsShaderActive(kShaderFragment))
        device.SetTextureCombiners(m_Combiners, SheetOrGlobal(sheet));
    return channels != nullptr ? channels : &m_Channels;
}

void Pass::BuildDefaultChannels(const PropertySheet* sheet)
{
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (m_State.m_Lighting)
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (m_State.m_ColorMaterial != kColorMatDisabled)
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    for (int stage = 0; stage < m_TextureBindingCount; ++stage)
    {
        TextureDimension dimension;
        TexGenMode texGen;
        GetTexEnvInfoFromName(m_TextureBindings[stage].m_TextureName, dimension, texGen, sheet);
        // No environment found counts as no generation.
        BindStageChannel(m_Channels, (int)texGen < 0 ? kTexGenDisabled : texGen, stage);
    }
    // With no vertex program, the fixed-function vertex stage has to pass on what the fragment
    // program reads, so the program adds those channels itself.
    Program* fragment = m_State.GetProgram(kShaderFragment);
    if (fragment != nullptr && m_State.GetProgram(kShaderVertex) == nullptr)
        fragment->CollectFragmentChannels(m_Channels, SheetOrGlobal(sheet));
}

uint32_t Pass::CollectPassChannels(const PropertySheet* sheet)
{
    // Empty means that no bindings were given, so defaults are built. They stay in m_Channels, so
    // a later call takes one of the other branches.
    if (m_Channels.IsEmpty())
    {
        BuildDefaultChannels(sheet);
    }
    else if (m_State.GetProgram(kShaderVertex) != nullptr)
    {
        m_Channels.Unbind(kVertexCompTexCoord);
    }
    else
    {
        // Spreads a texture coordinate bound without a number over the stages that generate none
        // themselves. With stage 0 plain and stage 1 a sphere map, only kVertexCompTexCoord0 gets
        // the source. A stage without an environment is passed over here, unlike in
        // BuildDefaultChannels.
        const ShaderChannel unnumbered = m_Channels.GetSourceForTarget(kVertexCompTexCoord);
        if (unnumbered != kShaderChannelNone)
        {
            const PropertySheet* props = SheetOrGlobal(sheet);
            for (int stage = 0; stage < m_TextureBindingCount && stage < 8; ++stage)
            {
                const TexEnv* texEnv = props != nullptr ? props->GetTexEnv(m_TextureBindings[stage].m_TextureName) : nullptr;
                if (texEnv != nullptr && texEnv->GetTexGen() == kTexGenDisabled)
                    m_Channels.Bind(unnumbered, (VertexComponent)(kVertexCompTexCoord0 + stage));
            }
            // Removed once it has been spread, so that the unnumbered target does not show in the
            // returned map.
            m_Channels.Unbind(kVertexCompTexCoord);
        }
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    return m_ProgramVertexComponents | m_Channels.GetTargetMap();
}

uint32_t Pass::CalculateUsedVertexComponents(bool lightmapped) const
{
    Program* vertex = m_State.GetProgram(kShaderVertex);
    if (vertex != nullptr)
    {
        // Sorts the variants by whether they carry LIGHTMAP_ON and joins the components of those
        // that fit the request.
        ShaderKeywordSet lightmapOn;
        lightmapOn.Enable(keywords::Create("LIGHTMAP_ON"));
        uint32_t matching = 0;
        uint32_t all = 0;
        for (int i = 0; i < vertex->GetSubProgramCount(); ++i)
        {
            const uint32_t mask = vertex->GetSubProgram(i)->GetChannels().GetTargetMap();
            all |= mask;
            const bool variantLightmapped = (vertex->GetKeywordSet(i).GetMask() & lightmapOn.GetMask()) != 0;
            if (variantLightmapped == lightmapped)
                matching |= mask;
        }
        // If no variant fits, or those that fit read nothing, the components of all variants are
        // returned. A program without LIGHTMAP_ON variants thus still answers for a lightmapped
        // object.
        return matching != 0 ? matching : all;
    }
    if (lightmapped)
        return m_Channels.GetTargetMap();
    // The two vertex-lightmap modes ask for no components when the object is not lightmapped.
    if (TagValueIs(m_Tags, "LIGHTMODE", "VertexLMRGBM") || TagValueIs(m_Tags, "LIGHTMODE", "VertexLM"))
        return 0;
    return m_Channels.GetTargetMap();
}

uint32_t Pass::ComputePassValuesHash(ShaderKeywordSet keywords, const PropertySheet* sheet)
{
    SubProgram* variants[kShaderTypeCount] = {};
    // 8 bytes for the address of the pass and 8 for the keyword mask. With value sizes of 64 and
    // 32 the total is 16 + 64 + 32 = 112.
    int length = 16;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Program* program = m_State.GetProgram((ShaderType)stage);
        // The variant is the one GetMatchingSubProgram picks; the keywords argument goes into the
        // hash and does not choose it.
        variants[stage] = program != nullptr ? program->GetMatchingSubProgram() : nullptr;
        if (variants[stage] != nullptr && variants[stage]->GetParams(0) != nullptr)
            length += variants[stage]->GetParams(0)->GetValuesSize();
    }
    alignas(16) uint8_t stackBuffer[kPassStackBufferBytes];
    // The stack serves up to 1984 bytes, as 1984 + 15 = 1999; longer input is allocated and freed
    // below.
    uint8_t* buffer = length + 15 <= kPassStackBufferBytes ? stackBuffer : (uint8_t*)KORVA_MALLOC_ALIGNED(kMemTempAlloc, (size_t)length, 16);
    // Zeroed because every byte is hashed. Room that gets no values, as when there is no sheet,
    // would otherwise make equal input hash differently.
    memset(buffer, 0, (size_t)length);
    const Pass* self = this;
    // The address keeps two passes with equal values apart. It also means that the hash has no
    // meaning outside this process or after the pass is gone.
    memcpy(buffer, &self, sizeof(self));
    const uint64_t mask = keywords.GetMask();
    memcpy(buffer + 8, &mask, sizeof(mask));
    uint8_t* out = buffer + 16;
    const PropertySheet* props = SheetOrGlobal(sheet);
    for (SubProgram* variant : variants)
    {
        GpuProgramParameters* params = variant != nullptr ? variant->GetParams(0) : nullptr;
        if (params == nullptr || props == nullptr)
            continue;
        // Advance by the list's size: the values may be shorter than the room they were given.
        params->PrepareValues(props, out, buffer, nullptr, nullptr);
        out += params->GetValuesSize();
    }
    const uint32_t hash = MurmurHash2A(buffer, length, kPassHashSeed);
    if (buffer != stackBuffer)
        KORVA_FREE(kMemTempAlloc, buffer);
    return hash;
}

void Pass::MainThreadCleanup()
{
    m_State.MainThreadCleanup();
    // The device may already be gone at shutdown; the handle is then just forgotten.
    if (m_Combiners.IsValid() && IsGfxDevice())
        GetUncheckedGfxDevice().DeleteTextureCombiners(m_Combiners);
    // An invalid handle lets IsPassSupported create new combiners later and keeps a second cleanup
    // from deleting these again.
    m_Combiners.Reset();
}
}
