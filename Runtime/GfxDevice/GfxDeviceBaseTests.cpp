// The behaviour every device shares, driven through the recording device: the world matrix
// with its transform type, the inverse scale, the recording and threadable slots, vertex-light
// parameters against Imath, identifiers, the native texture map, the vertex-buffer registry,
// the projection and texture helpers, and the current and real device.
#include <gtest/gtest.h>

#include <Imath/ImathMatrix.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Allocator/AllocatorTestLog.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/RenderPlugins.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

namespace
{
// The sixteen floats go over in storage order with no transpose. Imath multiplies row vectors and
// takes the translation from elements 12 to 14, so the tests can compare a view matrix with Imath
// only as long as Matrix4x4f keeps its translation there too.
Imath::M44f ToImath(const Matrix4x4f& m)
{
    Imath::M44f result;
    std::memcpy(result.getValue(), m.GetPtr(), sizeof(float) * 16);
    return result;
}

// Checks the four components separately with EXPECT, so one bad component does not hide the
// others. An expected 0.25 is held to 0.0001. The spread of a 10 degree spot, about 350, is held
// to about 0.035, which float rounding in the cosines needs.
void ExpectVector(const Vector4f& actual, float x, float y, float z, float w, const char* what)
{
    // Relative beyond 1: the spot spread divides by a difference of cosines.
    EXPECT_NEAR(actual.x, x, 1e-4f * std::max(1.0f, std::fabs(x))) << what;
    EXPECT_NEAR(actual.y, y, 1e-4f * std::max(1.0f, std::fabs(y))) << what;
    EXPECT_NEAR(actual.z, z, 1e-4f * std::max(1.0f, std::fabs(z))) << what;
    EXPECT_NEAR(actual.w, w, 1e-4f * std::max(1.0f, std::fabs(w))) << what;
}

// Gives lights that differ only in type and spot angle, so expected values can be written as
// constants. The position's w is left 0 on purpose: the tests expect the device to choose w
// itself, 0 for a directional light and 1 otherwise.
GfxVertexLight MakeLight(int type, float spotAngle)
{
    GfxVertexLight light;
    light.position = Vector4f(1.0f, 2.0f, 3.0f, 0.0f);
    light.spotDirection = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    light.color = Vector4f(0.5f, 0.25f, 1.0f, 1.0f);
    // The tests expect the square of the range, 100, in the w of the attenuation vector, and
    // quadAtten unchanged in its z.
    light.range = 10.0f;
    light.quadAtten = 0.25f;
    light.spotAngle = spotAngle;
    light.type = type;
    return light;
}

// The identity reads the same by rows or by columns, so its use does not depend on the storage
// order.
const float kIdentity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
}

TEST(GfxDevice, WorldMatrixTypeSetsNormalizationAndBackface)
{
    // In the expected lines the low two bits of the type are the normalization and the bit worth 4
    // is the backface flag: 5 is 4 + 1 and gives "1 true", 6 is 4 + 2 and gives "2 true".
    const struct
    {
        int type;
        const char* expected;
    } cases[] = {
        { 0, "SetNormalizationBackface 0 false" },
        { 1, "SetNormalizationBackface 1 false" },
        { 2, "SetNormalizationBackface 2 false" },
        { 5, "SetNormalizationBackface 1 true" },
        { 6, "SetNormalizationBackface 2 true" },
    };
    for (const auto& row : cases)
    {
        // A new device for each row starts with an empty trace, so exactly the two calls of this
        // row are counted.
        RecordingGfxDevice device;
        device.SetWorldMatrixAndType(kIdentity, (TransformType)row.type);
        // ASSERT rather than EXPECT, because the next lines index the trace.
        ASSERT_EQ(device.trace.size(), 2u) << row.type;
        EXPECT_EQ(device.trace[0], "SetWorldMatrix") << row.type;
        EXPECT_EQ(device.trace[1], row.expected) << row.type;
    }
}

