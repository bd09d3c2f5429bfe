// Tintcraft::ShaderState: the render state of one pass: fixed-function settings, the descriptions
// of the four device state blocks (values that may name shader properties) and the program of each
// stage. The device's state objects are made once per distinct set of property values and kept in
// a bounded cache keyed by the 32-bit state key.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderStateValues.h"

class ChannelAssigns;
struct PropertyNamesSet;

namespace Tintcraft
{
struct ParserShaderState;
class PropertySheet;
class Program;

// Code ranges: factors 0..10, operations 0..20, mask 0..15, comparison 0..8.
struct ShaderBlendStateDesc
{
    FloatVal srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    FloatVal blendOp, blendOpAlpha;
    FloatVal colorMask;
    FloatVal alphaTest;
    FloatVal alphaToMask;
};

struct ShaderDepthStateDesc
{
    FloatVal zWrite;
    FloatVal zTest;
};

struct ShaderRasterStateDesc
{
    FloatVal cullMode;
    FloatVal depthBias;
    FloatVal slopeScaledDepthBias;
};

struct ShaderStencilStateDesc
{
    struct Group
    {
        FloatVal comparison = FloatVal(8.0f);
        FloatVal passOp, failOp, zFailOp;
    };
    enum { kBothFaces = 0, kFrontFace = 1, kBackFace = 2, kGroupCount = 3 };

    ShaderStencilStateDesc() : readMask(255.0f), writeMask(255.0f) {}

    FloatVal readMask, writeMask;
    Group groups[kGroupCount];
};

// Property globals of the render loops: the deferred loop takes the stencil buffer for itself
// while it runs, and the render settings choose the fog of states that ask for the global one.
extern bool g_GlobalAllowShaderStencil;
extern FogMode g_GlobalFogMode;

class ShaderState
{
public:
    // The values a state block can hold, all four blocks together.
    enum { kStateBlockValueCount = 28 };
    // Distinct property values of one state kept at once; key 0's entry is never dropped.
    enum { kMaxDeviceStates = 64 };

    struct DeviceStates
    {
        uint32_t key;
        DeviceBlendState* blend;
        DeviceDepthState* depth;
        DeviceRasterState* raster;
        DeviceStencilState* stencil;
        // The blend description the objects were made from (support tests read it).
        GfxBlendState blendDesc;
        // The values of m_StateBlockProps the entry was made from: a key hit counts only when
        // they still hold, so two value sets whose hashes collide never share state objects.
        int valueCount;
        float values[kStateBlockValueCount];
        // The floats stamps (PropertySheet::GetFloatsStamp, 0 for no sheet) of the sheet and of
        // the global sheet with which the values were last found to hold: while neither
        // changes, a key hit needs no evaluation.
        uint64_t sheetStamp;
        uint64_t globalStamp;
    };

    ShaderState();
    ~ShaderState();
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;

    // Every value of the parsed state; the names of the fixed-function values join list and
    // names, then the entry of state key 0 is made against the global sheet.
    void FromParsedShaderState(const ParserShaderState& parsed, dynamic_array<int32_t>& list, PropertyNamesSet* names);

    // The vertex components the program reads; 0 for null or an unsupported program.
    uint32_t SetProgram(ShaderType stage, Program* program);
    Program* GetProgram(ShaderType stage) const { return m_Programs[stage]; }
    bool GetSupportsFullForwardShadows() const;
    bool IsShaderStateSupported();
    bool HasUnsupportedProgram() const { return m_HasUnsupportedProgram; }

    void FindPropsAffectingStateBlocks(const PropertySheet* sheet, dynamic_array<int32_t>& shaderList);
    // The entry of the key whose values match the sheet's, made when there is none.
    const DeviceStates& BuildDeviceStates(uint32_t stateKey, const PropertySheet* sheet);
    // Sets the whole state; the channels of the chosen vertex variant, or null without one.
    const ChannelAssigns* ApplyShaderState(uint32_t stateKey, const PropertySheet* sheet);
    void MainThreadCleanup();

    void ToGfxBlendState(const PropertySheet* sheet, GfxBlendState& out) const;
    void ToGfxDepthState(const PropertySheet* sheet, GfxDepthState& out) const;
    void ToGfxRasterState(const PropertySheet* sheet, GfxRasterState& out) const;
    void ToGfxStencilState(const PropertySheet* sheet, const GfxRasterState& raster, GfxStencilState& out) const;

    const dynamic_array<int32_t>& GetStateBlockProps() const { return m_StateBlockProps; }
    bool HasPropertyDrivenStates() const { return m_PropertyDrivenStates; }
    size_t GetDeviceStateCount() const { return m_DeviceStates.size(); }

    FloatVal m_AlphaTestRef;
    FloatVal m_Shininess;
    VectorVal m_Color;
    VectorVal m_Diffuse;
    VectorVal m_Ambient;
    VectorVal m_Specular;
    VectorVal m_Emission;
    FloatVal m_StencilRef;
    bool m_Lighting = false;
    bool m_SeparateSpecular = false;
    FloatVal m_FogStart, m_FogEnd, m_FogDensity;
    VectorVal m_FogColor;
    // -1 takes g_GlobalFogMode.
    int m_FogMode = kFogDisabled;
    ColorMaterialMode m_ColorMaterial = kColorMatDisabled;

    ShaderBlendStateDesc m_BlendDesc;
    ShaderDepthStateDesc m_DepthDesc;
    ShaderRasterStateDesc m_RasterDesc;
    ShaderStencilStateDesc m_StencilDesc;

private:
    typedef std::unordered_multimap<uint32_t, uint32_t, std::hash<uint32_t>, std::equal_to<uint32_t>, stl_allocator<std::pair<const uint32_t, uint32_t>, kMemShaderId> > KeyIndex;

    // Every state-block value in the order properties are collected.
    int CollectStateBlockValues(const FloatVal* out[kStateBlockValueCount]) const;
    int EvaluateStateBlockProps(const PropertySheet* sheet, float values[kStateBlockValueCount]) const;
    DeviceStates& MakeDeviceStates(uint32_t stateKey, const PropertySheet* sheet, const float* values, int valueCount);
    // The entries' state objects belong to the device that made them; after a device change
    // they are gone with it, and the entries are made again on the current device.
    void DropStatesOfEarlierDevice();

    dynamic_array<DeviceStates> m_DeviceStates;
    KeyIndex m_DeviceStateIndex;
    // The slot the next new entry replaces once the cache is full; never 0.
    uint32_t m_NextReplacedSlot = 1;
    // The entry found last, tried before the index.
    uint32_t m_LastFoundSlot = 0xFFFFFFFFu;
    uint32_t m_DeviceGeneration = 0;
    Program* m_Programs[kShaderTypeCount] = {};
    bool m_HasUnsupportedProgram = false;
    dynamic_array<int32_t> m_StateBlockProps;
    bool m_PropertyDrivenStates = false;
};

// False for constants and built-in values; otherwise the name joins the list and the result
// tells whether the sheet lacks a float of that name (the shader does not declare it).
bool AddPropertyToArray(const PropertySheet* sheet, dynamic_array<int32_t>& list, const FloatVal& value);
uint32_t ComputeStateBlockValuesHash(const dynamic_array<int32_t>& list, const PropertySheet* sheet);
}
