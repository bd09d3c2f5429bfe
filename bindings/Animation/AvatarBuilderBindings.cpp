// The internal calls of the script class AvatarBuilder: a humanoid avatar from a script
// HumanDescription, and a generic one from a root-motion transform name. The script record's
// arrays are read only when their element class is the expected record, within their length.
#include "bindings/Animation/AnimatorBindings.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Builds native avatars for two script calls. Both resolve the game object, fill a
// HumanDescription and the build options, and pass them to the shared BuildAvatar, which creates
// the Avatar, runs the builder and returns the script wrapper. The human call first converts its
// script records through ToHumanDescription and RecordsOf. These read managed array memory in
// place, so the Mono structs must match the script structs byte for byte.
typedef ReadOnlyScriptingObjectOfType<Korva::GameObject> ScriptGameObject;

// The script records as they lie in their arrays: fields in declaration order at their natural
// alignment.
struct MonoHumanLimit
{
    // Three 12-byte vectors fill bytes 0 to 35, axisLength sits at 36 and the flag at 40: 44 bytes
    // without padding.
    Vector3f min;
    Vector3f max;
    Vector3f center;
    float axisLength;
    int32_t useDefaultValues;
};
static_assert(sizeof(MonoHumanLimit) == 44, "the 44-byte human limit");

// Two 8-byte string references put the limit at 16. It ends at 16 + 44 = 60, and pointer alignment
// pads the record to 64, the step between array elements.
struct MonoHumanBone
{
    ScriptingStringPtr boneName;
    ScriptingStringPtr humanName;
    MonoHumanLimit limit;
};
static_assert(sizeof(MonoHumanBone) == 64 && offsetof(MonoHumanBone, limit) == 16, "the 64-byte human bone");

// The name takes 8 bytes, so position starts at 8, rotation at 20, scale at 36 and the flag at 48;
// the end at 52 is padded to 56.
struct MonoSkeletonBone
{
    ScriptingStringPtr name;
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
    int32_t transformModified;
};
static_assert(sizeof(MonoSkeletonBone) == 56 && offsetof(MonoSkeletonBone, rotation) == 20 && offsetof(MonoSkeletonBone, transformModified) == 48,
    "the 56-byte skeleton bone");

struct MonoHumanDescription
{
    MonoArray* human;
    MonoArray* skeleton;
    float armTwist;
    float foreArmTwist;
    float upperLegTwist;
    float legTwist;
    float armStretch;
    float legStretch;
    float feetSpacing;
};

// The elements of an array of the expected record class; none for null or any other array.
template<class Record>
const Record* RecordsOf(MonoArray* array, MonoClass* recordClass, const char* what, int& count)
{
    // Set before the early returns, so a caller that sizes its list by the count gets an empty one
    // for a null or rejected array.
    count = 0;
    if (array == nullptr)
        return nullptr;
    MonoClass* elementClass = mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    // The caller's indexing steps by sizeof(Record), 64 bytes for a human bone, so the managed
    // array must have the same element size. A null recordClass counts as a mismatch.
    if (recordClass == nullptr || elementClass != recordClass || mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array))) != (int)sizeof(Record))
    {
        ErrorString(Format("AvatarBuilder: the %s array does not hold %s records; it is ignored.", what, what).c_str());
        return nullptr;
    }
    count = mono_array_length_safe(array);
    // Points straight into the managed array and copies nothing. An empty array gives null with a
    // count of 0, so the callers' loops do not run.
    return count > 0 ? reinterpret_cast<const Record*>(mono_array_addr_with_size(array, sizeof(Record), 0)) : nullptr;
}