TEST(GfxDevice, InverseScaleIsTheLastComponentOfTheScaleVector)
{
    RecordingGfxDevice device;
    device.SetInverseScale(0.5f);
    // The zeros matter as well: setting the scale must leave x, y and z as they are on a fresh
    // device.
    ExpectVector(device.GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale), 0, 0, 0, 0.5f, "korva_Scale");
}

TEST(GfxDevice, RecordingSlotsAndMainThreadShadersLogErrorsAndChangeNothing)
{
    RecordingGfxDevice device;
    AllocatorTestLog log;
    // The base never reads the values it is handed.
    alignas(16) const char storage[64] = {};
    const Tintcraft::FloatVal& value = *reinterpret_cast<const Tintcraft::FloatVal*>(storage);
    const Tintcraft::VectorVal& vector = *reinterpret_cast<const Tintcraft::VectorVal*>(storage);
    device.RecordSetBlendState(nullptr, value, nullptr);
    device.RecordSetMaterial(vector, vector, vector, vector, value, nullptr);
    device.RecordSetColor(vector, nullptr);
    device.RecordEnableFog(kFogLinear, value, value, value, vector, nullptr);
    ASSERT_EQ(log.GetLines().size(), 4u);
    // Searching backwards from position 0 can match only at position 0, so a result of 0 means the
    // line starts with the message. What the log appends after it is not compared.
    for (const std::string& line : log.GetLines())
        EXPECT_EQ(line.rfind("GfxDevice does not support recording\n", 0), 0u) << line;
    // RecordEnableFog was handed kFogLinear; a mode still unknown shows that the refused call
    // stored nothing.
    EXPECT_EQ(device.GetFogParams().mode, kFogUnknown);

    Tintcraft::SubProgram* programs[kShaderTypeCount] = {};
    device.SetShadersMainThread(programs, nullptr);
    ASSERT_EQ(log.GetLines().size(), 5u);
    EXPECT_EQ(log.GetLines().back().rfind("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead\n", 0), 0u);
    // Neither the recording calls nor the shader call may reach an operation that the recording
    // device traces.
    EXPECT_TRUE(device.trace.empty());
}

TEST(GfxDevice, BaseDefaultsOfANewDevice)
{
    RecordingGfxDevice device;
    EXPECT_TRUE(device.IsReadyToBeginFrame());
    EXPECT_FALSE(device.BeginRecording());
    EXPECT_FALSE(device.TimerQueriesIsActive());
    EXPECT_EQ(device.GetDefaultRTFormat(), kRTFormatARGB32);
    EXPECT_EQ(device.GetDefaultHDRRTFormat(), kRTFormatARGBHalf);
    EXPECT_EQ(device.GetNativeGfxDevice(), nullptr);
    EXPECT_EQ(device.InsertCPUFence(), 0u);
    EXPECT_EQ(device.GetFogParams().mode, kFogUnknown);
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_FALSE(device.HasFramebufferStencil());
    // Before a shader has filled them in, the parameter indices must read -1, since 0 could be
    // taken for a real location.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const BuiltinShaderParamIndices& indices = device.GetBuiltinParamIndices((ShaderType)stage);
        EXPECT_EQ(indices.mat[kShaderInstanceMatMVP].gpuIndex, -1);
        EXPECT_EQ(indices.vec[kShaderInstanceVecScale].gpuIndex, -1);
    }
}

