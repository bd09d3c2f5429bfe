// Render state of a pass: evaluation of the state-block descriptions, the device-state cache and
// applying the whole state to the device.
#include "Runtime/Shaders/ShaderState.h"

#include <cmath>
#include <cstring>

#include "External/MurmurHash/MurmurHash2.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Tintcraft
{
// While this is false, ApplyShaderState leaves out SetStencilState altogether, so whatever stencil
// state was set before stays in force.
bool g_GlobalAllowShaderStencil = true;
// Read at every apply by states whose m_FogMode is -1. Fog is not part of the cached device
// states, so a change here needs no rebuild.
FogMode g_GlobalFogMode = kFogDisabled;

namespace
{
// Part of every key ComputeStateBlockValuesHash makes. The hash test spells out the same number,
// so the two have to change together.
const uint32_t kStateHashSeed = 0x9747B28C;
// Buffers up to this size live on the stack.
const int kStackBufferBytes = 1999;

// Truncated toward zero, then clamped; NaN takes the low end.
int ClampCode(float value, int low, int high)
{
    // The negated comparison catches NaN, for which every comparison is false; value < low would
    // let it through to the cast, which is undefined for NaN.
    if (!(value >= (float)low))
        return low;
    // Checked before the cast, since converting a float that int can't hold is undefined. With the
    // range 0..10, 25.0 gives 10, 4.9 gives 4 and -3.0 gives 0.
    if (value >= (float)high)
        return high;
    return (int)value;
}

// Truncates as a cast does but saturates at both ends: 3.7 gives 3, 1e10 gives INT32_MAX, -1e10
// gives INT32_MIN and NaN gives 0.
int ToInt(float value)
{
    if (!(value > -2147483648.0f))
        return value != value ? 0 : INT32_MIN;
    // The bound is 2^31 because INT32_MAX has no exact float; 2^31 is the first float too large
    // for the cast.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return (int)value;
}

// A group is unset only when all four values are constants equal to 8, 0, 0, 0. A value read from
// a property counts as set even if it is 8 now, as another sheet may give something else. The raw
// constant is compared, so 12 counts as set although EvaluateGroup later clamps it to 8.
bool IsUnsetGroup(const ShaderStencilStateDesc::Group& group)
{
    return group.comparison.IsConstant() && group.passOp.IsConstant() && group.failOp.IsConstant() && group.zFailOp.IsConstant()
        && group.comparison.val == 8.0f && group.passOp.val == 0.0f && group.failOp.val == 0.0f && group.zFailOp.val == 0.0f;
}

void EvaluateGroup(const ShaderStencilStateDesc::Group& group, const PropertySheet* sheet, uint8_t& func, uint8_t& pass, uint8_t& fail, uint8_t& zFail)
{
    func = (uint8_t)ClampCode(group.comparison.Get(sheet), 0, 8);
    pass = (uint8_t)ClampCode(group.passOp.Get(sheet), 0, 7);
    fail = (uint8_t)ClampCode(group.failOp.Get(sheet), 0, 7);
    zFail = (uint8_t)ClampCode(group.zFailOp.Get(sheet), 0, 7);
}
}

// The device-state cache starts empty and no device call is made here; the first entry comes from
// BuildDeviceStates.
ShaderState::ShaderState()
    : m_Color(0.0f, 0.0f, 0.0f, 1.0f)
    , m_Diffuse(0.0f, 0.0f, 0.0f, 1.0f)
    , m_Ambient(0.0f, 0.0f, 0.0f, 1.0f)
    , m_Specular(0.0f, 0.0f, 0.0f, 1.0f)
    , m_Emission(0.0f, 0.0f, 0.0f, 1.0f)
    , m_FogEnd(1.0f)
    , m_FogDensity(1.0f)
    , m_FogColor(0.0f, 0.0f, 0.0f, 0.0f)
    , m_DeviceStates(kMemShader)
    , m_StateBlockProps(kMemShader)
{
}

ShaderState::~ShaderState()
{
    MainThreadCleanup();
}

// An unsupported program is not stored: the stage keeps what it had, and the flag raised here
// makes IsShaderStateSupported fail from then on. A stored program is held by one reference, which
// MainThreadCleanup or the next SetProgram for the stage gives back.
uint32_t ShaderState::SetProgram(ShaderType stage, Program* program)
{
    if (program == nullptr || stage <= kShaderNone || stage >= kShaderTypeCount)
        return 0;
    if (!program->IsSupported())
    {
        m_HasUnsupportedProgram = true;
        return 0;
    }
    // Retain comes before Release so that setting the program a stage already holds can't drop its
    // last reference in between.
    program->Retain();
    if (m_Programs[stage] != nullptr)
        m_Programs[stage]->Release();
    m_Programs[stage] = program;
    return program->ComputeMeshComponentsAndShadows();
}

bool ShaderState::GetSupportsFullForwardShadows() const
{
    for (const Program* program : m_Programs)
        if (program != nullptr && program->GetSupportsShadows())
            return true;
    return false;
}

void ShaderState::MainThreadCleanup()
{
    for (Program*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release();
        // Clearing the pointer lets this run more than once, as it does when a caller cleans up
        // early and the destructor follows.
        program = nullptr;
    }
}

// Every field of out is overwritten, with codes clamped to the ranges the description allows, so a
// property holding any float still gives a code in range.
void ShaderState::ToGfxBlendState(const PropertySheet* sheet, GfxBlendState& out) const
{
    out.srcBlend = (uint8_t)ClampCode(m_BlendDesc.srcBlend.Get(sheet), 0, 10);
    out.dstBlend = (uint8_t)ClampCode(m_BlendDesc.dstBlend.Get(sheet), 0, 10);
    out.srcBlendAlpha = (uint8_t)ClampCode(m_BlendDesc.srcBlendAlpha.Get(sheet), 0, 10);
    out.dstBlendAlpha = (uint8_t)ClampCode(m_BlendDesc.dstBlendAlpha.Get(sheet), 0, 10);
    out.blendOp = (uint8_t)ClampCode(m_BlendDesc.blendOp.Get(sheet), 0, 20);
    out.blendOpAlpha = (uint8_t)ClampCode(m_BlendDesc.blendOpAlpha.Get(sheet), 0, 20);
    out.renderTargetWriteMask = (uint8_t)ClampCode(m_BlendDesc.colorMask.Get(sheet), 0, 15);
    out.alphaTest = (uint8_t)ClampCode(m_BlendDesc.alphaTest.Get(sheet), 0, 8);
    out.alphaToMask = m_BlendDesc.alphaToMask.Get(sheet) != 0.0f ? 1 : 0;
}

void ShaderState::ToGfxDepthState(const PropertySheet* sheet, GfxDepthState& out) const
{
    // Compared with zero as a float, not truncated first: 0.5 and -0.25 both turn depth writes on.
    out.depthWrite = m_DepthDesc.zWrite.Get(sheet) != 0.0f ? 1 : 0;
    out.depthFunc = (uint8_t)ClampCode(m_DepthDesc.zTest.Get(sheet), 0, 8);
}

void ShaderState::ToGfxRasterState(const PropertySheet* sheet, GfxRasterState& out) const
{
    out.cullMode = ClampCode(m_RasterDesc.cullMode.Get(sheet), 0, 2);
    out.depthBias = ToInt(m_RasterDesc.depthBias.Get(sheet));
    out.slopeScaledDepthBias = m_RasterDesc.slopeScaledDepthBias.Get(sheet);
}

// Fields of a face whose group is unset are left alone, so the caller must fill out with defaults
// first. The raster state must already be evaluated, since its clamped cull mode decides which
// face the shared group goes to. A set shared group replaces that face's own group.
void ShaderState::ToGfxStencilState(const PropertySheet* sheet, const GfxRasterState& raster, GfxStencilState& out) const
{
    // Masks keep their low eight bits instead of being clamped: 255 stays 255, 256 becomes 0 and
    // -1 becomes 255.
    out.readMask = (uint8_t)(ToInt(m_StencilDesc.readMask.Get(sheet)) & 0xFF);
    out.writeMask = (uint8_t)(ToInt(m_StencilDesc.writeMask.Get(sheet)) & 0xFF);
    const ShaderStencilStateDesc::Group* front = &m_StencilDesc.groups[ShaderStencilStateDesc::kFrontFace];
    const ShaderStencilStateDesc::Group* back = &m_StencilDesc.groups[ShaderStencilStateDesc::kBackFace];
    const ShaderStencilStateDesc::Group& both = m_StencilDesc.groups[ShaderStencilStateDesc::kBothFaces];
    if (!IsUnsetGroup(both))
    {
        // With front faces culled only back faces are drawn, so the group goes to them.
        if (raster.cullMode == 1)
            back = &both;
        else
            front = &both;
    }
    if (!IsUnsetGroup(*front))
    {
        EvaluateGroup(*front, sheet, out.stencilFuncFront, out.stencilPassOpFront, out.stencilFailOpFront, out.stencilZFailOpFront);
        out.stencilEnable = 1;
    }
    if (!IsUnsetGroup(*back))
    {
        EvaluateGroup(*back, sheet, out.stencilFuncBack, out.stencilPassOpBack, out.stencilFailOpBack, out.stencilZFailOpBack);
        out.stencilEnable = 1;
    }
}

// Fills exactly kStateBlockValueCount slots: 9 blend values, 7 of depth, raster and stencil masks,
// and 3 groups of 4. A new state-block value must be added here and to the count, or its property
// would never reach the keys. The order also fixes the order of m_StateBlockProps, and with it the
// hash.
int ShaderState::CollectStateBlockValues(const FloatVal* out[kStateBlockValueCount]) const
{
    int count = 0;
    const ShaderBlendStateDesc& blend = m_BlendDesc;
    for (const FloatVal* value : { &blend.alphaTest, &blend.srcBlend, &blend.dstBlend, &blend.srcBlendAlpha, &blend.dstBlendAlpha, &blend.colorMask, &blend.alphaToMask, &blend.blendOp, &blend.blendOpAlpha })
        out[count++] = value;
    for (const FloatVal* value : { &m_DepthDesc.zWrite, &m_DepthDesc.zTest, &m_RasterDesc.cullMode, &m_RasterDesc.depthBias, &m_RasterDesc.slopeScaledDepthBias, &m_StencilDesc.readMask, &m_StencilDesc.writeMask })
        out[count++] = value;
    for (const ShaderStencilStateDesc::Group& group : m_StencilDesc.groups)
        for (const FloatVal* value : { &group.comparison, &group.passOp, &group.failOp, &group.zFailOp })
            out[count++] = value;
    return count;
}

// Rebuilds this state's own property list but only appends to shaderList, so one list can gather
// the names of several states without duplicates. It has to run again whenever a description
// starts naming other properties.
void ShaderState::FindPropsAffectingStateBlocks(const PropertySheet* sheet, dynamic_array<int32_t>& shaderList)
{
    // The entries' values were of the old names: each is checked again at its next use.
    for (DeviceStates& entry : m_DeviceStates)
        entry.sheetStamp = entry.globalStamp = ~(uint64_t)0;
    m_StateBlockProps.clear();
    m_PropertyDrivenStates = false;
    const FloatVal* values[kStateBlockValueCount];
    const int count = CollectStateBlockValues(values);
    // The loop goes on after the first undeclared property, because every name has to be collected
    // and not just the flag set.
    for (int i = 0; i < count; ++i)
        if (AddPropertyToArray(sheet, m_StateBlockProps, *values[i]))
            m_PropertyDrivenStates = true;
    for (int32_t name : m_StateBlockProps)
    {
        bool present = false;
        for (int32_t existing : shaderList)
            present = present || existing == name;
        if (!present)
            shaderList.push_back(name);
    }
}

// The list holds no duplicates and comes from at most 28 values, so the cap only guards the size
// of the array.
int ShaderState::EvaluateStateBlockProps(const PropertySheet* sheet, float values[kStateBlockValueCount]) const
{
    const int count = (int)m_StateBlockProps.size() < (int)kStateBlockValueCount ? (int)m_StateBlockProps.size() : (int)kStateBlockValueCount;
    for (int i = 0; i < count; ++i)
    {
        FastPropertyName name;
        name.index = m_StateBlockProps[i];
        values[i] = FloatVal::Property(name).Get(sheet);
    }
    return count;
}

// Only forgets the entries and destroys no device object. The last-found slot gets a number no
// array size exceeds, so the shortcut in BuildDeviceStates misses until something is found again.
void ShaderState::DropStatesOfEarlierDevice()
{
    m_DeviceGeneration = GetGfxDeviceGeneration();
    m_DeviceStates.clear();
    m_DeviceStateIndex.clear();
    m_NextReplacedSlot = 1;
    m_LastFoundSlot = 0xFFFFFFFFu;
}

// Looks up in three steps, cheapest first: entries whose stamps still match, then entries of the
// key whose stored values equal freshly evaluated ones, then a new entry. The reference points
// into m_DeviceStates, so use it before the next call, which may grow the array or replace the
// slot.
const ShaderState::DeviceStates& ShaderState::BuildDeviceStates(uint32_t stateKey, const PropertySheet* sheet)
{
    if (m_DeviceGeneration != GetGfxDeviceGeneration())
    {
        const bool hadStates = !m_DeviceStates.empty();
        DropStatesOfEarlierDevice();
        // Key 0's entry keeps the first slot, which is never replaced.
        if (hadStates && stateKey != 0)
            BuildDeviceStates(0, g_GlobalProperties);
    }
    // The values come from the sheet, else the global sheet: with neither's floats changed since
    // an entry's values were found to hold, they still do.
    const PropertySheet* local = SheetOrGlobal(sheet);
    const uint64_t sheetStamp = local != nullptr ? local->GetFloatsStamp() : 0;
    const uint64_t globalStamp = g_GlobalProperties != nullptr ? g_GlobalProperties->GetFloatsStamp() : 0;
    auto Validated = [&](const DeviceStates& entry) { return entry.key == stateKey && entry.sheetStamp == sheetStamp && entry.globalStamp == globalStamp; };
    if (m_LastFoundSlot < m_DeviceStates.size() && Validated(m_DeviceStates[m_LastFoundSlot]))
        return m_DeviceStates[m_LastFoundSlot];

    std::pair<KeyIndex::iterator, KeyIndex::iterator> range = m_DeviceStateIndex.equal_range(stateKey);
    for (KeyIndex::iterator it = range.first; it != range.second; ++it)
    {
        if (Validated(m_DeviceStates[it->second]))
        {
            m_LastFoundSlot = it->second;
            return m_DeviceStates[it->second];
        }
    }
    float values[kStateBlockValueCount];
    const int valueCount = EvaluateStateBlockProps(sheet, values);
    for (KeyIndex::iterator it = range.first; it != range.second; ++it)
    {
        DeviceStates& entry = m_DeviceStates[it->second];
        // Compared bit for bit, so 0.0 and -0.0 count as different and merely get separate
        // entries, while a NaN matches the same NaN. On a match the stamps are renewed, which
        // spares the evaluation next time.
        if (entry.valueCount == valueCount && memcmp(entry.values, values, sizeof(float) * (size_t)valueCount) == 0)
        {
            entry.sheetStamp = sheetStamp;
            entry.globalStamp = globalStamp;
            m_LastFoundSlot = it->second;
            return entry;
        }
    }
    DeviceStates& made = MakeDeviceStates(stateKey, sheet, values, valueCount);
    made.sheetStamp = sheetStamp;
    made.globalStamp = globalStamp;
    m_LastFoundSlot = (uint32_t)(&made - m_DeviceStates.data());
    return made;
}

// Makes the four device objects and indexes them under the key. The stamps are left for the caller
// to set.
ShaderState::DeviceStates& ShaderState::MakeDeviceStates(uint32_t stateKey, const PropertySheet* sheet, const float* values, int valueCount)
{
    uint32_t slot;
    if (m_DeviceStates.size() < kMaxDeviceStates)
    {
        slot = (uint32_t)m_DeviceStates.size();
        m_DeviceStates.push_back(DeviceStates());
    }
    else
    {
        // Full: the oldest entry after the first goes; the device keeps its objects.
        slot = m_NextReplacedSlot;
        // Cycles through slots 1 to 63 and back to 1, so slot 0, which IsShaderStateSupported
        // reads, is kept.
        m_NextReplacedSlot = m_NextReplacedSlot + 1 < kMaxDeviceStates ? m_NextReplacedSlot + 1 : 1;
        // Several slots can share a key, so the index entry is found by its slot. Left behind, it
        // would lead the old key to the new contents, and the value comparison does not check the
        // key. The loop stops after erase because the iterator is no longer valid.
        std::pair<KeyIndex::iterator, KeyIndex::iterator> range = m_DeviceStateIndex.equal_range(m_DeviceStates[slot].key);
        for (KeyIndex::iterator it = range.first; it != range.second; ++it)
        {
            if (it->second == slot)
            {
                m_DeviceStateIndex.erase(it);
                break;
            }
        }
    }

    // The structures are zeroed whole before the fields are set, so padding bytes and unassigned
    // fields hold known values. The stencil functions of 8 are what an unset face keeps.
    GfxBlendState blend;
    memset(&blend, 0, sizeof(blend));
    blend.srcBlend = blend.srcBlendAlpha = 1;
    blend.renderTargetWriteMask = 15;
    GfxDepthState depth;
    memset(&depth, 0, sizeof(depth));
    GfxRasterState raster;
    memset(&raster, 0, sizeof(raster));
    raster.cullMode = 2;
    GfxStencilState stencil;
    memset(&stencil, 0, sizeof(stencil));
    stencil.readMask = stencil.writeMask = 255;
    stencil.stencilFuncFront = stencil.stencilFuncBack = 8;
    ToGfxBlendState(sheet, blend);
    ToGfxDepthState(sheet, depth);
    ToGfxRasterState(sheet, raster);
    // Runs after ToGfxRasterState, whose cull mode it reads.
    ToGfxStencilState(sheet, raster, stencil);

    GfxDevice& device = GetGfxDevice();
    DeviceStates& entry = m_DeviceStates[slot];
    entry.key = stateKey;
    entry.blend = device.CreateBlendState(blend);
    entry.depth = device.CreateDepthState(depth);
    entry.raster = device.CreateRasterState(raster);
    entry.stencil = device.CreateStencilState(stencil);
    entry.blendDesc = blend;
    entry.valueCount = valueCount;
    memcpy(entry.values, values, sizeof(float) * (size_t)valueCount);
    m_DeviceStateIndex.insert(std::make_pair(stateKey, slot));
    return entry;
}

// Fog, shaders and fixed-function values are sent at every call; only the four state blocks come
// from the cache.
const ChannelAssigns* ShaderState::ApplyShaderState(uint32_t stateKey, const PropertySheet* sheet)
{
    GfxDevice& device = GetGfxDevice();
    const FogMode fog = m_FogMode == -1 ? g_GlobalFogMode : (FogMode)m_FogMode;
    if (fog != kFogDisabled)
        GraphicsHelper::EnableFog(fog, m_FogStart, m_FogEnd, m_FogDensity, m_FogColor, sheet);
    else
        device.DisableFog();

    SubProgram* subPrograms[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (m_Programs[stage] != nullptr)
            subPrograms[stage] = m_Programs[stage]->GetMatchingSubProgram();
    GraphicsHelper::SetShaders(device, subPrograms, sheet);
    const ChannelAssigns* channels = subPrograms[kShaderVertex] != nullptr ? &subPrograms[kShaderVertex]->GetChannels() : nullptr;

    device.SetFFLighting(m_Lighting, m_SeparateSpecular, m_ColorMaterial);
    if (m_Lighting || m_Programs[kShaderVertex] != nullptr)
        GraphicsHelper::SetMaterial(m_Ambient, m_Diffuse, m_Specular, m_Emission, m_Shininess, sheet);
    GraphicsHelper::SetColor(m_Color, sheet);

    // Some property is missing from the sheet given at linking, so its value may come from the
    // global sheet and change without the caller's key changing. The key is hashed again from the
    // current values.
    if (m_PropertyDrivenStates)
        stateKey = ComputeStateBlockValuesHash(m_StateBlockProps, sheet);
    const DeviceStates& states = BuildDeviceStates(stateKey, sheet);
    GraphicsHelper::SetBlendState(states.blend, m_AlphaTestRef, sheet);
    device.SetDepthState(states.depth);
    device.SetRasterState(states.raster);
    if (g_GlobalAllowShaderStencil)
        device.SetStencilState(states.stencil, ToInt(m_StencilRef.Get(sheet)));
    return channels;
}

// Judges the blend codes of slot 0 against the device's capabilities. An unsupported program fails
// without a log line, a missing blend capability with one.
bool ShaderState::IsShaderStateSupported()
{
    if (m_HasUnsupportedProgram)
        return false;
    if (m_DeviceStates.empty() || m_DeviceGeneration != GetGfxDeviceGeneration())
        BuildDeviceStates(0, g_GlobalProperties);
    const GfxBlendState& blend = m_DeviceStates[0].blendDesc;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const char* reason = nullptr;
    const bool squareFactors = blend.srcBlend == 3 || blend.srcBlend == 6 || blend.dstBlend == 2 || blend.dstBlend == 4;
    const bool separateAlpha = blend.srcBlendAlpha != blend.srcBlend || blend.dstBlendAlpha != blend.dstBlend || blend.blendOpAlpha != blend.blendOp;
    const bool subtract = blend.blendOp == 1 || blend.blendOp == 2 || blend.blendOpAlpha == 1 || blend.blendOpAlpha == 2;
    const bool minMax = blend.blendOp == 3 || blend.blendOp == 4 || blend.blendOpAlpha == 3 || blend.blendOpAlpha == 4;
    const bool logicOp = blend.blendOp >= 5;
    // Only the first missing capability is reported. An alpha operation of 1 beside a colour
    // operation of 0 needs both separate alpha and subtract; with both missing, the separate alpha
    // message appears.
    if (squareFactors && !caps.hasBlendSquare)
        reason = "GPU does not have basic blending capabilities";
    else if (separateAlpha && !caps.hasSeparateAlphaBlend)
        reason = "GPU does not support separate alpha blending";
    else if (subtract && !caps.hasBlendSub)
        reason = "GPU does not support subtract blending";
    else if (minMax && !caps.hasBlendMinMax)
        reason = "GPU does not support min/max blending";
    else if (logicOp && !caps.hasBlendLogicOps)
        reason = "GPU does not support logical blend operations";
    if (reason == nullptr)
        return true;
    printf_console("Shader is not supported: %s\n", reason);
    return false;
}

// The name is listed even when the result is true, so the list covers declared and undeclared
// properties alike. Without a sheet every listed property counts as undeclared.
bool AddPropertyToArray(const PropertySheet* sheet, dynamic_array<int32_t>& list, const FloatVal& value)
{
    if (value.IsConstant() || value.name.IsBuiltin())
        return false;
    bool present = false;
    for (int32_t name : list)
        present = present || name == value.name.index;
    if (!present)
        list.push_back(value.name.index);
    return sheet == nullptr || sheet->FindFloat(value.name) == nullptr;
}

// Equal values in the same list order give equal keys. Different values may still collide, which
// is why BuildDeviceStates compares the values too.
uint32_t ComputeStateBlockValuesHash(const dynamic_array<int32_t>& list, const PropertySheet* sheet)
{
    // A state without properties thus shares key 0, the key of the base entry.
    if (list.empty())
        return 0;
    const int bytes = 4 * (int)list.size();
    alignas(16) uint8_t stackBuffer[kStackBufferBytes];
    // Up to 496 values fit on the stack: 496 * 4 + 15 is 1999. With 497 the sum is 2003 and the
    // buffer comes from the heap, to be freed below.
    float* buffer = bytes + 15 <= kStackBufferBytes ? (float*)stackBuffer : (float*)KORVA_MALLOC_ALIGNED(kMemTempAlloc, (size_t)bytes, 16);
    for (size_t i = 0; i < list.size(); ++i)
    {
        FastPropertyName name;
        name.index = list[i];
        buffer[i] = FloatVal::Property(name).Get(sheet);
    }
    const uint32_t hash = MurmurHash2A(buffer, bytes, kStateHashSeed);
    if ((uint8_t*)buffer != stackBuffer)
        KORVA_FREE(kMemTempAlloc, buffer);
    return hash;
}
}