// Copies the names and numbers into native lists. A null or rejected array leaves its list empty
// while the remaining values are still taken over. The root motion bone name is not set here.
HumanDescription ToHumanDescription(const MonoHumanDescription& source)
{
    const CommonScriptingClasses& classes = GetMonoManager().GetCommonClasses();
    HumanDescription description;
    int humanCount = 0;
    const MonoHumanBone* human = RecordsOf<MonoHumanBone>(source.human, classes.humanBone, "HumanBone", humanCount);
    description.m_Human.resize((size_t)humanCount);
    for (int i = 0; i < humanCount; ++i)
    {
        HumanBone& bone = description.m_Human[(size_t)i];
        bone.m_BoneName = ICallString { human[i].boneName }.AsUTF8();
        bone.m_HumanName = ICallString { human[i].humanName }.AsUTF8();
        bone.m_Limit.m_Min = human[i].limit.min;
        bone.m_Limit.m_Max = human[i].limit.max;
        bone.m_Limit.m_Value = human[i].limit.center;
        bone.m_Limit.m_Length = human[i].limit.axisLength;
        // Only the exact value 1 asks for the default limits.
        bone.m_Limit.m_Modified = human[i].limit.useDefaultValues != 1;
    }
    int skeletonCount = 0;
    const MonoSkeletonBone* skeleton = RecordsOf<MonoSkeletonBone>(source.skeleton, classes.skeletonBone, "SkeletonBone", skeletonCount);
    description.m_Skeleton.resize((size_t)skeletonCount);
    for (int i = 0; i < skeletonCount; ++i)
    {
        SkeletonBone& bone = description.m_Skeleton[(size_t)i];
        bone.m_Name = ICallString { skeleton[i].name }.AsUTF8();
        bone.m_Position = skeleton[i].position;
        bone.m_Rotation = skeleton[i].rotation;
        bone.m_Scale = skeleton[i].scale;
        // Any non-zero value means modified here, whereas the limit flag above is compared with
        // exactly 1.
        bone.m_TransformModified = skeleton[i].transformModified != 0;
    }
    description.m_ArmTwist = source.armTwist;
    description.m_ForeArmTwist = source.foreArmTwist;
    description.m_UpperLegTwist = source.upperLegTwist;
    description.m_LegTwist = source.legTwist;
    description.m_ArmStretch = source.armStretch;
    description.m_LegStretch = source.legStretch;
    description.m_FeetSpacing = source.feetSpacing;
    return description;
}

// The game object is resolved before the avatar is made, so a null one leaves nothing behind. A
// failed build is logged and still gives its (invalid) avatar.
ScriptingObjectPtr BuildAvatar(Korva::GameObject& gameObject, const HumanDescription& description, AvatarBuilder::Options options)
{
    // The NO_POP form leaves the avatar's allocation root in place until pop_allocation_root()
    // below, so the instance ID and Reset steps run under it. The two must stay paired.
    Avatar* avatar = KORVA_NEW_AS_ROOT_NO_POP(Avatar, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    Object::AllocateAndAssignInstanceID(avatar);
    avatar->Reset();
    pop_allocation_root();
    const KorvaStr error = AvatarBuilder::BuildAvatar(*avatar, gameObject, description, options);
    if (!error.empty())
        ErrorString(error.c_str());
    // Runs after the build, failed or not, and before the wrapper is handed to the script.
    avatar->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    return Scripting::ScriptingWrapperFor(avatar);
}

ScriptingObjectPtr AvatarBuilder_CUSTOM_BuildHumanAvatar(ScriptGameObject go, MonoHumanDescription monoHumanDescription)
{
    SCRIPTINGAPI_THREAD_CHECK("BuildHumanAvatar");
    // Resolved in its own statement because C++ leaves the order of argument evaluation open:
    // written inside the call, *go could run after the whole description had been converted.
    Korva::GameObject& gameObject = *go;
    AvatarBuilder::Options options;
    options.avatarType = AvatarBuilder::kHumanoid;
    options.readTransform = false;
    options.useSkeletonBoneNames = true;
    return BuildAvatar(gameObject, ToHumanDescription(monoHumanDescription), options);
}

ScriptingObjectPtr AvatarBuilder_CUSTOM_BuildGenericAvatar(ScriptGameObject go, ICallString rootMotionTransformName)
{
    SCRIPTINGAPI_THREAD_CHECK("BuildGenericAvatar");
    Korva::GameObject& gameObject = *go;
    HumanDescription description;
    // The bone lists stay empty for a generic avatar; the root motion name is the one value the
    // script supplies.
    description.m_RootMotionBoneName = rootMotionTransformName.AsUTF8();
    AvatarBuilder::Options options;
    options.avatarType = AvatarBuilder::kGeneric;
    options.readTransform = false;
    options.useSkeletonBoneNames = false;
    return BuildAvatar(gameObject, description, options);
}

#define CALL(function) reinterpret_cast<const void*>(&function)

// Entry i here belongs to entry i of the function table below, so both must be changed together
// and in the same order.
const char* const s_AvatarBuilderBindings_IcallNames[] = {
    "KorvaEngine.AvatarBuilder::BuildHumanAvatar",
    "KorvaEngine.AvatarBuilder::BuildGenericAvatar",
};

const void* const s_AvatarBuilderBindings_IcallFuncs[] = {
    CALL(AvatarBuilder_CUSTOM_BuildHumanAvatar),
    CALL(AvatarBuilder_CUSTOM_BuildGenericAvatar),
};

#undef CALL
} // namespace

void ExportAvatarBuilderBindings()
{
    AddInternalCalls(s_AvatarBuilderBindings_IcallNames, s_AvatarBuilderBindings_IcallFuncs);
}
