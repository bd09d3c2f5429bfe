// Tests of the LOD group internal calls: levels past eight are cut with a warning, heights out of
// order are refused before the group is resolved and keep the old levels, heights are held to
// 0..1, renderers are kept by instance ID (0 for none), no levels recompute the bounds, the forced
// level warns outside the levels, and the group's own values read back.
#include "bindings/Camera/CameraScriptsTestUtility.h"

#include <string>
#include <vector>

#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"

// A namespace of the file's own: the using-declarations stay here where test files share a unit.
namespace LODBindingsTests
{
using CameraScripts::Call;
using CameraScripts::CallText;
using CameraScripts::Wrap;
using Strings = std::vector<std::string>;

namespace
{
MonoArray* FloatArray(const std::vector<float>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), values.size());
    memcpy(mono_array_addr_with_size(array, sizeof(float), 0), values.data(), values.size() * sizeof(float));
    return array;
}

MonoArray* RendererArray(const std::vector<MonoObject*>& renderers)
{
    MonoArray* array = Scripting::NewScriptingObjectArray(Scripting::ScriptingClassForClassID(kRendererClassID), (int)renderers.size());
    for (size_t i = 0; i < renderers.size(); ++i)
        SetScriptingArrayObjectElementImpl(array, (int)i, renderers[i]);
    return array;
}

class LODBindings : public CameraScripts::SceneScriptsTest
{
protected:
    LODGroup& MakeGroup() { return MakeComponent<LODGroup>("Group", "LODGroup"); }

    std::string SetLODs(MonoObject* group, const std::vector<float>& heights, MonoArray* firstLevel = nullptr)
    {
        return CallText("LightCases", "SetLODs", { group, FloatArray(heights), firstLevel });
    }

    static std::vector<float> Heights(const LODGroup& group)
    {
        std::vector<float> heights;
        for (const LODGroup::LOD& lod : group.GetLODs())
            heights.push_back(lod.screenRelativeHeight);
        return heights;
    }
};
}

TEST_F(LODBindings, LevelsPastEightAreCutWithAWarning)
{
    LODGroup& group = MakeGroup();
    LogRecorder log;
    EXPECT_EQ("set=none", SetLODs(Wrap(&group), { 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f }));
    EXPECT_EQ(Strings { "SetLODs: Attempting to set more then the maximum number of LODS (8) clamping" }, CameraScripts::LinesOf(log, kScriptingWarning));
    EXPECT_TRUE(log.ErrorLines().empty());
    EXPECT_EQ((std::vector<float> { 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f }), Heights(group));
}

// Checked before the group is resolved: on a destroyed group the refusal only logs, while levels
// in order raise the missing group.
TEST_F(LODBindings, HeightsThatDoNotFallAreRefusedAndTheOldLevelsKept)
{
    LODGroup& group = MakeGroup();
    ASSERT_EQ("set=none", SetLODs(Wrap(&group), { 0.8f, 0.4f }));
    const char kOrder[] = "SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a higher detail LOD level.";
    const struct
    {
        const char* what;
        std::vector<float> heights;
    } refused[] = {
        { "rising", { 0.5f, 0.6f } },
        { "equal", { 0.5f, 0.5f } },
        { "equal once held to 1", { 1.5f, 2.0f } },
        { "rising after two", { 0.9f, 0.3f, 0.4f } },
    };
    for (const auto& row : refused)
    {
        LogRecorder log;
        EXPECT_EQ("set=none", SetLODs(Wrap(&group), row.heights)) << row.what;
        EXPECT_EQ(Strings { kOrder }, log.ErrorLines()) << row.what;
        EXPECT_EQ((std::vector<float> { 0.8f, 0.4f }), Heights(group)) << row.what;
    }
    MonoObject* destroyed = CameraScripts::DestroyedWrapper(group);
    LogRecorder log;
    EXPECT_EQ("set=none", SetLODs(destroyed, { 0.5f, 0.6f }));
    EXPECT_EQ(Strings { kOrder }, log.ErrorLines());
    EXPECT_EQ("set=NullReferenceException()", SetLODs(destroyed, { 0.6f, 0.5f }));
}

TEST_F(LODBindings, HeightsAreHeldToZeroToOneAndRenderersKeptByID)
{
    LODGroup& group = MakeGroup();
    Renderer& renderer = MakeComponent<Renderer>("Renderer", "MeshRenderer");
    MonoObject* gone = CameraScripts::DestroyedWrapper(MakeComponent<Renderer>("Gone", "MeshRenderer"));
    EXPECT_EQ("set=none", SetLODs(Wrap(&group), { 1.5f, 0.25f, -0.5f }, RendererArray({ Wrap(&renderer), nullptr, gone })));
    EXPECT_EQ((std::vector<float> { 1.0f, 0.25f, 0.0f }), Heights(group));
    const LODGroup::LOD& first = group.GetLOD(0);
    ASSERT_EQ(3u, first.renderers.size());
    EXPECT_EQ(renderer.GetInstanceID(), first.renderers[0].renderer.GetInstanceID());
    EXPECT_EQ(0, first.renderers[1].renderer.GetInstanceID());
    EXPECT_EQ(0, first.renderers[2].renderer.GetInstanceID());
    EXPECT_TRUE(group.GetLOD(1).renderers.empty());
}

// Without renderers the bounds are the origin and size 1.
TEST_F(LODBindings, NoLevelsRemoveEveryLevelAndRecomputeTheBounds)
{
    LODGroup& group = MakeGroup();
    for (bool null : { true, false })
    {
        ASSERT_EQ("set=none", SetLODs(Wrap(&group), { 0.8f, 0.4f }));
        group.SetSize(7.0f);
        group.SetLocalReferencePoint(Vector3f(1.0f, 2.0f, 3.0f));
        if (null)
            EXPECT_EQ("set=none", CallText("LightCases", "SetLODs", { Wrap(&group), nullptr, nullptr }));
        else
            EXPECT_EQ("count=0", CallText("LightCases", "SetEmptyLODs", { Wrap(&group) }));
        EXPECT_EQ(0, group.GetLODCount()) << (null ? "null" : "empty");
        EXPECT_EQ(1.0f, group.GetSize()) << (null ? "null" : "empty");
        EXPECT_EQ(Vector3f::zero, group.GetLocalReferencePoint()) << (null ? "null" : "empty");
    }
}

TEST_F(LODBindings, ForcingALevelOutsideTheLevelsWarns)
{
    LODGroup& group = MakeGroup();
    ASSERT_EQ("set=none", SetLODs(Wrap(&group), { 0.8f, 0.4f }));
    ASSERT_GT(group.GetLODGroupManagerIndex(), 0);
    const struct
    {
        int index;
        bool warns;
    } cases[] = { { -1, false }, { 0, false }, { 1, false }, { 2, true }, { 40, true } };
    for (const auto& row : cases)
    {
        int index = row.index;
        LogRecorder log;
        Call("LightCases", "ForceLOD", { Wrap(&group), &index });
        EXPECT_EQ(row.warns ? Strings { "SetLODs: Attempting to force a LOD outside the number available LODs" } : Strings {},
            CameraScripts::LinesOf(log, kScriptingWarning | kError)) << "index " << row.index;
    }
}

TEST_F(LODBindings, TheGroupsOwnValuesReadBack)
{
    LODGroup& group = MakeGroup();
    EXPECT_EQ("point=6;size=-4;enabled=false;recalculatedSize=1", CallText("LightCases", "Group", { Wrap(&group) }));
    EXPECT_TRUE(group.GetEnabled());
}
}
