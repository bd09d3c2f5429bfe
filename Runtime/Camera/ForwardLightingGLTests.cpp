// Forward lighting drawn on the OpenGL device: a cube's lights culled and chosen per object, its
// base and additive passes set up from the choice and drawn, and every pixel of the frame
// compared with the lighting worked out from the lights themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "Runtime/Camera/ForwardLightSelection.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightCullingGLTestFixture.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/AddressSanitizer.h"

namespace
{
// Both passes light per fragment in world space; the cube's world matrix is the identity, so its
// vertices are world positions. The base pass adds the harmonics, the main light and the four
// vertex lights; the additive pass one light with the falloff of its light matrix.
const char kVaryings[] = "varying vec3 worldPos;\nvarying vec3 worldNormal;\n";
// World position and normal go through untransformed, so the fragment stage lights in the same
// space the light uniforms are given in. Only gl_Position uses the matrices, which is why the
// camera's matrices have to be set before drawing.
const char kVertex[] = "#ifdef VERTEX\nvoid main() { worldPos = gl_Vertex.xyz; worldNormal = gl_Normal; gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n";

// The four vertex lights are worked side by side: component i of the X, Y, Z and Atten vectors
// belongs to korva_LightColor i. The main light is doubled here but the vertex lights are not, so
// their uploaded colours must already carry that factor to match the expected lighting. The final
// 0.5 is the surface albedo.
const char kBaseFragment[] =
    "#ifdef FRAGMENT\n"
    "uniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\n"
    "uniform vec4 korva_SHAr;\nuniform vec4 korva_SHAg;\nuniform vec4 korva_SHAb;\n"
    "uniform vec4 korva_SHBr;\nuniform vec4 korva_SHBg;\nuniform vec4 korva_SHBb;\nuniform vec4 korva_SHC;\n"
    "uniform vec4 korva_4LightPosX0;\nuniform vec4 korva_4LightPosY0;\nuniform vec4 korva_4LightPosZ0;\nuniform vec4 korva_4LightAtten0;\n"
    "uniform vec4 korva_LightColor0;\nuniform vec4 korva_LightColor1;\nuniform vec4 korva_LightColor2;\nuniform vec4 korva_LightColor3;\n"
    "void main() {\n"
    "  vec3 n = normalize(worldNormal);\n"
    "  vec4 n1 = vec4(n, 1.0);\n"
    "  vec4 q = n.xyzz * n.yzzx;\n"
    "  vec3 light = vec3(dot(korva_SHAr, n1), dot(korva_SHAg, n1), dot(korva_SHAb, n1));\n"
    "  light += vec3(dot(korva_SHBr, q), dot(korva_SHBg, q), dot(korva_SHBb, q));\n"
    "  light += korva_SHC.rgb * (n.x * n.x - n.y * n.y);\n"
    "  light += _LightColor0.rgb * 2.0 * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));\n"
    "  vec4 toX = korva_4LightPosX0 - worldPos.x;\n"
    "  vec4 toY = korva_4LightPosY0 - worldPos.y;\n"
    "  vec4 toZ = korva_4LightPosZ0 - worldPos.z;\n"
    "  vec4 lengthSq = toX * toX + toY * toY + toZ * toZ;\n"
    "  vec4 ndotl = max(vec4(0.0), (toX * n.x + toY * n.y + toZ * n.z) * inversesqrt(lengthSq));\n"
    "  vec4 diffuse = ndotl / (1.0 + lengthSq * korva_4LightAtten0);\n"
    "  light += korva_LightColor0.rgb * diffuse.x + korva_LightColor1.rgb * diffuse.y + korva_LightColor2.rgb * diffuse.z + korva_LightColor3.rgb * diffuse.w;\n"
    "  gl_FragColor = vec4(0.5 * light, 1.0);\n"
    "}\n#endif\n";

// With w = 1 toLight points from the fragment to the light's position; with w = 0 the xyz is
// itself the direction. The light matrix takes the range to length 1, so the falloff is 1 -
// d²/range²: at distance 1.5 with range 3, inLight has length 0.5 and atten is 0.75. Past the
// range the max keeps it at zero.
const char kAddFragment[] =
    "#ifdef FRAGMENT\n"
    "uniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\nuniform mat4 _LightMatrix0;\n"
    "void main() {\n"
    "  vec3 n = normalize(worldNormal);\n"
    "  vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w);\n"
    "  vec3 inLight = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;\n"
    "  float atten = max(0.0, 1.0 - dot(inLight, inLight));\n"
    "  gl_FragColor = vec4(0.5 * _LightColor0.rgb * 2.0 * max(0.0, dot(n, toLight)) * atten, 1.0);\n"
    "}\n#endif\n";

std::string Program(const char* fragment)
{
    // The varyings stand ahead of both #ifdef blocks, so the two stages declare them identically.
    // The GLSL sits inside a quoted string of the shader text, so it must not contain a double
    // quote itself.
    return std::string("Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n") + kVaryings + kVertex + fragment + "\" } }";
}

std::string ForwardShaderText()
{
    // The additive pass draws the same geometry at the same depth, so LEqual lets its fragments
    // through on the surface the base pass wrote, and Blend One One sums the two. With Cull Off
    // the far faces are rasterised too, and the depth left by the base pass keeps them from adding
    // light.
    return "Shader \"Test/ForwardLit\" { SubShader {\n"
        "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off ZWrite On ZTest LEqual " + Program(kBaseFragment) + " }\n"
        "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Cull Off ZWrite Off ZTest LEqual Blend One One " + Program(kAddFragment) + " }\n"
        "} }";
}

// Has to equal the 0.5 factor at the end of both fragment programs.
const float kAlbedo = 0.5f;
// Width and height of the square target; HitCube's pixel mapping and the frame's row stride both
// rely on it.
const int kSize = 64;

// Filled by position in braces, so the order of the fields matters.
struct LightDefinition
{
    // For the directional light it must have unit length, because the expected lighting takes its
    // dot product with the normal directly.
    Vector3f position; // the direction towards the light for the directional one
    ColorRGBAf color;
    float intensity;
    // Used for the point lights; the sun's value is not passed on to its light.
    float range;
};

// Adds to the culling fixture what drawing needs: a property sheet that lives as long as the test,
// and the cleanup of shader state.
class ForwardLightingGL : public LightCullingGLFixture
{
protected:
    ForwardLightingGL() : LightCullingGLFixture(kSize) {}

