// Tests of the light and light-probe internal calls: the values the light holds to their limits
// and the shadow values it keeps until its next check, the cookies its check refuses, its other
// settings with the flare, the lights of a layer (layers beyond 31 wrap onto their low bits), the
// quality level's pixel light count and the inert probe positions.
#include "bindings/Camera/CameraScriptsTestUtility.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbeGroup.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/QualitySettings.h"

// A namespace of the file's own: the using-declarations stay here where test files share a unit.
namespace LightBindingsTests
{
using CameraScripts::Call;
using CameraScripts::CallText;
using CameraScripts::Wrap;
using Strings = std::vector<std::string>;

namespace
{
// Drives the internal calls from the script side: a test builds native objects, passes their
// wrappers to a static case of the LightCases script and compares the text it returns. MakeLight
// supplies the lights on top of the scene that the base fixture provides. Where the log matters, a
// LogRecorder is set up before the call so that it catches what the call writes. Assets and
// managers that a test creates itself are destroyed at its end.
class LightBindings : public CameraScripts::SceneScriptsTest
{
protected:
    Light& MakeLight(const char* name, LightType type, uint32_t cullingMask = ~0u)
    {
        // The object is made inactive and activated only after type and mask are set, so the light
        // goes live with its final values.
        Light& light = MakeComponent<Light>(name, "Light", false);
        light.SetType(type);
        light.SetCullingMask(cullingMask);
        light.GetGameObject()->Activate();
        return light;
    }
};
}

TEST_F(LightBindings, ValuesAreHeldToTheirLimits)
{
    Light& light = MakeLight("Spot", kLightSpot);
    LogRecorder log;
    // Each pair is the value set and the value read back: intensity 10 gives 8, spot angle 200
    // gives 179. Strength 7 stays 7, as it is a shadow value and not limited when set.
    EXPECT_EQ("intensity10=8;intensityMinus1=0;spot200=179;spot0=1;rangeMinus5=0;rangeNaN=0;cookieSizeMinus3=0;strength7=7",
        CallText("LightCases", "Limits", { Wrap(&light) }));
    // The streamed text is evaluated only when the expectation fails, which is when the list has a
    // first entry to show.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
}

TEST_F(LightBindings, ShadowValuesStayAsSetUntilTheLightChecksItsValues)
{
    Light& light = MakeLight("Spot", kLightSpot);
    // The same three values are read twice, before and after the light's check: bias goes from 20
    // to 10, softness from 0 to 1 and fade from 9 to 5.
    EXPECT_EQ("bias=20;softness=0;fade=9;checkedBias=10;checkedSoftness=1;checkedFade=5", CallText("LightCases", "ShadowValuesUntilChecked", { Wrap(&light) }));
}

// A point light takes only cube maps, other lights only flat textures, a spot light only square
// ones (and says so).
TEST_F(LightBindings, CookiesTheLightCannotUseAreCleared)
{
    Texture2D* square = CreateObjectFromCode<Texture2D>();
    square->SetName("Square");
    ASSERT_TRUE(square->InitTexture(4, 4, kTexFormatRGBA32, 0));
    Texture2D* wide = CreateObjectFromCode<Texture2D>();
    wide->SetName("Wide");
    ASSERT_TRUE(wide->InitTexture(8, 4, kTexFormatRGBA32, 0));
    Cubemap* cube = CreateObjectFromCode<Cubemap>();
    cube->SetName("Cube");
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0));
    const char kSquareOnly[] = "Spotlight cookies must be square (width and height must be equal)";
    // kept is the cookie the script reads back after setting; error is the one line expected in
    // the log, or null for silence. Only the wide texture on a spot light is refused with a
    // message; the wrong texture kinds are cleared quietly.
    const struct
    {
        const char* what;
        LightType type;
        Texture* cookie;
        const char* kept;
        const char* error;
    } cases[] = {
        { "a square texture on a spot light", kLightSpot, square, "cookie=Square", nullptr },
        { "a wide texture on a spot light", kLightSpot, wide, "cookie=null", kSquareOnly },
        { "a cube map on a spot light", kLightSpot, cube, "cookie=null", nullptr },
        { "a cube map on a point light", kLightPoint, cube, "cookie=Cube", nullptr },
        { "a flat texture on a point light", kLightPoint, square, "cookie=null", nullptr },
        { "a wide texture on a directional light", kLightDirectional, wide, "cookie=Wide", nullptr },
        { "no cookie", kLightSpot, nullptr, "cookie=null", nullptr },
    };
    for (const auto& row : cases)
    {
        // Each row gets a new light, so no cookie carries over from the row before.
        Light& light = MakeLight(row.what, row.type);
        LogRecorder log;
        EXPECT_EQ(row.kept, CallText("LightCases", "Cookie", { Wrap(&light), Wrap(row.cookie) })) << row.what;
        // Compares the whole list of error lines, so an extra message fails the row as well as a
        // missing one.
        EXPECT_EQ(row.error != nullptr ? Strings { row.error } : Strings {}, log.ErrorLines()) << row.what;
    }
    DestroySingleObject(square);
    DestroySingleObject(wide);
    DestroySingleObject(cube);
}

