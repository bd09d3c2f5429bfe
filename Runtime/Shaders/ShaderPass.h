// Tintcraft::Pass: one draw of a subshader: its render state and stage programs, fixed-function
// texture stages, channel bindings, tags and name. A grab pass copies the screen into a texture
// that later passes read; a use-pass placeholder never survives building. Passes are shared
// between subshaders (fallback copies, UsePass) with a plain reference count.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/PropertyNamesSet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderState.h"
#include "Runtime/Shaders/TextureBinding.h"

class ShaderErrors;

namespace Tintcraft
{
class ParserGrabPass;
class ParserPass;
class PropertySheet;
class Program;
class TexEnv;

// Light modes, numbered as kPassLightModeTypeNames lists them.
enum ShaderPassType
{
    kPassAlways = 0,
    kPassVertex = 1,
    kPassVertexLM = 2,
    kPassVertexLMRGBM = 3,
    kPassForwardBase = 4,
    kPassForwardAdd = 5,
    kPassPrePassBase = 6,
    kPassPrePassFinal = 7,
    kPassShadowCaster = 8,
    kPassShadowCollector = 9,
    kPassTypeCount = 10
};

extern const char* const kPassLightModeTypeNames[kPassTypeCount];

// Tag id to value id (ShaderTags).
typedef std::map<int, int, std::less<int>, stl_allocator<std::pair<const int, int>, kMemShaderId> > TagMap;

// The value id of the tag, or -1.
int FindTag(const TagMap& tags, const char* tagName);
// Whether the tag's value equals the text without regard to case.
bool TagValueIs(const TagMap& tags, const char* tagName, const char* value);

class Pass
{
public:
    enum PassType
    {
        kPassNormal = 0,
        kPassUse = 1,
        kPassGrab = 2
    };

    explicit Pass(PassType type);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    // A normal pass with one reference; the names its state and stages read join propertyList
    // (the subshader's) and m_PropertyNames.
    static Pass* CreateFromParsedPass(const ParserPass& parsed, ShaderErrors& errors, dynamic_array<int32_t>& propertyList);
    static Pass* CreateFromParsedPass(const ParserGrabPass& parsed);

    void Retain() { ++m_RefCount; }
    // The last owner destroys the pass (allocated under kMemShader).
    void Release();
    int GetRefCount() const { return m_RefCount; }

    ShaderPassType SetupPassOptions();
    bool IsPassSupported(const PropertySheet* sheet);
    // The channels the draw binds its vertex data with; null for grab and placeholder passes.
    const ChannelAssigns* ApplyPass(uint32_t stateKey, const PropertySheet* sheet);
    void BuildDefaultChannels(const PropertySheet* sheet);
    uint32_t CollectPassChannels(const PropertySheet* sheet);
    uint32_t CalculateUsedVertexComponents(bool lightmapped) const;
    uint32_t ComputePassValuesHash(ShaderKeywordSet keywords, const PropertySheet* sheet);
    void MainThreadCleanup();

    // Building: the program joins the state (one reference) and its components are noted.
    void SetProgram(ShaderType stage, Program* program);
    void SetTextureBindings(int count, const TextureBinding* bindings);
    void SetTag(int tagID, int valueID) { m_Tags[tagID] = valueID; }

    ShaderState& GetState() { return m_State; }
    const ShaderState& GetState() const { return m_State; }
    PassType GetType() const { return m_Type; }
    ShaderPassType GetLightMode() const { return (ShaderPassType)(m_PassOptions >> 16); }
    uint32_t GetPassOptions() const { return m_PassOptions; }
    const TagMap& GetTags() const { return m_Tags; }
    TextureCombinersHandle GetCombiners() const { return m_Combiners; }

    // Grab passes of this frame: forgotten without release once the pool was emptied wholesale.
    static void DidClearAllTempRenderTextures();

    ChannelAssigns m_Channels;
    uint32_t m_ProgramVertexComponents = 0;
    KorvaStr m_Name;
    FastPropertyName m_GrabTextureName;
    PropertyNamesSet m_PropertyNames;

private:
    void ApplyGrabPass();

    ShaderState m_State;
    PassType m_Type;
    int m_TextureBindingCount = 0;
    TextureBinding* m_TextureBindings = nullptr;
    TextureCombinersHandle m_Combiners;
    int m_RefCount = 1;
    uint32_t m_PassOptions = 0;
    TagMap m_Tags;
};

void GetTexEnvInfoFromName(FastPropertyName name, TextureDimension& outDimension, TexGenMode& outTexGen, const PropertySheet* sheet);
TexEnv* GetTexEnvForBinding(const TextureBinding& binding, const PropertySheet* sheet);
// Returns this frame's grab textures to the pool; the end of a camera's render loop calls it.
void ClearGrabPassFrameState();
}