// Compares SetLight with the same transform done by Imath, over random affine view matrices and
// lights. The round number picks the slot, the light type and whether there is a spot, so the
// combinations are spread over the slots.
TEST(GfxDevice, VertexLightsMatchAnIndependentComputation)
{
    // A fixed seed gives the same generator sequence on every run, so a failing round can be
    // repeated.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> value(-5.0f, 5.0f);
    // Staying within 10 to 170 degrees keeps the spot branch in use and the difference of cosines
    // in the spread well away from zero.
    std::uniform_real_distribution<float> angle(10.0f, 170.0f);
    for (int round = 0; round < 50; ++round)
    {
        RecordingGfxDevice device;
        Matrix4x4f view;
        for (float& element : view.m_Data)
            element = value(random);
        // These four elements make the matrix affine. Imath's multVecMatrix divides by the
        // transformed w, which is then exactly 1, so the division changes nothing.
        view.m_Data[3] = view.m_Data[7] = view.m_Data[11] = 0.0f;
        view.m_Data[15] = 1.0f;
        // The view matrix must be in place before SetLight, which works out the eye-space vectors
        // from it during the call.
        device.GetBuiltinParamValues().SetMatrixParam(kShaderMatView, view);
        const Imath::M44f reference = ToImath(view);

        const int index = round % kMaxSupportedVertexLights;
        // The remainders by 3 and by 2 are independent, so both light kinds occur with and without
        // a spot: round 0 is directional with a spot, 1 a point without, 2 a point with and 3
        // directional without.
        GfxVertexLight light = MakeLight(round % 3 == 0 ? GfxVertexLight::kDirectional : 2, round % 2 == 0 ? angle(random) : 0.0f);
        light.position = Vector4f(value(random), value(random), value(random), 0.0f);
        light.spotDirection = Vector4f(value(random), value(random), value(random), 0.0f);
        device.SetLight(index, light);

        const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        const Imath::V3f p(light.position.x, light.position.y, light.position.z);
        Imath::V3f expected;
        if (light.type == GfxVertexLight::kDirectional)
        {
            // A directional light holds a direction, so the translation must not apply, and the
            // stored vector is the negated result. The point light below goes through the full
            // transform and keeps its sign.
            reference.multDirMatrix(p, expected);
            ExpectVector(values.GetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Position + index)), -expected.x, -expected.y, -expected.z, 0.0f, "directional position");
        }
        else
        {
            reference.multVecMatrix(p, expected);
            ExpectVector(values.GetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Position + index)), expected.x, expected.y, expected.z, 1.0f, "point position");
        }
        // Adding the index to the Light0 enumerator relies on the slots of one kind following one
        // another in the enumeration.
        const Vector4f& spot = values.GetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0SpotDirection + index));
        const Vector4f& atten = values.GetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Atten + index));
        if (light.spotAngle > 0.0f)
        {
            Imath::V3f direction;
            reference.multDirMatrix(Imath::V3f(light.spotDirection.x, light.spotDirection.y, light.spotDirection.z), direction);
            ExpectVector(spot, -direction.x, -direction.y, -direction.z, 0.0f, "spot direction");
            // The reference works in double, so the small difference of cosines loses little
            // precision. The first component is the cosine of half the angle, the second one over
            // the cosine of a quarter minus that of half: 60 degrees gives about 0.866 and 10.01.
            const double radians = light.spotAngle * M_PI / 180.0;
            const double cosHalf = std::cos(radians / 2);
            ExpectVector(atten, (float)cosHalf, (float)(1.0 / (std::cos(radians / 4) - cosHalf)), 0.25f, 100.0f, "spot attenuation");
        }
        else
        {
            // Without a spot the direction given in the light is ignored and fixed values are
            // stored, whatever the view matrix is.
            ExpectVector(spot, 0, 0, 1, 0, "no spot");
            ExpectVector(atten, -1, 1, 0.25f, 100.0f, "no spot attenuation");
        }
        ExpectVector(values.GetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Diffuse + index)), 0.5f, 0.25f, 1.0f, 1.0f, "colour");
    }
}