    void TearDown() override
    {
        // The device is touched only if the fixture started; the base class's TearDown runs either
        // way, and last, because gl is still needed here.
        if (IsStarted())
        {
            RestoreKeywords();
            if (m_Sheet != nullptr)
                m_Sheet->Release();
            DestroyAllShadersForTest();
            gl->UnbindObjects();
        }
        LightCullingGLFixture::TearDown();
    }

    void DrawCube()
    {
        // The vertex program takes gl_Vertex as a world position, which holds only while this
        // matrix is the identity.
        gl->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        DrawImmediateUnitCube(*gl);
    }

    Tintcraft::PropertySheet* Sheet(Shader& shader)
    {
        // Made from the first shader passed in and then shared by later calls, whatever shader
        // they name. TearDown releases it.
        if (m_Sheet == nullptr)
            m_Sheet = shader.MakeProperties();
        return m_Sheet;
    }

private:
    Tintcraft::PropertySheet* m_Sheet = nullptr;
};

// The point of normalized device coordinates back in the world, divided by its w.
Vector3f Unproject(const Matrix4x4f& clipToWorld, const Vector3f& ndc)
{
    // Clip-space w is taken as 1, so the matrix's fourth column is added as it is. The perspective
    // inverse gives a w other than 1, hence the division at the end.
    float out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = clipToWorld.Get(row, 0) * ndc.x + clipToWorld.Get(row, 1) * ndc.y + clipToWorld.Get(row, 2) * ndc.z + clipToWorld.Get(row, 3);
    return Vector3f(out[0], out[1], out[2]) / out[3];
}

// Where the ray through the pixel centre meets the cube: the point and the face normal; false
// when it misses.
bool HitCube(const Matrix4x4f& clipToWorld, int x, int y, Vector3f& point, Vector3f& normal)
{
    // The half puts the sample at the pixel's centre: x = 0 gives 0.5 / 32 - 1 = -0.984375 and x =
    // 63 gives 0.984375. Row 0 is the bottom one, the same order in which the captured frame is
    // indexed.
    const float nx = (x + 0.5f) / (kSize * 0.5f) - 1.0f;
    const float ny = (y + 0.5f) / (kSize * 0.5f) - 1.0f;
    // OpenGL's depth runs from -1 at the near plane to 1 at the far plane, so these two points
    // span the pixel's line of sight.
    const Vector3f nearPoint = Unproject(clipToWorld, Vector3f(nx, ny, -1.0f));
    const Vector3f farPoint = Unproject(clipToWorld, Vector3f(nx, ny, 1.0f));
    const Ray ray(nearPoint, Normalize(farPoint - nearPoint));
    float enter = 0.0f;
    // The box is given by centre and half size and matches the cube DrawCube draws. On a miss
    // point and normal are not written, so callers must look at the result first.
    if (!IntersectRayAABB(ray, AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f)), &enter))
        return false;
    point = ray.GetPoint(enter);
    // The entry point lies on a face, where one coordinate is about ±0.5 and the others are no
    // larger in size. So (0.5, 0.2, -0.3) picks axis 0 and the normal +x. On a tie the lower axis
    // stays.
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(point[i]) > std::fabs(point[axis]))
            axis = i;
    normal = Vector3f::zero;
    normal[axis] = point[axis] > 0.0f ? 1.0f : -1.0f;
    return true;
}