TEST_F(LightBindings, SettingsAndTheFlareReadBack)
{
    Light& light = MakeLight("Light", kLightPoint);
    Flare* flare = CreateObjectFromCode<Flare>();
    flare->SetName("Glow");
    // The mask 6 is binary 110, layers 1 and 2. The last part reads the flare again after it has
    // been set to null.
    EXPECT_EQ("type=Spot;color=1.5;shadows=Soft;renderMode=ForceVertex;lightmapped=true;cullingMask=6;flare=Glow;noFlare=null",
        CallText("LightCases", "Settings", { Wrap(&light), Wrap(flare) }));
    // The script's ForceVertex and the engine's NotImportant are two names for the same number.
    EXPECT_EQ(kLightRenderModeNotImportant, light.GetRenderMode());
    DestroySingleObject(flare);
}

// In the light manager's order; the layer counts modulo 32, negative ones too.
TEST_F(LightBindings, GetLightsTestsTheLayersBitOfEachCullingMask)
{
    MakeLight("PointLayer1", kLightPoint, 1u << 1);
    MakeLight("PointLayer3", kLightPoint, 1u << 3);
    MakeLight("SpotLayer1", kLightSpot, 1u << 1);
    MakeLight("PointEverything", kLightPoint);
    // Its mask holds every layer, so only being disabled keeps it out of the results.
    Light& disabled = MakeLight("PointDisabled", kLightPoint);
    disabled.SetEnabled(false);
    // Layer 33 is 32 + 1 and -31 is -32 + 1, so both must give the same lights as layer 1. The
    // directional row shows that no match gives an empty array.
    const struct
    {
        LightType type;
        int layer;
        const char* lights;
    } cases[] = {
        { kLightPoint, 1, "lights=[PointLayer1,PointEverything]" },
        { kLightPoint, 33, "lights=[PointLayer1,PointEverything]" },
        { kLightPoint, -31, "lights=[PointLayer1,PointEverything]" },
        { kLightPoint, 3, "lights=[PointLayer3,PointEverything]" },
        { kLightSpot, 33, "lights=[SpotLayer1]" },
        { kLightDirectional, 1, "lights=[]" },
    };
    for (const auto& row : cases)
    {
        // Arguments of value type go to the script by address, so the enum and the const row are
        // first copied into plain int variables.
        int type = row.type;
        int layer = row.layer;
        EXPECT_EQ(row.lights, CallText("LightCases", "Lights", { &type, &layer })) << "type " << type << ", layer " << layer;
    }
}

TEST_F(LightBindings, ThePixelLightCountIsTheQualityLevelsAsGiven)
{
    // The test installs quality settings of its own, so the count it changes belongs to an object
    // it can also inspect natively.
    QualitySettings* quality = static_cast<QualitySettings*>(CreateGameManager(kQualitySettingsClassID));
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    int count = -3;
    EXPECT_EQ(-3, ServiceScripts::Unbox<int>(Call("LightCases", "PixelLightCount", { &count })));
    EXPECT_EQ(-3, quality->GetCurrent().pixelLightCount);
    // The context lets go of the manager before it is destroyed, so it is not left pointing at a
    // dead object.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    DestroySingleObject(quality);
}

TEST_F(LightBindings, ProbePositionsAreAlwaysANewEmptyArray)
{
    LightProbeGroup& group = MakeComponent<LightProbeGroup>("Probes", "LightProbeGroup");
    LogRecorder log;
    EXPECT_EQ("count=0;type=Vector3", CallText("LightCases", "Probes", { Wrap(&group) }));
    // A wrapper whose group is gone gives the same answer without an error, because the getter
    // ignores its object argument.
    EXPECT_EQ("count=0;type=Vector3", CallText("LightCases", "Probes", { CameraScripts::DestroyedWrapper(group) }));
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
}
}