// Fixed cases beside the random ones, among them a negative angle, which the random test does not
// produce and which must count as no spot.
TEST(GfxDevice, SpotLightCasesOfTheVertexLights)
{
    const struct
    {
        const char* name;
        int type;
        float spotAngle;
        Vector4f spot;
        Vector4f atten;
        float positionW;
    } cases[] = {
        { "60 degree spot", 2, 60.0f, Vector4f(0, 0, -1, 0), Vector4f(cosf(M_PI / 6), 1.0f / (cosf(M_PI / 12) - cosf(M_PI / 6)), 0.25f, 100.0f), 1.0f },
        { "angle 0 is no spot", 2, 0.0f, Vector4f(0, 0, 1, 0), Vector4f(-1, 1, 0.25f, 100.0f), 1.0f },
        { "negative angle is no spot", 2, -30.0f, Vector4f(0, 0, 1, 0), Vector4f(-1, 1, 0.25f, 100.0f), 1.0f },
        { "directional", GfxVertexLight::kDirectional, 0.0f, Vector4f(0, 0, 1, 0), Vector4f(-1, 1, 0.25f, 100.0f), 0.0f },
    };
    for (const auto& row : cases)
    {
        RecordingGfxDevice device;
        Matrix4x4f view;
        // With an identity view the stored spot direction is just the negated input, (0, 0, 1)
        // becoming (0, 0, -1).
        view.SetIdentity();
        device.GetBuiltinParamValues().SetMatrixParam(kShaderMatView, view);
        // Slot 3 rather than 0, so that an index left out of the slot arithmetic would show.
        device.SetLight(3, MakeLight(row.type, row.spotAngle));
        const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        const Vector4f& spot = values.GetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0SpotDirection + 3));
        const Vector4f& atten = values.GetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Atten + 3));
        ExpectVector(spot, row.spot.x, row.spot.y, row.spot.z, row.spot.w, row.name);
        ExpectVector(atten, row.atten.x, row.atten.y, row.atten.z, row.atten.w, row.name);
        // Compared exactly, since w is expected to be a plain 0 or 1 and not a rounded result.
        EXPECT_EQ(values.GetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Position + 3)).w, row.positionW) << row.name;
    }
}

TEST(GfxDevice, AnOutOfRangeLightIsRefused)
{
    RecordingGfxDevice device;
    AllocatorTestLog log;
    // 8 is the first index past the last light and -1 the first below zero. Both ends must be
    // refused, with one log line for each call.
    device.SetupVertexLightParams(8, MakeLight(2, 0.0f));
    device.SetupVertexLightParams(-1, MakeLight(2, 0.0f));
    EXPECT_EQ(log.GetLines().size(), 2u);
    ExpectVector(device.GetBuiltinParamValues().GetVectorParam(kShaderVecLightModelAmbient), 0, 0, 0, 0, "the light after the last is untouched");
}

TEST(GfxDevice, IdentifiersAreUniqueAcrossThreadsAndNeverReused)
{
    RecordingGfxDevice device;
    const TextureID first = device.CreateTextureID();
    const ComputeBufferID firstBuffer = device.CreateComputeBufferID();
    // The generators start at 11 and 1; a test program run whole in one process (the sanitizer
    // builds) may have made identifiers in earlier tests.
    EXPECT_GE(first, 11u);
    EXPECT_GE(firstBuffer, 1u);
    // Freed before the workers start, so that a generator handing freed identifiers out again
    // would show up in the count further down.
    device.FreeTextureID(first);

    const int kPerThread = 2000;
    std::vector<TextureID> textures[2];
    std::vector<ComputeBufferID> buffers[2];
    std::thread workers[2];
    for (int t = 0; t < 2; ++t)
    {
        // The loop variable t is captured by value because it changes while the first thread runs.
        // Each thread appends to its own vectors, so the device's generators are the only thing
        // they contend for.
        workers[t] = std::thread([&, t]() {
            for (int i = 0; i < kPerThread; ++i)
            {
                textures[t].push_back(device.CreateTextureID());
                buffers[t].push_back(device.CreateComputeBufferID());
            }
        });
    }
    // The vectors may be read only after both joins.
    for (std::thread& worker : workers)
        worker.join();
    std::set<TextureID> uniqueTextures(textures[0].begin(), textures[0].end());
    uniqueTextures.insert(textures[1].begin(), textures[1].end());
    std::set<ComputeBufferID> uniqueBuffers(buffers[0].begin(), buffers[0].end());
    uniqueBuffers.insert(buffers[1].begin(), buffers[1].end());
    // A set drops duplicates, so 4000 entries from two threads of 2000 means that no identifier
    // came out twice.
    EXPECT_EQ(uniqueTextures.size(), 2u * kPerThread);
    EXPECT_EQ(uniqueBuffers.size(), 2u * kPerThread);
    EXPECT_EQ(uniqueTextures.count(first), 0u);
    // With 4000 distinct values, these two bounds also prove that there are no gaps: if first is
    // 11, the workers got exactly 12 to 4011. It holds because nothing else makes textures during
    // the test.
    EXPECT_EQ(*uniqueTextures.begin(), first + 1);
    EXPECT_EQ(*uniqueTextures.rbegin(), first + 2 * kPerThread);
}