// The face hit through the pixel, or -1: 0..5 for -x, +x, -y, +y, -z, +z.
int FaceAt(const Matrix4x4f& clipToWorld, int x, int y)
{
    Vector3f point, normal;
    if (!HitCube(clipToWorld, x, y, point, normal))
        return -1;
    for (int axis = 0; axis < 3; ++axis)
        if (normal[axis] != 0.0f)
            return axis * 2 + (normal[axis] > 0.0f ? 1 : 0);
    return -1;
}

// Mirrors the limits of an 8-bit colour channel: lighting above 1 is stored as 255.
float Clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}
}

TEST_F(ForwardLightingGL, ACubeLitByADirectionalAndTwoPointLightsMatchesItsLighting)
{
    // Each light has a channel of its own, so each pass's share shows on its own: the sun red,
    // the important point light green (additive pass), the automatic one blue (a vertex light,
    // with no pixel lights to spare).
    const LightDefinition sun = { Normalize(Vector3f(0.4f, 1.0f, -0.6f)), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 0.5f, 10.0f };
    const LightDefinition important = { Vector3f(1.2f, 0.9f, -1.0f), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 0.8f, 3.0f };
    const LightDefinition automatic = { Vector3f(-0.4f, 1.3f, -1.5f), ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 0.8f, 5.0f };
    const ColorRGBAf ambient(0.1f, 0.1f, 0.1f, 1.0f);

    Quaternionf sunRotation;
    // A light shines along its forward axis, so the direction towards the sun is negated. The up
    // vector only settles the roll, which does not change a directional light.
    ASSERT_TRUE(LookRotationToQuaternion(-sun.position, Vector3f(0.0f, 0.0f, 1.0f), &sunRotation));
    StoredLight stored = Stored(kLightDirectional, sun.intensity);
    stored.color = sun.color;
    Light* sunLight = MakeLight(stored, Vector3f::zero, sunRotation);
    stored = Stored(kLightPoint, important.intensity, important.range);
    stored.color = important.color;
    stored.renderMode = kLightRenderModeImportant;
    Light* importantLight = MakeLight(stored, important.position);
    // Stored starts a fresh record, so the important render mode set for the previous light does
    // not carry over.
    stored = Stored(kLightPoint, automatic.intensity, automatic.range);
    stored.color = automatic.color;
    Light* automaticLight = MakeLight(stored, automatic.position);

    // On the +x, +y, -z side and looking at the origin, so those three faces are the visible ones.
    const Vector3f eye(2.0f, 1.8f, -2.6f);
    Quaternionf eyeRotation;
    ASSERT_TRUE(LookRotationToQuaternion(-eye, Vector3f(0.0f, 1.0f, 0.0f), &eyeRotation));
    Camera* camera = MakeCamera(eye, eyeRotation, 0.3f, 100.0f, 30.0f);
    camera->SetAspect(1.0f);
    PrepareCull(*camera);

    // Culled and chosen as a frame would: the active lights, the cube's list, its block.
    ActiveLights activeLights;
    FindAndCullActiveLights(sceneParameters, cullData, activeLights);
    ASSERT_EQ(activeLights.lights.size(), 3u);
    BoxRenderer* cube = MakeBox(Vector3f::zero);
    const VisibleNode node = NodeOf(*cube);
    CullingDynamicArray<unsigned int> indices(kMemTempAlloc);
    CullPerObjectLights(activeLights, node.worldAABB, node.localAABB, node.worldMatrix, node.invScale, 1, false, false, indices);
    ASSERT_EQ(indices.size(), 3u);
    LightBuffer buffer(kMemTempAlloc);
    GetLightManager().FindForwardLightsForObject(buffer, indices.data(), (uint32_t)indices.size(), activeLights, node, false, false, false, 0, false, ambient);
    // The block is a view of the buffer's bytes, so buffer must stay alive and unchanged while
    // block is read, which goes on into the pixel loop.
    const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(buffer.data());
    ASSERT_NE(block.mainLight, nullptr);
    EXPECT_EQ(block.mainLight->light, sunLight);
    ASSERT_EQ(block.addLightCount, 1);
    EXPECT_EQ(block.GetAddLights()[0]->light, importantLight);
    ASSERT_EQ(block.vertexLightCount, 1);
    EXPECT_EQ(block.GetVertexLights()[0]->light, automaticLight);

    Shader* shader = MakeShaderObject();
    shader->SetScript(KorvaStr(ForwardShaderText().c_str()));
    ASSERT_TRUE(shader->IsSupported());
    const Tintcraft::SubShader& subShader = shader->GetShader()->GetActiveSubShader();
    // Passes are found by their LightMode tag, and the index is checked before SetPass uses it.
    const int basePass = Tintcraft::FindLightModePass(subShader, Tintcraft::kPassForwardBase);
    const int addPass = Tintcraft::FindLightModePass(subShader, Tintcraft::kPassForwardAdd);
    ASSERT_GE(basePass, 0);
    ASSERT_GE(addPass, 0);
    Tintcraft::PropertySheet* sheet = Sheet(*shader);

    gl->SetProjectionMatrix(camera->GetProjectionMatrix());
    gl->SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    const float black[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    // Pixels that miss the cube are compared with this black. Depth 1 is the farthest value, so
    // the base pass's LEqual test succeeds on the empty frame.
    gl->Clear(1 | 2 | 4, black, 1.0f, 0);
    LightManager::SetupForwardBaseLights(block);
    ASSERT_NE(shader->SetPass(shader->GetActiveSubShaderIndex(), basePass, 0, sheet), nullptr);
    DrawCube();
    // Both passes read _WorldSpaceLightPos0 and _LightColor0, so this must wait until the base
    // pass has been drawn, or the sun's values would be replaced too early.
    LightManager::SetupForwardAddLight(block.GetAddLights()[0]->light, block.lastAddLightFade);
    ASSERT_NE(shader->SetPass(shader->GetActiveSubShaderIndex(), addPass, 0, sheet), nullptr);
    DrawCube();
    std::vector<uint8_t> frame((size_t)kSize * kSize * 4, 0);
    ASSERT_TRUE(gl->CaptureScreenshot(0, 0, kSize, kSize, frame.data()));

    // The lighting the passes should give, from the light definitions alone.
    const auto expected = [&](const Vector3f& p, const Vector3f& n) {
        Vector3f light(ambient.r, ambient.g, ambient.b);
        light += Vector3f(sun.color.r, sun.color.g, sun.color.b) * (2.0f * sun.intensity * std::max(0.0f, Dot(n, sun.position)));
        const Vector3f toImportant = important.position - p;
        // The same curve as the additive pass, without its light matrix. At the corner (0.5, 0.5,
        // -0.5) the squared distance is 0.9, giving 1 - 0.9 / 9 = 0.9.
        const float importantFalloff = std::max(0.0f, 1.0f - SqrMagnitude(toImportant) / (important.range * important.range));
        light += Vector3f(important.color.r, important.color.g, important.color.b) *
            (2.0f * important.intensity * block.lastAddLightFade * std::max(0.0f, Dot(n, Normalize(toImportant))) * importantFalloff);
        const Vector3f toAutomatic = automatic.position - p;
        // Vertex lights fall off by the inverse quadratic of the base pass, not by the additive
        // pass's curve, and do not reach zero at the range.
        const float automaticFalloff = 1.0f / (1.0f + Light::CalcQuadFac(automatic.range) * SqrMagnitude(toAutomatic));
        light += Vector3f(automatic.color.r, automatic.color.g, automatic.color.b) *
            (2.0f * automatic.intensity * block.lastVertexLightFade * std::max(0.0f, Dot(n, Normalize(toAutomatic))) * automaticFalloff);
        return light * kAlbedo;
    };

    Matrix4x4f worldToClip, clipToWorld;
    // Projection times view; no world matrix is needed as it is the identity. The product is a
    // perspective matrix, so it takes the full inverse and not an affine one.
    MultiplyMatrices4x4(&camera->GetProjectionMatrix(), &camera->GetWorldToCameraMatrix(), &worldToClip);
    ASSERT_TRUE(InvertMatrix4x4_Full(worldToClip.GetPtr(), clipToWorld.GetPtr()));
    int compared = 0;
    int faces[6] = {};
    float strongest[3] = {};
    // The outermost ring is skipped so that the 3x3 neighbourhood below stays within the frame.
    for (int y = 1; y < kSize - 1; ++y)
    {
        for (int x = 1; x < kSize - 1; ++x)
        {
            // Pixels on an edge or silhouette are left out: which face covers them is the
            // rasteriser's call.
            const int face = FaceAt(clipToWorld, x, y);
            // Stays true only when all nine pixels give the same face. Background surrounded by
            // background passes as well, with face -1, and is checked against black.
            bool inside = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    inside = inside && FaceAt(clipToWorld, x + dx, y + dy) == face;
            if (!inside)
                continue;
            const uint8_t* pixel = &frame[((size_t)y * kSize + x) * 4];
            Vector3f want(0.0f, 0.0f, 0.0f);
            if (face >= 0)
            {
                // A face of 0 or more means the ray hits, so HitCube's result needs no check here.
                Vector3f point, normal;
                HitCube(clipToWorld, x, y, point, normal);
                want = expected(point, normal);
                ++faces[face];
                // Ambient is grey, so its red stands for each channel. Taking away its 0.1 * 0.5 =
                // 0.05 leaves the share of the one light that owns the channel.
                for (int c = 0; c < 3; ++c)
                    strongest[c] = std::max(strongest[c], want[c] - ambient.r * kAlbedo);
            }
            // Three steps of 255 leave room for rounding and shader precision: an expected 0.05 is
            // 12.75, so 10 to 15 pass.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(pixel[c], Clamp01(want[c]) * 255.0f, 3.0f) << "channel " << c << " at (" << x << ", " << y << "), face " << face;
            ++compared;
            // Stops after the first pixel that is off, once its three channels are reported,
            // instead of flooding the log.
            if (HasFailure())
                return;
        }
    }
    // The camera sees three faces, and each light adds a share worth seeing.
    EXPECT_GT(compared, 3000);
    // Indices 1, 3 and 4 are FaceAt's +x, +y and -z.
    EXPECT_GT(faces[1], 250);
    EXPECT_GT(faces[3], 250);
    EXPECT_GT(faces[4], 250);
    // Without this the comparison could pass with a light that adds nothing. A share of 0.1 is
    // about 25 steps, well beyond the tolerance.
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(strongest[c], 0.1f) << "light of channel " << c;
}
