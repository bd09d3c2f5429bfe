// The avatar, human trait, avatar builder and override controller classes as script code calls
// them ("AvatarBindingScripts"): the queries against the native answers, numbers outside the
// humanoid, the description records as the builder reads them, and override controllers.
#include "bindings/BindingTestEnvironment.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipTestAccess.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorControllerTestAccess.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

namespace avatarbindingstests
{
// Runs the cases of a script assembly through Mono and compares what they return, as text or as
// arrays, with the native objects' own answers. The helpers turn C++ values into script arrays and
// script wrappers back into native objects. MakeTPose lays out a humanoid hierarchy, and the
// fixture's BuildHuman sends its rows through the script records to the avatar builder. The
// fixtures own what the tests create: a native object goes into m_Made and a hierarchy into
// m_Root, and TearDown destroys both. A test that destroys an object itself takes it out of m_Made
// first.
MonoImage* ScriptsImage()
{
    return MonoTestEnvironment::TestImage("AvatarBindingScripts.dll");
}

MonoClass* ScriptClass(const char* name)
{
    return MonoTestEnvironment::TestClass(ScriptsImage(), "AvatarBindingScripts", name);
}

// Arguments follow Mono's invoke convention: an object, string or array is passed as its own
// pointer, a number or bool as the address of a variable that lives until the call returns.
MonoObject* Call(const char* className, const char* method, std::vector<void*> arguments = {})
{
    return CallScriptCase(ScriptClass(className), className, method, arguments);
}

std::string CallText(const char* className, const char* method, std::vector<void*> arguments = {})
{
    return CallScriptCaseText(ScriptClass(className), className, method, std::move(arguments));
}

// Goes from the wrapper to its instance ID and from there to the object. A null wrapper gives
// null, so callers assert on the result before using it.
template<class T>
T* NativeOf(MonoObject* wrapper)
{
    return wrapper != nullptr ? dynamic_instanceID_cast<T*>(Scripting::GetInstanceIDFromScriptingWrapper(wrapper)) : nullptr;
}

// The element type written must match the class the array was made with, here four-byte integers,
// because mono_array_set computes the slot's address from that type.
MonoArray* IntArray(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

MonoArray* FloatArray(const std::vector<float>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, float, i, values[i]);
    return array;
}

MonoArray* StringArray(const std::vector<std::string>& values)
{
    return reinterpret_cast<MonoArray*>(Scripting::StringVectorToMono(values));
}

// True when a single entry has the error bit set and contains the text anywhere in it. Warnings
// with the same text do not count, and an empty log gives false.
bool LoggedError(const LogRecorder& log, const std::string& text)
{
    for (const LogRecorder::Entry& entry : log.Entries())
        if ((entry.mode & kError) != 0 && entry.text.find(text) != std::string::npos)
            return true;
    return false;
}

// Taken before and after a call that must fail; an equal count shows that no half-made object was
// left behind.
int CountObjects(int classID)
{
    dynamic_array<Object*, alignof(Object*)> objects(kMemTempAlloc);
    Object::FindObjectsOfType(classID, &objects, false);
    return (int)objects.size();
}

// The synthetic T-pose humanoid as game objects under "Hero", and the rows a script turns into
// its description: every bone and finger mapped, every node in the skeleton with its local pose.
struct TPoseRows
{
    // The lists are parallel: humanNames[i] is mapped to boneNames[i], and skeletonNames[i] owns
    // the ten floats of skeletonValues starting at 10 * i.
    Korva::GameObject* root = nullptr;
    std::vector<std::string> humanNames, boneNames, skeletonNames;
    std::vector<float> skeletonValues;
};

// Creates the objects in node order, which requires a parent to have a lower index than its
// children, since nodes[parent] is read while the list is still growing. The objects belong to the
// caller, which destroys them through rows.root.
TPoseRows MakeTPose(const humantest::Humanoid& humanoid)
{
    TPoseRows rows;
    std::vector<Transform*> nodes;
    for (int32_t i = 0; i < humanoid.NodeCount(); ++i)
    {
        const math::float4 p = humanoid.m_GlobalRest->m_X[i].t;
        const int32_t parent = humanoid.m_Skeleton->m_Node[i].m_ParentId;
        Korva::GameObject& gameObject = CreateGameObject(i == 0 ? "Hero" : humanoid.m_Names[(size_t)i].c_str(), "Transform", nullptr);
        Transform* transform = gameObject.GetComponentT<Transform>();
        // The parent is set before the world position, so the local pose read further down is
        // relative to the parent: under an unrotated, unscaled parent at y 1.0, a node at y 1.5
        // gets local y 0.5. With the two steps swapped, the recorded pose could differ from the
        // rest pose.
        if (parent != -1)
            transform->SetParent(nodes[(size_t)parent], 0);
        transform->SetPosition(Vector3f(p.x, p.y, p.z));
        nodes.push_back(transform);
        // Read back from the object and not from the humanoid, so the renamed root is listed as
        // "Hero" and the row matches the hierarchy the builder walks.
        rows.skeletonNames.push_back(gameObject.GetName());
        const Vector3f position = transform->GetLocalPosition();
        const Quaternionf rotation = transform->GetLocalRotation();
        const Vector3f scale = transform->GetLocalScale();
        // Position, rotation and scale, three plus four plus three floats, in the order in which
        // SkeletonBone holds them.
        for (float value : { position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w, scale.x, scale.y, scale.z })
            rows.skeletonValues.push_back(value);
    }
    // A bone without a node answers -1 and gets no row; using -1 as an index would read outside
    // the names.
    for (int32_t bone = 0; bone < HumanTrait::Body::GetBoneCount(); ++bone)
        if (humanoid.Node(bone) != -1)
        {
            rows.humanNames.push_back(HumanTrait::Body::GetBoneName(bone).c_str());
            rows.boneNames.push_back(humanoid.m_Names[(size_t)humanoid.Node(bone)]);
        }
    // Left fingers come first, then the right ones. The same finger number gives a different human
    // name for each side.
    for (bool left : { true, false })
        for (int32_t finger = 0; finger < HumanTrait::LeftFinger::GetBoneCount(); ++finger)
            if (humanoid.FingerNode(left, finger) != -1)
            {
                rows.humanNames.push_back(HumanTrait::GetFingerName(finger, left).c_str());
                rows.boneNames.push_back(humanoid.m_Names[(size_t)humanoid.FingerNode(left, finger)]);
            }
    rows.root = nodes[0]->GetGameObjectPtr();
    return rows;
}

// In the order arm twist, forearm twist, upper leg twist, leg twist, arm stretch, leg stretch,
// feet spacing. The values all differ, so two swapped fields show up as a failed comparison.
const float kParameters[7] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.05f, 0.06f, 0.07f };

