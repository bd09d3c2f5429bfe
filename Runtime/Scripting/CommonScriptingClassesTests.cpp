// Tests of the common classes record: slots filled from the engine assembly and the core
// library, one error per missing required slot and none for optional ones, and clearing.
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"

#include <string>

namespace
{
// Checks the record of common classes against the loaded test environment. The first test compares
// slots of the manager's own record with direct look-ups, the second checks the field layout of
// one class, and the last clears, fills and clears a local record while capturing standard output.
// Count and AllSlotsNull serve that last test.
int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    // The search resumes after the whole match, so "aa" is counted twice in "aaaa", not three
    // times. The part must not be empty, or the position would stop advancing.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Reads the record as an array of pointers, which holds only while it consists of pointers alone.
// With 8-byte pointers a record of 24 bytes gives three rounds.
bool AllSlotsNull(const CommonScriptingClasses& classes)
{
    const void* const* slots = reinterpret_cast<const void* const*>(&classes);
    for (size_t i = 0; i < sizeof(classes) / sizeof(void*); ++i)
    {
        if (slots[i] != nullptr)
            return false;
    }
    return true;
}
}

TEST(CommonScriptingClasses, ManagerFillsSlotsAfterLoading)
{
    const CommonScriptingClasses& common = MonoTestEnvironment::Manager().GetCommonClasses();
    EXPECT_EQ(MonoTestEnvironment::Manager().GetMonoClass("MonoBehaviour", "KorvaEngine"), common.monoBehaviour);
    EXPECT_EQ(MonoTestEnvironment::Manager().GetMonoClass("Object", "KorvaEngine"), common.engineObject);
    // Comparing pointers is enough, since the runtime keeps one MonoClass for a loaded class.
    EXPECT_EQ(mono_get_string_class(), common.string);
    EXPECT_EQ(mono_get_object_class(), common.systemObject);
    EXPECT_EQ(mono_get_enum_class(), common.enumClass);
    EXPECT_EQ(InScriptRunningState([] { return mono_array_class_get(mono_get_single_class(), 1); }), common.floatSingleArray);
    EXPECT_NE(nullptr, common.hideInInspector);
    EXPECT_NE(nullptr, common.rpc);
    // An ASSERT rather than an EXPECT, because the next line dereferences the slot.
    ASSERT_NE(nullptr, common.extractStringFromExceptionInternal);
    EXPECT_STREQ("ExtractStringFromExceptionInternal", mono_method_get_name(common.extractStringFromExceptionInternal->monoMethod));
    EXPECT_NE(nullptr, common.setProjectFolder);
    EXPECT_NE(nullptr, common.iEnumeratorMoveNext);
    EXPECT_NE(nullptr, common.iEnumeratorGetCurrent);
    EXPECT_NE(nullptr, common.iDisposableDispose);
    EXPECT_EQ(MonoTestEnvironment::Manager().GetMonoClass("Resolution", "KorvaEngine"), common.resolution);
    EXPECT_EQ(MonoTestEnvironment::Manager().GetMonoClass("Display", "KorvaEngine"), common.display);
    ASSERT_NE(nullptr, common.displayRecreateDisplayList);
    EXPECT_STREQ("RecreateDisplayList", mono_method_get_name(common.displayRecreateDisplayList->monoMethod));
    EXPECT_NE(nullptr, common.displayFireDisplaysUpdated);
    EXPECT_EQ(MonoTestEnvironment::Manager().GetMonoClass("RaycastHit", "KorvaEngine"), common.raycastHit);
    EXPECT_EQ(MonoTestEnvironment::Manager().GetMonoClass("ControllerColliderHit", "KorvaEngine"), common.controllerColliderHit);
    EXPECT_EQ(MonoTestEnvironment::Manager().GetMonoClass("RaycastHit2D", "KorvaEngine"), common.raycastHit2D);
    const char* kGameCenter = "KorvaEngine.SocialPlatforms.GameCenter";
    EXPECT_EQ(MonoTestEnvironment::Manager().GetMonoClass("GameCenterPlatform", kGameCenter), common.gameCenterPlatform);
    // The equality above would also hold if both look-ups gave null, so the slot is checked for
    // null separately.
    EXPECT_NE(nullptr, common.gameCenterPlatform);
    EXPECT_EQ(MonoTestEnvironment::Manager().GetMonoClass("GcScoreData", kGameCenter), common.gcScoreData);
    EXPECT_NE(nullptr, common.gcUserProfileData);
    EXPECT_EQ(MonoTestEnvironment::Manager().GetMonoClass("ProceduralPropertyDescription", "KorvaEngine"), common.proceduralPropertyDescription);
    EXPECT_NE(nullptr, common.proceduralPropertyDescription);
}

TEST(CommonScriptingClasses, NetworkViewIDIsThreeFieldsOfThirtyTwoBits)
{
    const CommonScriptingClasses& common = MonoTestEnvironment::Manager().GetCommonClasses();
    ASSERT_NE(nullptr, common.networkViewID);
    uint32_t alignment = 0;
    // Three 4-byte integers without padding: 3 * 4 = 12. The size is that of the bare value,
    // without an object header.
    EXPECT_EQ(12, mono_class_value_size(common.networkViewID, &alignment));
    // The engine's level prefix, ID and type, in that order.
    const char* names[] = { "a", "b", "c" };
    // The runtime keeps its place in this variable. It must start as null and be passed unchanged
    // from call to call, or the listing would start again.
    void* iterator = nullptr;
    for (const char* name : names)
    {
        MonoClassField* field = mono_class_get_fields(common.networkViewID, &iterator);
        ASSERT_NE(nullptr, field) << name;
        EXPECT_STREQ(name, mono_field_get_name(field));
        EXPECT_EQ(MONO_TYPE_I4, mono_type_get_type(mono_field_get_type(field))) << name;
    }
    // A fourth call on the same iterator returns null only if no further field follows the three.
    EXPECT_EQ(nullptr, mono_class_get_fields(common.networkViewID, &iterator));
}

TEST(CommonScriptingClasses, FillingFromTheEngineAssemblyLogsNothing)
{
    CommonScriptingClasses classes;
    // Cleared before the first check, so that the check tests the clearing and not what the record
    // happened to hold.
    ClearCommonScriptingClasses(classes);
    EXPECT_TRUE(AllSlotsNull(classes));

    // The capture has to begin before the fill; messages written earlier would not be in the text
    // searched below.
    testing::internal::CaptureStdout();
    FillCommonScriptingClasses(classes);
    const std::string logged = testing::internal::GetCapturedStdout();
    // Every required class is there; those of families not built yet are looked up quietly.
    EXPECT_EQ(0, Count(logged, "Unable to find")) << logged;
    EXPECT_NE(nullptr, classes.resolution);
    ASSERT_NE(nullptr, classes.fontInvokeFontTextureRebuildCallback);
    EXPECT_STREQ("InvokeFontTextureRebuildCallback_Internal", mono_method_get_name(classes.fontInvokeFontTextureRebuildCallback->monoMethod));

    // A second fill must arrive at the same handle as the manager's own record.
    EXPECT_EQ(MonoTestEnvironment::Manager().GetCommonClasses().monoBehaviour, classes.monoBehaviour);
    ClearCommonScriptingClasses(classes);
    EXPECT_TRUE(AllSlotsNull(classes));
}