TEST(GfxDevice, ExternalTexturesGetGeneratedIdentifiersMappedToTheNativeValue)
{
    RecordingGfxDevice device;
    const TextureID generated = device.CreateTextureID();
    // A native name equal to an identifier in use must not alias it.
    const TextureID external = device.CreateExternalTextureFromNative((intptr_t)generated);
    EXPECT_NE(external, generated);
    EXPECT_EQ(device.GetNativeTextureID(external), (intptr_t)generated);
    // An identifier that only came from the generator has no native texture, and the lookup
    // answers 0 for it.
    EXPECT_EQ(device.GetNativeTextureID(generated), 0);

    // The update changes the native value behind the same identifier, so holders of the identifier
    // need no change.
    device.UpdateExternalTextureFromNative(external, 77);
    EXPECT_EQ(device.GetNativeTextureID(external), 77);
    TextureIdMap::RemoveTexture(external);
    EXPECT_EQ(device.GetNativeTextureID(external), 0);
    EXPECT_EQ(device.GetNativeTexturePointer(external), nullptr);
}

TEST(GfxDevice, VertexBufferRegistryCountsAndRecreates)
{
    // Declared before the device and the buffers, which write to it, so it is destroyed after
    // them.
    std::vector<std::string> trace;
    RecordingGfxDevice device(&trace);
    RecordingVBO first(trace, "first", 4, 16);
    RecordingVBO hidden(trace, "hidden", 2, 8);
    // A hidden buffer is registered and recreated like the others but left out of both the count
    // and the byte total.
    hidden.SetHideFromRuntimeStats(true);
    {
        RecordingVBO temporary(trace, "temporary", 1, 4);
        device.OnCreateVBO(&first);
        device.OnCreateVBO(&hidden);
        device.OnCreateVBO(&temporary);
        EXPECT_EQ(device.GetTotalVBOCount(), 2);
        // 64 is 4 times 16 for the first buffer and 4 is 1 times 4 for the temporary one; the 2
        // times 8 of the hidden one are not in the sum.
        EXPECT_EQ(device.GetTotalVBOBytes(), 64 + 4);
    }
    // A buffer destroyed while registered leaves the registry.
    EXPECT_EQ(device.GetTotalVBOCount(), 1);
    EXPECT_EQ(device.GetTotalVBOBytes(), 64);

    device.RecreateAllVBOs();
    // The registry is walked from the newest entry to the oldest, and the dynamic vertex buffer
    // comes after the registered ones.
    EXPECT_EQ(trace, (std::vector<std::string> { "hidden Recreate", "first Recreate", "DynamicVBO Recreate" }));

    device.OnDeleteVBO(&first);
    // A second removal of the same buffer must do nothing, and in particular must not take the
    // count below zero.
    device.OnDeleteVBO(&first);
    EXPECT_EQ(device.GetTotalVBOCount(), 0);
    // The count of 0 does not mean an empty registry: the hidden buffer is still linked.
    EXPECT_TRUE(hidden.GetRegistryNode().IsInList());
}

TEST(GfxDevice, VertexBuffersOutliveTheirDevice)
{
    std::vector<std::string> trace;
    RecordingVBO buffer(trace, "buffer", 1, 4);
    {
        // The device goes first, at the end of this block. It has to unlink the buffer, whose node
        // would otherwise point into a destroyed list.
        RecordingGfxDevice device;
        device.OnCreateVBO(&buffer);
    }
    EXPECT_FALSE(buffer.GetRegistryNode().IsInList());
}

