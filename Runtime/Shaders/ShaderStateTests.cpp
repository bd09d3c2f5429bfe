// Render state of a pass applied on a recording device: clamping, the stencil groups, depth
// writes from properties, state keys of declared and undeclared properties, the device-state
// cache and the blend support tests.
#include "Runtime/Shaders/ShaderState.h"

#include "External/MurmurHash/MurmurHash2.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderPassTestFixture.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/TestLogCapture.h"

#include <new>

using Tintcraft::FloatVal;
using Tintcraft::PropertySheet;
using Tintcraft::ShaderState;
using Tintcraft::ShaderStencilStateDesc;

namespace
{
// Adds the link step to the pass fixture, which supplies the recording device and the Name helper
// the tests use. Each test reads back what reached the device and not the state's internals.
class ShaderStateTest : public ShaderPassFixture
{
protected:
    // Links the state against the sheet as the shader does and applies it with the material's key.
    void LinkAndApply(ShaderState& state, const PropertySheet& sheet)
    {
        // The list starts empty at each call, so the key covers this one state's properties.
        // Linking also resets the stamps of cached entries, so the apply that follows compares
        // values and can't take the stamp shortcut.
        dynamic_array<int32_t> shaderList(kMemShader);
        state.FindPropsAffectingStateBlocks(&sheet, shaderList);
        state.ApplyShaderState(Tintcraft::ComputeStateBlockValuesHash(shaderList, &sheet), &sheet);
    }
};

// Both values name one property, so a single float is clamped to two ranges at once: 25 becomes
// factor 10 and operation 20, while 15 becomes factor 10 but stays operation 15.
TEST_F(ShaderStateTest, PropertyDrivenBlendValuesAreClamped)
{
    struct Row
    {
        const char* name;
        float value;
        int factor;
        int operation;
    };
    const Row rows[] = {
        { "above both ranges", 25.0f, 10, 20 },
        { "negative", -3.0f, 0, 0 },
        { "fraction truncates", 4.9f, 4, 4 },
        { "factor range only", 15.0f, 10, 15 },
    };
    for (const Row& row : rows)
    {
        // A fresh state per row starts with an empty cache, so no row can pass on an entry made by
        // an earlier one.
        ShaderState state;
        state.m_BlendDesc.srcBlend = FloatVal::Property(Name("_ClampBlend"));
        state.m_BlendDesc.blendOp = FloatVal::Property(Name("_ClampBlend"));
        PropertySheet sheet;
        sheet.SetFloat(Name("_ClampBlend"), row.value);
        LinkAndApply(state, sheet);
        EXPECT_EQ(device.lastBlend.srcBlend, row.factor) << row.name;
        EXPECT_EQ(device.lastBlend.blendOp, row.operation) << row.name;
        // dstBlend was never given a value and must stay 0, which shows that the clamped property
        // did not spill into a neighbouring field.
        EXPECT_EQ(device.lastBlend.dstBlend, 0) << row.name;
    }
}

// Each row fills only the group shared by both faces and checks which face receives it. The front
// and back pairs hold the comparison function first, then the pass operation.
TEST_F(ShaderStateTest, StencilGroupsFollowTheUnsetRuleAndTheCullMode)
{
    struct Row
    {
        const char* name;
        float comparison;
        float passOp;
        bool fromProperty;
        int cull;
        int enabled;
        int front[2];
        int back[2];
    };
    // A face that gets no group keeps function 8 and operation 0. The fifth row has the same
    // numbers as the first, yet stencil is enabled because its 8 comes from a property. In the
    // last row 12 is clamped to 8 and 9 to 7.
    const Row rows[] = {
        { "Always and Keep is unset", 8, 0, false, 2, 0, { 8, 0 }, { 8, 0 } },
        { "cull Back: both faces go to the front", 3, 2, false, 2, 1, { 3, 2 }, { 8, 0 } },
        { "cull Off: both faces go to the front", 3, 2, false, 0, 1, { 3, 2 }, { 8, 0 } },
        { "cull Front: both faces go to the back", 3, 2, false, 1, 1, { 8, 0 }, { 3, 2 } },
        { "Always from a property is set", 8, 0, true, 2, 1, { 8, 0 }, { 8, 0 } },
        { "clamped codes", 12, 9, false, 2, 1, { 8, 7 }, { 8, 0 } },
    };
    for (const Row& row : rows)
    {
        ShaderState state;
        ShaderStencilStateDesc::Group& both = state.m_StencilDesc.groups[ShaderStencilStateDesc::kBothFaces];
        both.comparison = row.fromProperty ? FloatVal::Property(Name("_StencilComp")) : FloatVal(row.comparison);
        both.passOp = FloatVal(row.passOp);
        state.m_RasterDesc.cullMode = FloatVal((float)row.cull);
        PropertySheet sheet;
        // Set for every row, but only the row with fromProperty reads it; the others use the
        // constant.
        sheet.SetFloat(Name("_StencilComp"), row.comparison);
        LinkAndApply(state, sheet);
        const GfxStencilState& stencil = device.lastStencil;
        EXPECT_EQ(stencil.stencilEnable, row.enabled) << row.name;
        EXPECT_EQ(stencil.stencilFuncFront, row.front[0]) << row.name;
        EXPECT_EQ(stencil.stencilPassOpFront, row.front[1]) << row.name;
        EXPECT_EQ(stencil.stencilFuncBack, row.back[0]) << row.name;
        EXPECT_EQ(stencil.stencilPassOpBack, row.back[1]) << row.name;
        EXPECT_EQ(stencil.readMask, 255) << row.name;
    }
}

// 0.5 and -0.25 would both become 0 if the value were truncated to an integer before the test
// against zero; they must still turn depth writes on.
TEST_F(ShaderStateTest, DepthWriteIsOnForAnyNonZeroPropertyValue)
{
    for (float value : { 0.5f, 1.0f, -0.25f, 0.0f })
    {
        ShaderState state;
        state.m_DepthDesc.zWrite = FloatVal::Property(Name("_ZWriteValue"));
        PropertySheet sheet;
        sheet.SetFloat(Name("_ZWriteValue"), value);
        LinkAndApply(state, sheet);
        EXPECT_EQ(device.lastDepth.depthWrite, value != 0.0f ? 1 : 0) << value;
    }
}

// The material lacks the property, so its value comes from the global sheet and the state counts
// as property driven. Both applies pass key 0, and the device must still see 5 and then 2.
TEST_F(ShaderStateTest, UndeclaredPropertiesAreKeyedAfreshAtEveryApply)
{
    ShaderState state;
    state.m_BlendDesc.srcBlend = FloatVal::Property(Name("_GlobalOnlySrc"));
    PropertySheet material;
    dynamic_array<int32_t> shaderList(kMemShader);
    state.FindPropsAffectingStateBlocks(&material, shaderList);
    // With this flag unset the apply would use the caller's key, and the test would no longer
    // cover the new hashing.
    EXPECT_TRUE(state.HasPropertyDrivenStates());
    ASSERT_EQ(shaderList.size(), 1u);

    Tintcraft::g_GlobalProperties->SetFloat(Name("_GlobalOnlySrc"), 5.0f);
    state.ApplyShaderState(0, &material);
    EXPECT_EQ(device.lastBlend.srcBlend, 5);
    Tintcraft::g_GlobalProperties->SetFloat(Name("_GlobalOnlySrc"), 2.0f);
    // The key the caller gives is not the one used: the values are hashed again.
    state.ApplyShaderState(0, &material);
    EXPECT_EQ(device.lastBlend.srcBlend, 2);
}

// The second link wipes the stamps, so reuse here rests on the stored value 10 matching the
// evaluated one. The trace is searched for any Create call, so depth, raster and stencil objects
// are covered as well as blend.
TEST_F(ShaderStateTest, SecondApplyOfAKeyReusesTheDeviceStates)
{
    ShaderState state;
    state.m_BlendDesc.dstBlend = FloatVal::Property(Name("_CachedDst"));
    PropertySheet sheet;
    sheet.SetFloat(Name("_CachedDst"), 10.0f);
    LinkAndApply(state, sheet);
    const size_t made = device.BlendStatesMade();
    device.trace.clear();
    LinkAndApply(state, sheet);
    EXPECT_EQ(device.BlendStatesMade(), made);
    for (const std::string& line : device.trace)
        EXPECT_EQ(line.find("Create"), std::string::npos) << line;
    EXPECT_EQ(device.lastBlend.dstBlend, 10);
    EXPECT_EQ(state.GetDeviceStateCount(), 1u);
}

// The values 5 and 7 under key 1234 must become two entries, and going back to the first sheet
// must find the first entry again.
TEST_F(ShaderStateTest, EqualKeysOfDifferentValuesGetTheirOwnStates)
{
    // A hash collision: two sheets whose values differ are handed over under one key.
    ShaderState state;
    state.m_BlendDesc.srcBlend = FloatVal::Property(Name("_CollidingSrc"));
    PropertySheet first;
    first.SetFloat(Name("_CollidingSrc"), 5.0f);
    PropertySheet second;
    second.SetFloat(Name("_CollidingSrc"), 7.0f);
    dynamic_array<int32_t> shaderList(kMemShader);
    state.FindPropsAffectingStateBlocks(&first, shaderList);
    // The sheet declares the property, so the caller's key is used as given. If it were hashed
    // again, the two sheets would get separate keys and no collision would be tested.
    ASSERT_FALSE(state.HasPropertyDrivenStates());
    state.ApplyShaderState(1234, &first);
    EXPECT_EQ(device.lastBlend.srcBlend, 5);
    state.ApplyShaderState(1234, &second);
    EXPECT_EQ(device.lastBlend.srcBlend, 7);
    state.ApplyShaderState(1234, &first);
    EXPECT_EQ(device.lastBlend.srcBlend, 5);
}

// A key found again skips evaluating the values only while neither sheet changed: every change
// of a float, a blend of two sheets, and a new sheet where an old one lay must each reach the
// device under the same key.
TEST_F(ShaderStateTest, AKeyHitSeesEveryChangeOfTheSheetsFloats)
{
    // All applies use key 42, so only the stamps and the stored values can tell the cache that
    // something changed.
    ShaderState state;
    state.m_BlendDesc.srcBlend = FloatVal::Property(Name("_ChangingSrc"));
    state.m_BlendDesc.dstBlend = FloatVal::Property(Name("_GlobalDst"));
    // Raw storage lets a second sheet be built at the very address of the first. A cache that
    // recognised sheets by address alone would hand back the old states.
    alignas(PropertySheet) unsigned char storage[sizeof(PropertySheet)];
    PropertySheet* material = new (storage) PropertySheet();
    material->SetFloat(Name("_ChangingSrc"), 5.0f);
    Tintcraft::g_GlobalProperties->SetFloat(Name("_GlobalDst"), 1.0f);
    // The shader declares both, so the key is the caller's; the material leaves the second to
    // the global sheet.
    PropertySheet declared;
    // The values in this sheet don't matter, only that both names exist in it; that keeps the
    // state from being property driven.
    declared.SetFloat(Name("_ChangingSrc"), 0.0f);
    declared.SetFloat(Name("_GlobalDst"), 0.0f);
    dynamic_array<int32_t> shaderList(kMemShader);
    state.FindPropsAffectingStateBlocks(&declared, shaderList);
    ASSERT_FALSE(state.HasPropertyDrivenStates());
    state.ApplyShaderState(42, material);
    EXPECT_EQ(device.lastBlend.srcBlend, 5);
    EXPECT_EQ(device.lastBlend.dstBlend, 1);

    // The old sheet is destroyed by hand before a new one is built in the same bytes, since
    // placement new does not run the old destructor.
    material->~PropertySheet();
    material = new (storage) PropertySheet();
    material->SetFloat(Name("_ChangingSrc"), 9.0f);
    state.ApplyShaderState(42, material);
    EXPECT_EQ(device.lastBlend.srcBlend, 9) << "a new sheet in the old one's place";

    material->SetFloat(Name("_ChangingSrc"), 7.0f);
    state.ApplyShaderState(42, material);
    EXPECT_EQ(device.lastBlend.srcBlend, 7) << "a float of the sheet changed";

    Tintcraft::g_GlobalProperties->SetFloat(Name("_GlobalDst"), 3.0f);
    state.ApplyShaderState(42, material);
    EXPECT_EQ(device.lastBlend.dstBlend, 3) << "a float of the global sheet changed";

    PropertySheet low, high;
    low.SetFloat(Name("_ChangingSrc"), 2.0f);
    high.SetFloat(Name("_ChangingSrc"), 4.0f);
    // Halfway between 2 and 4 is 3, a value the sheet has not held before in this test, so an
    // outdated entry can't pass by chance.
    material->LerpProperties(low, high, 0.5f);
    state.ApplyShaderState(42, material);
    EXPECT_EQ(device.lastBlend.srcBlend, 3) << "the sheet became a blend of two others";

    material->~PropertySheet();
    // The global sheet outlives this test, so the value is put back to 0 for those that follow.
    Tintcraft::g_GlobalProperties->SetFloat(Name("_GlobalDst"), 0.0f);
}

// Drives 300 different biases through a cache of 64 slots, so slots 1 to 63 are reused several
// times over. Each bias is checked at the device, which would reveal a replaced slot still reached
// through an old index entry.
TEST_F(ShaderStateTest, DeviceStateCacheStaysBounded)
{
    ShaderState state;
    state.m_RasterDesc.depthBias = FloatVal::Property(Name("_ManyBiases"));
    PropertySheet material;
    dynamic_array<int32_t> shaderList(kMemShader);
    state.FindPropsAffectingStateBlocks(&material, shaderList);
    // Puts key 0's entry into slot 0 before the loop, as only the first slot is spared from
    // replacement.
    state.BuildDeviceStates(0, &material);
    for (int bias = 0; bias < 300; ++bias)
    {
        Tintcraft::g_GlobalProperties->SetFloat(Name("_ManyBiases"), (float)bias);
        state.ApplyShaderState(0, &material);
        ASSERT_EQ(device.lastRaster.depthBias, bias);
    }
    EXPECT_LE(state.GetDeviceStateCount(), (size_t)ShaderState::kMaxDeviceStates);
    // The first entry, which the support test reads, survives.
    Tintcraft::g_GlobalProperties->SetFloat(Name("_ManyBiases"), 0.0f);
    EXPECT_TRUE(state.IsShaderStateSupported());
}

// A device made after another (a device reset, a new window) has none of the old one's state
// objects: the cache must make its entries again instead of handing the new device dead ones.
TEST_F(ShaderStateTest, DeviceStatesAreMadeAgainOnANewDevice)
{
    // The state is first applied on the fixture's device, so its cache holds entries of an earlier
    // device when the switches begin.
    ShaderState state;
    state.m_RasterDesc.depthBias = FloatVal::Property(Name("_ResetBias"));
    PropertySheet material;
    material.SetFloat(Name("_ResetBias"), 3.0f);
    LinkAndApply(state, material);
    ASSERT_EQ(device.lastRaster.depthBias, 3);

    {
        StateRecordingDevice first;
        SetGfxDevice(&first);
        LinkAndApply(state, material);
        EXPECT_EQ(first.lastRaster.depthBias, 3);
        EXPECT_GE(first.BlendStatesMade(), 1u);
        // The current device is cleared before first goes out of scope, so nothing keeps pointing
        // at a destroyed object.
        SetGfxDevice(nullptr);
    }
    // The first device and its objects are gone; the fixture's device is current again.
    StateRecordingDevice second;
    SetGfxDevice(&second);
    // The new bias of 5 differs from the 3 cached earlier, so a states object left from before
    // would show in the value read back.
    material.SetFloat(Name("_ResetBias"), 5.0f);
    LinkAndApply(state, material);
    EXPECT_EQ(second.lastRaster.depthBias, 5);
    // Key 0's entry, which the support test reads, is made again first, then the applied one.
    EXPECT_EQ(second.BlendStatesMade(), 2u);
    EXPECT_TRUE(state.IsShaderStateSupported());
    // second is a local object, so the fixture's device has to be current again before the test
    // returns.
    SetGfxDevice(&device);
}

// Compares the whole trace, so an extra, missing or reordered call fails. The state has neither
// lighting nor a vertex program, which is why no material call is expected.
TEST_F(ShaderStateTest, ApplyMakesTheDeviceCallsInOrder)
{
    ShaderState state;
    state.m_StencilRef = FloatVal(3.7f);
    state.m_AlphaTestRef = FloatVal(0.25f);
    state.m_Color = Tintcraft::VectorVal(1.0f, 0.5f, 0.0f, 1.0f);
    state.m_FogMode = -1;
    Tintcraft::g_GlobalFogMode = kFogExp;
    PropertySheet sheet;
    // Makes the entry beforehand, so the Create calls fall before the trace is cleared and the
    // apply only finds it.
    state.BuildDeviceStates(0, &sheet);
    device.trace.clear();
    state.ApplyShaderState(0, &sheet);
    // The stencil reference 3.7 arrives as 3, and the fog mode is the global one because the state
    // asks for -1. The six dashes stand for stages without a program.
    const std::vector<std::string> expected = {
        "EnableFog 2", "SetShaders - - - - - -", "SetFFLighting false", "SetColor 1 0.5 0 1", "SetBlendState 0.25", "SetDepthState", "SetRasterState", "SetStencilState 3",
    };
    EXPECT_EQ(device.trace, expected);

    Tintcraft::g_GlobalFogMode = kFogDisabled;
    // With stencil not allowed the last call must be the raster state. The flag is global, so it
    // is set back right after the apply.
    Tintcraft::g_GlobalAllowShaderStencil = false;
    device.trace.clear();
    state.ApplyShaderState(0, &sheet);
    Tintcraft::g_GlobalAllowShaderStencil = true;
    EXPECT_EQ(device.trace.front(), "DisableFog");
    EXPECT_EQ(device.trace.back(), "SetRasterState");
}

TEST_F(ShaderStateTest, BlendModesTheDeviceLacksMakeTheStateUnsupported)
{
    // The pointer to member names the one capability the row needs, so a single loop can switch it
    // off and on again.
    struct Row
    {
        const char* name;
        int src, dst, srcAlpha, dstAlpha, op, opAlpha;
        bool GraphicsCaps::*capability;
        const char* reason;
    };
    // Alpha values repeat the colour ones except where the difference is the point. The third row
    // also has differing operations, but separate alpha stays available, so the check passes on to
    // the subtract message.
    const Row rows[] = {
        { "source colour factor", 3, 0, 3, 0, 0, 0, &GraphicsCaps::hasBlendSquare, "GPU does not have basic blending capabilities" },
        { "separate alpha", 1, 0, 5, 0, 0, 0, &GraphicsCaps::hasSeparateAlphaBlend, "GPU does not support separate alpha blending" },
        { "alpha operation Sub", 1, 0, 1, 0, 0, 1, &GraphicsCaps::hasBlendSub, "GPU does not support subtract blending" },
        { "Max", 1, 0, 1, 0, 4, 4, &GraphicsCaps::hasBlendMinMax, "GPU does not support min/max blending" },
        { "logical operation", 1, 0, 1, 0, 7, 7, &GraphicsCaps::hasBlendLogicOps, "GPU does not support logical blend operations" },
    };
    for (const Row& row : rows)
    {
        ShaderState state;
        state.m_BlendDesc.srcBlend = FloatVal((float)row.src);
        state.m_BlendDesc.dstBlend = FloatVal((float)row.dst);
        state.m_BlendDesc.srcBlendAlpha = FloatVal((float)row.srcAlpha);
        state.m_BlendDesc.dstBlendAlpha = FloatVal((float)row.dstAlpha);
        state.m_BlendDesc.blendOp = FloatVal((float)row.op);
        state.m_BlendDesc.blendOpAlpha = FloatVal((float)row.opAlpha);
        PropertySheet sheet;
        state.BuildDeviceStates(0, &sheet);
        // Checked first with the capability present, so the failure below can only come from
        // switching it off.
        EXPECT_TRUE(state.IsShaderStateSupported()) << row.name;
        gGraphicsCaps.*row.capability = false;
        TestLogCapture log;
        EXPECT_FALSE(state.IsShaderStateSupported()) << row.name;
        EXPECT_EQ(log.Text(), std::string("Shader is not supported: ") + row.reason + "\n") << row.name;
        // The capabilities are shared by all rows; left off, this one would make later rows fail
        // or report another reason.
        gGraphicsCaps.*row.capability = true;
    }
}

// The key must equal a hash over the raw bytes of the floats, two values and so 8 bytes, in list
// order. Swapping the names has to change it, and an empty list gives 0.
TEST_F(ShaderStateTest, StateHashCoversTheListedValuesInOrder)
{
    PropertySheet sheet;
    sheet.SetFloat(Name("_HashA"), 1.0f);
    sheet.SetFloat(Name("_HashB"), 2.0f);
    dynamic_array<int32_t> ab(kMemShader);
    ab.push_back(Name("_HashA").index);
    ab.push_back(Name("_HashB").index);
    dynamic_array<int32_t> ba(kMemShader);
    ba.push_back(Name("_HashB").index);
    ba.push_back(Name("_HashA").index);
    const float values[2] = { 1.0f, 2.0f };
    EXPECT_EQ(Tintcraft::ComputeStateBlockValuesHash(ab, &sheet), MurmurHash2A(values, 8, 0x9747B28C));
    EXPECT_NE(Tintcraft::ComputeStateBlockValuesHash(ab, &sheet), Tintcraft::ComputeStateBlockValuesHash(ba, &sheet));
    EXPECT_EQ(Tintcraft::ComputeStateBlockValuesHash(dynamic_array<int32_t>(kMemShader), &sheet), 0u);
}
}