// Tests register what they create here as soon as they have it, so that a fatal assertion further
// down still leaves the clean-up to TearDown.
class AvatarBindings : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so a missing script assembly gives
    // one clear message instead of a crash in each call.
    void SetUp() override { ASSERT_NE(ScriptsImage(), nullptr); }
    // Destroys m_Made from front to back, then the hierarchy with its children. An object that
    // must go before another therefore has to stand in front of it.
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
        if (m_Root != nullptr)
            DestroyObjectHighLevel(m_Root, true);
    }

    // Builds the T-pose humanoid through the script records.
    Avatar* BuildHuman(const char* limited, int useDefaultValues, bool nullHuman = false)
    {
        // The limited argument names the human bone that gets explicit limits, and
        // useDefaultValues goes into its limit record as a plain integer. With nullHuman the
        // script leaves the human array null.
        const humantest::Humanoid humanoid;
        // A test may build several times. The former hierarchy goes first, so there is one "Hero"
        // at a time, while the earlier avatars stay in m_Made until TearDown.
        if (m_Root != nullptr)
            DestroyObjectHighLevel(m_Root, true);
        TPoseRows rows = MakeTPose(humanoid);
        m_Root = rows.root;
        MonoString* limitedName = mono_string_new(mono_domain_get(), limited);
        MonoObject* avatar = Call("AvatarCases", "BuildHuman",
            { Scripting::ScriptingWrapperFor(m_Root), StringArray(rows.humanNames), StringArray(rows.boneNames), limitedName, &useDefaultValues,
                StringArray(rows.skeletonNames), FloatArray(rows.skeletonValues), FloatArray(std::vector<float>(kParameters, kParameters + 7)), &nullHuman });
        // Null when the script returned no avatar; only a real one is registered, and the caller
        // has to assert on the result.
        Avatar* native = NativeOf<Avatar>(avatar);
        if (native != nullptr)
            m_Made.push_back(native);
        return native;
    }

    // Produces an avatar that never gets any asset data, so IsValid is false. It goes through
    // Reset and AwakeFromLoad like any engine object before a script wrapper is asked for.
    Avatar* MakeEmptyAvatar()
    {
        Avatar* avatar = static_cast<Avatar*>(Object::Produce(kAvatarClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        avatar->Reset();
        avatar->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        m_Made.push_back(avatar);
        return avatar;
    }

    // Tests that lay out their own hierarchy store its top object here as well; destroying it
    // takes the children along.
    Korva::GameObject* m_Root = nullptr;
    std::vector<Object*> m_Made;
};

// Follows bone to skeleton node to axes to limit, without checks: the avatar must be human and the
// bone mapped to a node that has axes, since a -1 on the way would index outside the arrays. The
// limits are in radians.
const math::Limit& LimitOf(const Avatar& avatar, int bone)
{
    const kinetra::skeleton::Skeleton* skeleton = avatar.GetAsset()->m_Human->m_Skeleton.Get();
    return skeleton->m_AxesArray[skeleton->m_Node[HumanTrait::GetBoneId(avatar, bone)].m_AxesId].m_Limit;
}

TEST_F(AvatarBindings, TheRecordsHaveTheSizesAndFieldOffsetsTheBuilderReads)
{
    // HumanBone, HumanLimit and SkeletonBone. HumanBone is two 8-byte references and the 44-byte
    // limit, 60 bytes padded to 64; SkeletonBone ends at 48 + 4 = 52 and is padded to 56.
    EXPECT_EQ("64,44,56", CallText("AvatarCases", "Sizes"));
    MonoImage* engine = mono_class_get_image(BindingTestEnvironment::Manager().GetMonoClass("Avatar", "KorvaEngine"));
    const struct
    {
        const char* record;
        const char* field;
        // Bytes from the start of the unboxed record. In HumanDescription the seven floats follow
        // two references, so armTwist is at 16 and feetSpacing at 16 + 6 * 4 = 40.
        int offset;
    } rows[] = {
        { "HumanBone", "boneName", 0 }, { "HumanBone", "humanName", 8 }, { "HumanBone", "limit", 16 }, { "HumanLimit", "max", 12 },
        { "HumanLimit", "center", 24 }, { "HumanLimit", "axisLength", 36 }, { "HumanLimit", "useDefaultValues", 40 }, { "SkeletonBone", "position", 8 },
        { "SkeletonBone", "rotation", 20 }, { "SkeletonBone", "scale", 36 }, { "SkeletonBone", "transformModified", 48 },
        { "HumanDescription", "skeleton", 8 }, { "HumanDescription", "armTwist", 16 }, { "HumanDescription", "feetSpacing", 40 },
    };
    for (const auto& row : rows)
    {
        MonoClass* klass = mono_class_from_name(engine, "KorvaEngine", row.record);
        ASSERT_NE(klass, nullptr) << row.record;
        MonoClassField* field = mono_class_get_field_from_name(klass, row.field);
        ASSERT_NE(field, nullptr) << row.record << "." << row.field;
        // Value-type field offsets count the object header the unboxed value lacks.
        EXPECT_EQ(row.offset, (int)mono_field_get_offset(field) - (int)sizeof(MonoObject)) << row.record << "." << row.field;
    }
    int alignment = 0;
    // The value size leaves out the object header, so it is also the distance between two records
    // in a script array, which the builder steps by.
    EXPECT_EQ(64, mono_class_value_size(mono_class_from_name(engine, "KorvaEngine", "HumanBone"), (uint32_t*)&alignment));
    EXPECT_EQ(56, mono_class_value_size(mono_class_from_name(engine, "KorvaEngine", "SkeletonBone"), (uint32_t*)&alignment));
}

TEST_F(AvatarBindings, HumanTraitAnswersWithoutAnAvatarAndOutsideTheHumanoid)
{
    // Chosen around both ranges: 53 is the last bone and 54 the first number past them, yet still
    // a muscle; 91 is the last muscle and 92 lies outside both.
    const std::vector<int> numbers = { -1, 0, 23, 53, 54, 91, 92 };
    // The counts 92 and 54 are written out, so a changed native count fails here and does not
    // shift both sides of the comparison together.
    std::string expected = "92,92," + std::string(HumanTrait::GetMuscleName()[0].c_str()) + "," + HumanTrait::GetMuscleName()[91].c_str() + ";54,54," +
        HumanTrait::GetBoneName()[0].c_str() + "," + HumanTrait::GetBoneName()[53].c_str() + ";" + std::to_string(HumanTrait::RequiredBoneCount());
    for (int n : numbers)
    {
        // Nine significant digits are enough to tell any two floats apart, so equal text means
        // equal values.
        auto number = [](float value) {
            char text[32];
            snprintf(text, sizeof(text), "%.9g", value);
            return std::string(text);
        };
        // The fixed -1 is the script's third muscle lookup, which must find nothing for any of
        // these numbers. The other fields come from the native calls, out-of-range numbers
        // included.
        expected += ";" + std::to_string(n) + ":" + std::to_string(HumanTrait::MuscleFromBone(n, 0)) + "," + std::to_string(HumanTrait::MuscleFromBone(n, 2)) +
            ",-1," + std::to_string(HumanTrait::BoneFromMuscle(n)) + "," + (HumanTrait::RequiredBone(n) ? "True" : "False") + "," +
            number(HumanTrait::GetMuscleDefaultMin(n)) + "," + number(HumanTrait::GetMuscleDefaultMax(n));
    }
    EXPECT_EQ(expected, CallText("AvatarCases", "Traits", { IntArray(numbers) }));
    EXPECT_EQ("Hips", std::string(HumanTrait::GetBoneName()[0].c_str()));
    EXPECT_EQ(-1, HumanTrait::MuscleFromBone(54, 0));
}

// The script's records reach the builder field by field: the mapping builds a human, the seven
// parameters land in their order, and only useDefaultValues 1 selects the default limits.
TEST_F(AvatarBindings, HumanDescriptionsBuildThroughTheScriptRecords)
{
    const humantest::Humanoid reference;
    const kinetra::skeleton::Skeleton* referenceSkeleton = reference.m_Human->m_Skeleton.Get();
    // The default limits are taken from a separately built reference humanoid, so the expectation
    // does not depend on the avatar under test.
    const math::Limit& defaults = referenceSkeleton->m_AxesArray[referenceSkeleton->m_Node[reference.Node(kinetra::human::kLeftUpperArm)].m_AxesId].m_Limit;
    const struct
    {
        const char* name;
        int useDefaultValues;
        // True where the limits given by the script must win. The row with 2 shows that the field
        // is compared with 1 and not merely tested for being nonzero.
        bool given;
    } rows[] = { { "default", 1, false }, { "zero", 0, true }, { "two", 2, true } };
    for (const auto& row : rows)
    {
        Avatar* avatar = BuildHuman("LeftUpperArm", row.useDefaultValues);
        ASSERT_NE(avatar, nullptr) << row.name;
        ASSERT_TRUE(avatar->IsHuman()) << row.name;
        const math::Limit& limit = LimitOf(*avatar, kinetra::human::kLeftUpperArm);
        if (row.given)
        {
            // The script gives degrees and the avatar holds radians: -10 becomes about -0.1745,
            // -30 about -0.5236 and 60 about 1.0472.
            EXPECT_NEAR(-10.0f * 0.017453292f, limit.m_Min.x, 1e-6f) << row.name;
            EXPECT_NEAR(-30.0f * 0.017453292f, limit.m_Min.z, 1e-6f) << row.name;
            EXPECT_NEAR(60.0f * 0.017453292f, limit.m_Max.z, 1e-6f) << row.name;
        }
        else
        {
            EXPECT_NEAR(defaults.m_Min.x, limit.m_Min.x, 1e-6f) << row.name;
            EXPECT_NEAR(defaults.m_Max.z, limit.m_Max.z, 1e-6f) << row.name;
        }
        const kinetra::human::Human& human = *avatar->GetAsset()->m_Human;
        // Listed in the order of kParameters. The comparison below is exact because the builder
        // stores these floats without converting them.
        const float stored[7] = { human.m_ArmTwist, human.m_ForeArmTwist, human.m_UpperLegTwist, human.m_LegTwist, human.m_ArmStretch, human.m_LegStretch,
            human.m_FeetSpacing };
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(kParameters[i], stored[i]) << row.name << " parameter " << i;
        EXPECT_EQ("True,True", CallText("AvatarCases", "Flags", { Scripting::ScriptingWrapperFor(avatar) })) << row.name;
    }
}

TEST_F(AvatarBindings, ANullHumanArrayBuildsNoBonesAndLogsTheBuildersError)
{
    // Created before the build, since it has to be listening when the builder logs its error.
    LogRecorder log;
    Avatar* avatar = BuildHuman("", 1, true);
    // A failed build still returns an avatar object, only one that is not valid, so the null check
    // and the IsValid check below test different things.
    ASSERT_NE(avatar, nullptr);
    EXPECT_FALSE(avatar->IsValid());
    EXPECT_TRUE(LoggedError(log, "AvatarBuilder 'Hero'"));
    EXPECT_EQ("False,False", CallText("AvatarCases", "Flags", { Scripting::ScriptingWrapperFor(avatar) }));
}

TEST_F(AvatarBindings, GenericAvatarsAndTheirRootMotionName)
{
    m_Root = &CreateGameObject("Crate", "Transform", nullptr);
    Korva::GameObject& child = CreateGameObject("Lid", "Transform", nullptr);
    child.GetComponentT<Transform>()->SetParent(m_Root->GetComponentT<Transform>(), 0);
    MonoObject* root = Scripting::ScriptingWrapperFor(m_Root);
    {
        // This log covers just the two builds that must succeed; the failing build gets its own
        // recorder, so its error cannot disturb the check for an empty log.
        LogRecorder log;
        Avatar* plain = NativeOf<Avatar>(Call("AvatarCases", "BuildGeneric", { root, mono_string_new(mono_domain_get(), "") }));
        ASSERT_NE(plain, nullptr);
        m_Made.push_back(plain);
        EXPECT_TRUE(plain->IsValid());
        EXPECT_FALSE(plain->IsHuman());
        EXPECT_FALSE(plain->HasRootMotion());
        // "Lid" is a child in the hierarchy, so the name is found and the avatar gets root motion.
        Avatar* lid = NativeOf<Avatar>(Call("AvatarCases", "BuildGeneric", { root, mono_string_new(mono_domain_get(), "Lid") }));
        ASSERT_NE(lid, nullptr);
        m_Made.push_back(lid);
        EXPECT_TRUE(lid->HasRootMotion());
        EXPECT_TRUE(log.ErrorLines().empty());
    }
    LogRecorder log;
    // No object is called "Handle". The build fails, and the error names the root object, not the
    // name that was looked for.
    Avatar* missing = NativeOf<Avatar>(Call("AvatarCases", "BuildGeneric", { root, mono_string_new(mono_domain_get(), "Handle") }));
    ASSERT_NE(missing, nullptr);
    m_Made.push_back(missing);
    EXPECT_FALSE(missing->IsValid());
    EXPECT_TRUE(LoggedError(log, "AvatarBuilder 'Crate'"));
}

// The game object is resolved before an avatar is made: a null one raises and leaves no avatar.
TEST_F(AvatarBindings, BuildingWithoutAGameObjectRaisesAndLeavesNoAvatar)
{
    // Counted first because other avatars may already exist; only the difference matters.
    const int before = CountObjects(kAvatarClassID);
    EXPECT_EQ("System.NullReferenceException();System.NullReferenceException()", CallText("AvatarCases", "BuildWithoutObject"));
    EXPECT_EQ(before, CountObjects(kAvatarClassID));

    m_Root = &CreateGameObject("Crate", "Transform", nullptr);
    LogRecorder log;
    // The object is a valid one here, so the exception can come from the thread check alone. The
    // unchanged count afterwards shows that the check runs before an avatar is produced.
    EXPECT_EQ("System.ArgumentException(BuildGenericAvatar" + std::string(kMainThreadOnlyExplanation) + ")",
        CallText("AvatarCases", "BuildFromAWorker", { Scripting::ScriptingWrapperFor(m_Root) }));
    EXPECT_EQ(before, CountObjects(kAvatarClassID));
    EXPECT_TRUE(LoggedError(log, std::string("BuildGenericAvatar") + kMainThreadOnlyExplanation));
}

// Every query answers as the native avatar does; outside 0-53, and on an avatar without data,
// as for an unmapped bone.
TEST_F(AvatarBindings, AvatarQueriesMatchTheAssetAndAnswerUnmappedOutsideIt)
{
    Avatar* human = BuildHuman("", 1);
    ASSERT_NE(human, nullptr);
    Avatar* empty = MakeEmptyAvatar();
    // Both ends of the bone range with the numbers just outside it, two bones from within, and 92,
    // the first number that is not a muscle either.
    const std::vector<int> bones = { -1, 0, kinetra::human::kLeftUpperArm, kinetra::human::kHead, 53, 54, 92 };
    const Quaternionf identity(0.0f, 0.0f, 0.0f, 1.0f);
    // A unit quaternion: 0.01 + 0.04 + 0.09 leaves 0.86 for w squared, whose root is 0.927362.
    const Quaternionf q(0.1f, 0.2f, 0.3f, 0.927362f);
    for (Avatar* avatar : { human, empty })
    {
        MonoArray* values = reinterpret_cast<MonoArray*>(Call("AvatarCases", "Queries", { Scripting::ScriptingWrapperFor(avatar), IntArray(bones) }));
        ASSERT_NE(values, nullptr);
        // A bone takes 21 floats: axis length 1, pre- and post-rotation 8, limit sign 3, roll and
        // ZY post rotation 8, collider flag 1. Asserted first, because the reads below index by
        // this size.
        ASSERT_EQ(bones.size() * 21, mono_array_length(values));
        for (size_t b = 0; b < bones.size(); ++b)
        {
            const int bone = bones[b];
            // The range is tested before GetBoneId, so that call sees bone numbers from 0 to 53
            // and the human avatar only.
            const bool mapped = avatar == human && bone >= 0 && bone < 54 && HumanTrait::GetBoneId(*avatar, bone) != -1;
            std::vector<float> expected = { avatar->GetAxisLength(bone) };
            for (const Quaternionf& r : { avatar->GetPreRotation(bone), avatar->GetPostRotation(bone) })
                expected.insert(expected.end(), { r.x, r.y, r.z, r.w });
            const Vector3f sign = avatar->GetLimitSign(bone);
            expected.insert(expected.end(), { sign.x, sign.y, sign.z });
            for (const Quaternionf& r : { avatar->GetZYRoll(bone, Vector3f(0.1f, 0.2f, 0.3f)), avatar->GetZYPostQ(bone, identity, q) })
                expected.insert(expected.end(), { r.x, r.y, r.z, r.w });
            expected.push_back(HumanTrait::HasCollider(*avatar, bone) ? 1.0f : 0.0f);
            // Bone b starts at b * 21: for b = 2, value 9 is element 51, the x of the limit sign.
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(expected[i], mono_array_get(values, float, b * 21 + i)) << (avatar == human ? "human" : "empty") << " bone " << bone << " value " << i;
            if (!mapped)
            {
                // Spelled out in the same layout: length 0, two identity rotations, a sign of 1 on
                // the three axes, two more identities and no collider. The comparison with the
                // native answers alone would not notice if those changed as well.
                const float unmapped[21] = { 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0 };
                for (size_t i = 0; i < 21; ++i)
                    EXPECT_EQ(unmapped[i], mono_array_get(values, float, b * 21 + i)) << "unmapped bone " << bone << " value " << i;
            }
        }
    }
    // A mapped bone has axes, so its answers are not the unmapped ones.
    EXPECT_GT(human->GetAxisLength(kinetra::human::kLeftUpperArm), 0.0f);
}

TEST_F(AvatarBindings, SetParameterAndMuscleLimitsChangeOnlyWhatTheyName)
{
    Avatar* avatar = BuildHuman("", 1);
    ASSERT_NE(avatar, nullptr);
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(avatar);
    const kinetra::human::Human& human = *avatar->GetAsset()->m_Human;
    // None of the three numbers names a parameter, so 9.0 must not appear anywhere. The temporary
    // array lives until the end of this full expression, which covers the call.
    Call("AvatarCases", "SetParameters", { wrapper, IntArray({ 7, -1, 100 }), &std::array<float, 1> { 9.0f }[0] });
    // Walks the seven floats as one run, which relies on Human declaring them next to each other
    // in the order of kParameters, starting with m_ArmTwist.
    const float* first = &human.m_ArmTwist;
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(kParameters[i], first[i]) << i;
    float feet = 0.5f;
    Call("AvatarCases", "SetParameters", { wrapper, IntArray({ 6 }), &feet });
    EXPECT_EQ(0.5f, human.m_FeetSpacing);
    // The neighbour just before the changed value keeps its 0.06, so the write hit a single field.
    EXPECT_EQ(kParameters[5], human.m_LegStretch);

    // Degree of freedom 2 is the z axis, hence the checks on m_Min.z and m_Max.z below.
    const int muscle = HumanTrait::MuscleFromBone(kinetra::human::kLeftUpperArm, 2);
    ASSERT_NE(-1, muscle);
    float min = -15.0f, max = 25.0f;
    Call("AvatarCases", "SetMuscleMinMax", { wrapper, const_cast<int*>(&muscle), &min, &max });
    const math::Limit& limit = LimitOf(*avatar, kinetra::human::kLeftUpperArm);
    // -15 degrees is about -0.2618 and 25 degrees about 0.4363 radians.
    EXPECT_NEAR(-15.0f * 0.017453292f, limit.m_Min.z, 1e-6f);
    EXPECT_NEAR(25.0f * 0.017453292f, limit.m_Max.z, 1e-6f);
    // Out-of-range muscles and an avatar without data change nothing and do not fail.
    for (int outside : { -1, 92 })
        Call("AvatarCases", "SetMuscleMinMax", { wrapper, &outside, &min, &max });
    // In-range numbers are used on this avatar, so the missing data is the only reason for the
    // calls to do nothing.
    Avatar* empty = MakeEmptyAvatar();
    Call("AvatarCases", "SetParameters", { Scripting::ScriptingWrapperFor(empty), IntArray({ 0, 6 }), &feet });
    int zero = 0;
    Call("AvatarCases", "SetMuscleMinMax", { Scripting::ScriptingWrapperFor(empty), &zero, &min, &max });
    EXPECT_FALSE(empty->IsValid());
}

TEST_F(AvatarBindings, OffTheMainThreadAndDestroyedAvatarsRaise)
{
    Avatar* avatar = MakeEmptyAvatar();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(avatar);
    {
        // The avatar is still alive at this point, so the exception can only stem from the calling
        // thread.
        LogRecorder log;
        const std::string text = std::string("get_isHuman") + kMainThreadOnlyExplanation;
        EXPECT_EQ("System.ArgumentException(" + text + ")", CallText("AvatarCases", "FromAWorker", { wrapper }));
        EXPECT_TRUE(LoggedError(log, text));
    }
    // MakeEmptyAvatar registered the avatar last. It is taken out before being destroyed here, or
    // TearDown would destroy it a second time.
    m_Made.pop_back();
    DestroySingleObject(avatar);
    // The script wrapper outlives the native object; four calls through it must raise and not
    // reach freed memory.
    EXPECT_EQ("System.NullReferenceException();System.NullReferenceException();System.NullReferenceException();System.NullReferenceException()",
        CallText("AvatarCases", "Gone", { wrapper }));
}

// One layer whose machine has one single-clip state per clip.
kinetra::animation::ControllerConstant* SimpleConstant(uint32_t clipCount, kinetra::memory::ChainedAllocator& allocator)
{
    std::vector<kinetra::statemachine::StateConstant*> states;
    for (uint32_t s = 0; s < clipCount; ++s)
    {
        // State s plays clip index s, so the constant fits only a controller whose clip list has
        // the same length and order.
        kinetra::animation::BlendTreeConstant* tree = kinetra::animation::CreateBlendTreeConstant(s, allocator);
        // The two numbers derived from s keep the states apart: state 1 gets 101 and 201.
        states.push_back(kinetra::statemachine::CreateStateConstant(nullptr, 0, 1.0f, true, false, 0.0f, &tree, 1, 100 + s, 200 + s, 0, false, allocator));
    }
    kinetra::animation::LayerConstant* layer = kinetra::animation::CreateLayerConstant(0, 0, allocator);
    layer->m_DefaultWeight = 1.0f;
    kinetra::statemachine::StateMachineConstant* machine = kinetra::statemachine::CreateStateMachineConstant(states.data(), (uint32_t)states.size(), 0, nullptr, 0, 1, allocator);
    kinetra::ValueArrayConstant* values = kinetra::CreateValueArrayConstant(kinetra::kFloatType, 0, allocator);
    // The constants come from the allocator and are not freed one by one, so it has to outlive the
    // controller that uses them.
    return kinetra::animation::CreateControllerConstant(1, &layer, 1, &machine, values, kinetra::CreateValueArray(values, allocator), allocator);
}

// Adds clips and controllers to the same m_Made list, so the base TearDown cleans up here too.
class OverrideBindings : public AvatarBindings
{
protected:
    // The clip goes to the back of m_Made, behind any controller. Its name matters, since
    // overrides are looked up by the name of the original clip.
    AnimationClip* MakeClip(const char* name)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(kAnimationClipClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        clip->Reset();
        clip->SetName(name);
        AnimationClipTestAccess::GiveMuscleClip(*clip, {});
        m_Made.push_back(clip);
        return clip;
    }
    AnimatorController* MakeController(const std::vector<AnimationClip*>& clips)
    {
        AnimatorController* controller = static_cast<AnimatorController*>(Object::Produce(kAnimatorControllerClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        controller->Reset();
        controller->SetName("Base");
        // The constant is made with as many states as there are clips, and the clips are then
        // added in the same order, so state i finds its clip at index i.
        AnimatorControllerTestAccess::SetController(*controller, SimpleConstant((uint32_t)clips.size(), m_Allocator), 0);
        for (AnimationClip* clip : clips)
            AnimatorControllerTestAccess::GetClips(*controller).push_back(PPtr<AnimationClip>(clip));
        // Runs last, once both the constant and the clip list are in place for it to work from.
        controller->AwakeFromLoad(kAwakeLoadedFromDisk);
        // The controller goes before its clips.
        m_Made.insert(m_Made.begin(), controller);
        return controller;
    }

    // TearDown runs before the fixture's members are destroyed, so the controllers are gone by the
    // time this memory is released.
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };
};
TEST_F(OverrideBindings, ScriptMadeControllersOverrideByNameAndByClip)
{
    AnimationClip* a = MakeClip("A");
    AnimationClip* b = MakeClip("B");
    AnimationClip* c = MakeClip("C");
    AnimatorController* base = MakeController({ a, b });
    MonoObject* wrapper = Call("OverrideCases", "Make");
    AnimatorOverrideController* controller = NativeOf<AnimatorOverrideController>(wrapper);
    ASSERT_NE(controller, nullptr);
    // Placed in front of the base controller and the clips, so it is destroyed before the objects
    // it refers to.
    m_Made.insert(m_Made.begin(), controller);
    // Asking for the wrapper again must give the very object the script created, not a second one
    // for the same controller.
    EXPECT_EQ(Scripting::ScriptingWrapperFor(controller), wrapper);
// The override list gives a clip without a pair as itself and a pair whose override was
    // cleared as null.
    EXPECT_EQ("empty=null|;base=Base|A>A,B>B;byName=C,C|A>C,B>B;missing=null;cleared=A,null|A>null,B>B;byClip=C",
        CallText("OverrideCases", "Overrides",
            { wrapper, Scripting::ScriptingWrapperFor(base), Scripting::ScriptingWrapperFor(a), Scripting::ScriptingWrapperFor(c) }));
    EXPECT_EQ(controller->GetAnimatorController().GetInstanceID(), base->GetInstanceID());
    // The state the script's last step leaves behind: the cleared pair for A has been set again,
    // this time through the clip, and leads to C.
    EXPECT_EQ(controller->GetClip("A", false).GetInstanceID(), c->GetInstanceID());

    {
        LogRecorder log;
        const std::string text = std::string("Internal_GetClipByName") + kMainThreadOnlyExplanation;
        EXPECT_EQ("System.ArgumentException(" + text + ")", CallText("OverrideCases", "FromAWorker", { wrapper }));
        EXPECT_TRUE(LoggedError(log, text));
    }
    // The controller was the last one inserted at the front, so it is the first entry; it leaves
    // the list before it is destroyed here.
    m_Made.erase(m_Made.begin());
    DestroySingleObject(controller);
    EXPECT_EQ("System.NullReferenceException();System.NullReferenceException()", CallText("OverrideCases", "Gone", { wrapper }));
}
} // namespace avatarbindingstests

namespace avatarbindingstests
{
// A description whose human array holds no HumanBone records (a script cannot make one, but
// the native side must not trust the element size): the array is refused with its own error and
// the build goes on without bones.
TEST_F(AvatarBindings, AHumanArrayOfAnotherRecordIsRefused)
{
    MonoClass* descriptionClass = BindingTestEnvironment::Manager().GetMonoClass("HumanDescription", "KorvaEngine");
    MonoClass* builderClass = BindingTestEnvironment::Manager().GetMonoClass("AvatarBuilder", "KorvaEngine");
    ASSERT_NE(descriptionClass, nullptr);
    ASSERT_NE(builderClass, nullptr);
    MonoObject* boxed = mono_object_new(mono_domain_get(), descriptionClass);
    // One hundred four-byte integers make 400 bytes, while one hundred HumanBone records would
    // take 6400. Trusting the length alone would read far past the end.
    MonoArray* wrong = IntArray(std::vector<int>(100, 7));
    mono_field_set_value(boxed, mono_class_get_field_from_name(descriptionClass, "human"), &wrong);
    mono_field_set_value(boxed, mono_class_get_field_from_name(descriptionClass, "skeleton"), &wrong);
    m_Root = &CreateGameObject("Hero", "Transform", nullptr);
    LogRecorder log;
    // The description is a value type, so the call takes the address of its data behind the object
    // header and not the boxed object.
    MonoObject* avatar = CallScriptCase(builderClass, "AvatarBuilder", "BuildHumanAvatar", { Scripting::ScriptingWrapperFor(m_Root), mono_object_unbox(boxed) });
    Avatar* native = NativeOf<Avatar>(avatar);
    ASSERT_NE(native, nullptr);
    m_Made.push_back(native);
    EXPECT_FALSE(native->IsValid());
    // Both arrays report their own error and the builder adds its own, so neither refusal ends the
    // call early.
    EXPECT_TRUE(LoggedError(log, "the HumanBone array does not hold HumanBone records"));
    EXPECT_TRUE(LoggedError(log, "the SkeletonBone array does not hold SkeletonBone records"));
    EXPECT_TRUE(LoggedError(log, "AvatarBuilder 'Hero'"));
}
} // namespace avatarbindingstests

namespace avatarbindingstests
{
// Binding a controller to no script object would leave it unreachable: the call raises and makes
// nothing.
TEST_F(OverrideBindings, CreatingForANullScriptObjectRaises)
{
    MonoClass* klass = BindingTestEnvironment::Manager().GetMonoClass("AnimatorOverrideController", "KorvaEngine");
    ASSERT_NE(klass, nullptr);
    // Looked up by name and parameter count and invoked directly, since a script constructor would
    // always pass its own object.
    MonoMethod* create = mono_class_get_method_from_name(klass, "Internal_CreateAnimationSet", 1);
    ASSERT_NE(create, nullptr);
    const int before = CountObjects(kAnimatorOverrideControllerClassID);
    // The array holds the one argument, a null object; it is not a null argument list.
    void* arguments[] = { nullptr };
    MonoObject* exception = nullptr;
    // With the last argument given, Mono stores a thrown exception there and returns normally, so
    // the test can inspect it.
    mono_runtime_invoke(create, nullptr, arguments, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ("NullReferenceException", mono_class_get_name(mono_object_get_class(exception)));
    EXPECT_EQ(before, CountObjects(kAnimatorOverrideControllerClassID));
}
} // namespace avatarbindingstests