TEST(GfxDevice, RenderTargetSizesUpToTheCapabilityAreValid)
{
    RecordingGfxDevice device;
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global to the process, so the limit is put back at the end. The checks
    // between are EXPECTs, which do not return early and skip that.
    const int saved = caps.maxRenderTextureSize;
    caps.maxRenderTextureSize = 2048;
    // The limit itself is allowed, and each dimension is tested alone: 2048 passes, 2049 fails as
    // a width and as a height.
    EXPECT_TRUE(device.IsRenderTargetConfigValid(2048, 2048, kRTFormatARGB32, kDepthFormat24));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(2049, 16, kRTFormatARGB32, kDepthFormat24));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(16, 2049, kRTFormatARGB32, kDepthFormat24));
    caps.maxRenderTextureSize = saved;
}

TEST(GfxDevice, RenderTargetsWithFlagsBehaveAsWithout)
{
    RecordingGfxDevice device;
    RenderSurfaceHandle color;
    // The flags overload must trace the same call as the one without, even with eight flag bits
    // set.
    device.SetRenderTargets(1, &color, RenderSurfaceHandle(), 2, kCubeFaceNZ, 0xFFu);
    device.SetRenderTargets(1, &color, RenderSurfaceHandle(), 2, kCubeFaceNZ);
    ASSERT_EQ(device.trace.size(), 2u);
    EXPECT_EQ(device.trace[0], device.trace[1]);
}

TEST(GfxDevice, DeviceProjectionMapsDepthUnlessInOpenGLClipSpace)
{
    // Sixteen different small whole numbers: a mixed-up row or column shows, and halves and sums
    // are exact in float, so EXPECT_EQ can be used.
    Matrix4x4f source;
    for (int i = 0; i < 16; ++i)
        source.m_Data[i] = (float)(i + 1);
    for (bool invertY : { false, true })
    {
        Matrix4x4f unchanged = source;
        // In OpenGL clip space the matrix must stay bit for bit the same, even when inverting y is
        // asked for.
        CalculateDeviceProjectionMatrix(unchanged, true, invertY);
        EXPECT_EQ(std::memcmp(unchanged.m_Data, source.m_Data, sizeof(source.m_Data)), 0) << invertY;
    }
    Matrix4x4f mapped = source;
    CalculateDeviceProjectionMatrix(mapped, false, true);
    for (int column = 0; column < 4; ++column)
    {
        EXPECT_EQ(mapped.Get(0, column), source.Get(0, column));
        EXPECT_EQ(mapped.Get(1, column), -source.Get(1, column));
        // The new depth row is half the sum of the z and w rows, which takes depth from -w..w to
        // 0..w: z = -w gives 0 and z = w gives w.
        EXPECT_EQ(mapped.Get(2, column), 0.5f * source.Get(2, column) + 0.5f * source.Get(3, column));
        EXPECT_EQ(mapped.Get(3, column), source.Get(3, column));
    }
}

TEST(GfxDevice, TexEnvDataBindsTheTextureAndTransformsOnlyFixedFunctionUnits)
{
    RecordingGfxDevice device;
    // ApplyTexEnvData takes no device and works on the current one, so the local device is
    // installed for the calls and taken out before it is destroyed.
    SetGfxDevice(&device);
    TexEnvData data = {};
    data.textureID = 42;
    data.mipBias = 0.5f;
    // One word packs the dimension, the shifted texture-generation mode and the identity bit. They
    // must come out separately in the trace, as 4, 4 and true.
    data.flags = kTexDimCUBE | (kTexGenCubeReflect << TexEnvData::kTexGenShift) | TexEnvData::kIdentityMatrixBit;
    ApplyTexEnvData(3, 5, data);
    // Unit 8 lies past the fixed-function units, so its texture is bound but no transform follows.
    ApplyTexEnvData(8, 8, data);
    SetGfxDevice(nullptr);
    EXPECT_EQ(device.trace, (std::vector<std::string> {
        "SetTexture 2 3 5 42 4 0.5",
        "SetTextureTransform 3 4 4 true",
        "SetTexture 2 8 8 42 4 0.5",
    }));
}

TEST(GfxDevice, RealDeviceFallsBackToTheCurrentAndTracksItsOwner)
{
    RecordingGfxDevice current;
    RecordingGfxDevice real;
    SetGfxDevice(&current);
    EXPECT_EQ(&GetRealGfxDevice(), &current);
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());

    SetRealGfxDevice(&real);
    EXPECT_EQ(&GetRealGfxDevice(), &real);
    EXPECT_EQ(&GetGfxDevice(), &current);
    // Setting the real device also makes the calling thread its owner.
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    // Starts true, so the check fails if the thread never writes its answer. The join makes the
    // read well ordered.
    bool otherThreadOwns = true;
    std::thread([&]() { otherThreadOwns = IsRealGfxDeviceThreadOwner(); }).join();
    EXPECT_FALSE(otherThreadOwns);
    // Ownership moves to the thread that asks for it, even one that ends at once, and stays away
    // from this thread until it claims it back.
    std::thread([&]() { SetRealGfxDeviceThreadOwnership(); }).join();
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    SetRealGfxDeviceThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());

    // The real device is not ours to free here.
    SetRealGfxDevice(nullptr);
    EXPECT_EQ(&GetRealGfxDevice(), &current);

    // One the render thread made is freed by DestroyRealGfxDevice, under its own label.
    SetRealGfxDevice(KORVA_NEW(RecordingGfxDevice, kMemGfxThread)());
    EXPECT_NE(&GetRealGfxDevice(), &current);
    DestroyRealGfxDevice();
    EXPECT_EQ(&GetRealGfxDevice(), &current);
    // With no real device left this must do nothing. The current device is a local object and must
    // not be freed through the fallback.
    DestroyRealGfxDevice();
    SetGfxDevice(nullptr);
    EXPECT_FALSE(IsGfxDevice());
}

TEST(GfxDevice, ThreadingModeIsStoredAsGiven)
{
    // The mode is global, so it is saved here and restored for the tests that follow.
    const GfxThreadingMode saved = GetGfxThreadingMode();
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeThreaded);
    SetGfxThreadingMode(saved);
}

namespace
{
// Plug-in callbacks are plain functions with no user pointer, so they find the test's trace
// through this global. It must be set before an event can arrive.
std::vector<std::string>* gPluginTrace = nullptr;
void RecordRenderEvent(int eventID)
{
    gPluginTrace->push_back(Format("plug-in event %d", eventID));
}
void RecordSetDevice(void* device, int deviceType, int eventType)
{
    // The pointer is recorded only as set or null, because an address would differ from run to
    // run.
    gPluginTrace->push_back(Format("plug-in device %s %d %d", device != nullptr ? "set" : "null", deviceType, eventType));
}
}

TEST(GfxDevice, CustomMarkersReachRenderPluginsWithTheStateForgottenAroundEach)
{
    std::vector<std::string> trace;
    gPluginTrace = &trace;
    RecordingGfxDevice device(&trace);
    // Two real libraries stand for plug-ins: one without a render event, one with.
    void* first = dlopen("libm.so.6", RTLD_NOW);
    void* second = dlopen("libdl.so.2", RTLD_NOW);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(AddRenderPlugin(first, &RecordSetDevice, nullptr));
    EXPECT_TRUE(AddRenderPlugin(second, nullptr, &RecordRenderEvent));
    // A library handle that is already registered is refused.
    EXPECT_FALSE(AddRenderPlugin(second, nullptr, &RecordRenderEvent));

    device.InsertCustomMarker(5);
    EXPECT_TRUE(trace.empty()) << "no device, no event";
    SetGfxDevice(&device);
    // The plug-in without a render event adds nothing here: the trace gains one event with one
    // InvalidateState before it and one after it.
    device.InsertCustomMarker(7);
    PluginsSetGraphicsDevice(nullptr, 0, kGfxDeviceEventShutdown);
    SetGfxDevice(nullptr);
    UnloadAllPlugins();
    // By now there is neither a current device nor a plug-in, so marker 9 must leave no entry.
    device.InsertCustomMarker(9);
    gPluginTrace = nullptr;
    EXPECT_EQ(trace, (std::vector<std::string> { "InvalidateState", "plug-in event 7", "InvalidateState", "plug-in device null 0 1" }));
}
