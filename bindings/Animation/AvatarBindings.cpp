// The internal calls of the script classes Avatar and HumanTrait, registered as one table. The
// avatar's queries answer as for an unmapped bone on an avatar without data and for bone and
// muscle numbers outside the humanoid, so no number from a script reads outside its tables.
#include "bindings/Animation/AnimatorBindings.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"

namespace
{
// Bridges script calls to the native Avatar and HumanTrait members and turns the answers into
// types the script side takes. Each entry point first checks the calling thread under its script
// member's name, then resolves the avatar wrapper if it has one, and forwards to a native call.
// The functions keep no state of their own and pass bone, muscle and parameter numbers on
// unchanged. ExportAvatar hands over two parallel lists, script names and function addresses,
// which have to stay in step.
typedef ReadOnlyScriptingObjectOfType<Avatar> ScriptAvatar;

ScriptingBool Avatar_Get_Custom_PropIsValid(ScriptAvatar self)
{
    // The check runs before self is touched, so a call from a worker thread raises without
    // reaching the avatar. The text ends up in the exception message, which is why it is the
    // script member's name and not the C++ function's.
    SCRIPTINGAPI_THREAD_CHECK("get_isValid");
    // Going through the wrapper raises a NullReferenceException when the native avatar has been
    // destroyed, so IsValid runs on a live object only.
    return self->IsValid() ? 1 : 0;
}

ScriptingBool Avatar_Get_Custom_PropIsHuman(ScriptAvatar self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isHuman");
    return self->IsHuman() ? 1 : 0;
}

void Avatar_CUSTOM_SetMuscleMinMax(ScriptAvatar self, int muscle, float min, float max)
{
    SCRIPTINGAPI_THREAD_CHECK("SetMuscleMinMax");
    // Scripts give the limits in degrees while the avatar stores radians: a max of 25 is kept as
    // about 0.436.
    self->SetMuscleMinMax(muscle, min, max);
}

void Avatar_CUSTOM_SetParameter(ScriptAvatar self, int parameter, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetParameter");
    // The parameter is a position in the avatar's run of seven values: 6 sets the feet spacing,
    // while 7 or -1 change nothing.
    self->SetParameter(parameter, value);
}

float Avatar_CUSTOM_GetAxisLength(ScriptAvatar self, int humanBone)
{
    SCRIPTINGAPI_THREAD_CHECK("GetAxisLength");
    return self->GetAxisLength(humanBone);
}

Quaternionf Avatar_CUSTOM_GetPreRotation(ScriptAvatar self, int humanBone)
{
    SCRIPTINGAPI_THREAD_CHECK("GetPreRotation");
    return self->GetPreRotation(humanBone);
}

Quaternionf Avatar_CUSTOM_GetPostRotation(ScriptAvatar self, int humanBone)
{
    SCRIPTINGAPI_THREAD_CHECK("GetPostRotation");
    return self->GetPostRotation(humanBone);
}

Quaternionf Avatar_CUSTOM_INTERNAL_CALL_GetZYPostQ(ScriptAvatar self, int humanBone, const Quaternionf* parentQ, const Quaternionf* q)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_GetZYPostQ");
    // The quaternions arrive by address and are dereferenced here, so both pointers must refer to
    // live values for the length of the call.
    return self->GetZYPostQ(humanBone, *parentQ, *q);
}

Quaternionf Avatar_CUSTOM_INTERNAL_CALL_GetZYRoll(ScriptAvatar self, int humanBone, const Vector3f* muscles)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_GetZYRoll");
    return self->GetZYRoll(humanBone, *muscles);
}

Vector3f Avatar_CUSTOM_GetLimitSign(ScriptAvatar self, int humanBone)
{
    SCRIPTINGAPI_THREAD_CHECK("GetLimitSign");
    return self->GetLimitSign(humanBone);
}

int HumanTrait_Get_Custom_PropMuscleCount()
{
    SCRIPTINGAPI_THREAD_CHECK("get_MuscleCount");
    return HumanTrait::kMuscleCount;
}

ScriptingArrayPtr HumanTrait_Get_Custom_PropMuscleName()
{
    SCRIPTINGAPI_THREAD_CHECK("get_MuscleName");
    // Held in a local so that begin and end below belong to the same list. Nothing is cached: a
    // read of the property converts the whole list into a script array again.
    const HumanNameList names = HumanTrait::GetMuscleName();
    return Scripting::StringVectorToMono(std::vector<KorvaStr>(names.begin(), names.end()));
}

int HumanTrait_Get_Custom_PropBoneCount()
{
    SCRIPTINGAPI_THREAD_CHECK("get_BoneCount");
    return HumanTrait::kBoneCount;
}

ScriptingArrayPtr HumanTrait_Get_Custom_PropBoneName()
{
    SCRIPTINGAPI_THREAD_CHECK("get_BoneName");
    const HumanNameList names = HumanTrait::GetBoneName();
    return Scripting::StringVectorToMono(std::vector<KorvaStr>(names.begin(), names.end()));
}

int HumanTrait_CUSTOM_MuscleFromBone(int bone, int dof)
{
    SCRIPTINGAPI_THREAD_CHECK("MuscleFromBone");
    // The answer is -1 where there is no such muscle, as for bone 54, one past the last bone.
    return HumanTrait::MuscleFromBone(bone, dof);
}

int HumanTrait_CUSTOM_BoneFromMuscle(int muscle)
{
    SCRIPTINGAPI_THREAD_CHECK("BoneFromMuscle");
    return HumanTrait::BoneFromMuscle(muscle);
}

ScriptingBool HumanTrait_CUSTOM_RequiredBone(int bone)
{
    SCRIPTINGAPI_THREAD_CHECK("RequiredBone");
    return HumanTrait::RequiredBone(bone) ? 1 : 0;
}

int HumanTrait_Get_Custom_PropRequiredBoneCount()
{
    SCRIPTINGAPI_THREAD_CHECK("get_RequiredBoneCount");
    return HumanTrait::RequiredBoneCount();
}

ScriptingBool HumanTrait_CUSTOM_HasCollider(ScriptAvatar avatar, int bone)
{
    SCRIPTINGAPI_THREAD_CHECK("HasCollider");
    // The wrapper is turned into a reference first, so a destroyed avatar raises before HumanTrait
    // is asked.
    return HumanTrait::HasCollider(*avatar, bone) ? 1 : 0;
}

float HumanTrait_CUSTOM_GetMuscleDefaultMin(int muscle)
{
    SCRIPTINGAPI_THREAD_CHECK("GetMuscleDefaultMin");
    return HumanTrait::GetMuscleDefaultMin(muscle);
}

float HumanTrait_CUSTOM_GetMuscleDefaultMax(int muscle)
{
    SCRIPTINGAPI_THREAD_CHECK("GetMuscleDefaultMax");
    return HumanTrait::GetMuscleDefaultMax(muscle);
}

// Erases the signature so that functions of different types fit in one array. The compiler can
// then no longer compare a function with its script declaration; a changed parameter list has to
// be changed on both sides by hand.
#define CALL(function) reinterpret_cast<const void*>(&function)

const char* const s_Avatar_IcallNames[] = {
    "KorvaEngine.Avatar::get_isValid",
    "KorvaEngine.Avatar::get_isHuman",
    "KorvaEngine.Avatar::SetMuscleMinMax",
    "KorvaEngine.Avatar::SetParameter",
    "KorvaEngine.Avatar::GetAxisLength",
    "KorvaEngine.Avatar::GetPreRotation",
    "KorvaEngine.Avatar::GetPostRotation",
    "KorvaEngine.Avatar::INTERNAL_CALL_GetZYPostQ",
    "KorvaEngine.Avatar::INTERNAL_CALL_GetZYRoll",
    "KorvaEngine.Avatar::GetLimitSign",
    "KorvaEngine.HumanTrait::get_MuscleCount",
    "KorvaEngine.HumanTrait::get_MuscleName",
    "KorvaEngine.HumanTrait::get_BoneCount",
    "KorvaEngine.HumanTrait::get_BoneName",
    "KorvaEngine.HumanTrait::MuscleFromBone",
    "KorvaEngine.HumanTrait::BoneFromMuscle",
    "KorvaEngine.HumanTrait::RequiredBone",
    "KorvaEngine.HumanTrait::get_RequiredBoneCount",
    "KorvaEngine.HumanTrait::HasCollider",
    "KorvaEngine.HumanTrait::GetMuscleDefaultMin",
    "KorvaEngine.HumanTrait::GetMuscleDefaultMax",
};

// Entry i implements name i of the list above, so a new call goes in at the same position in both.
// Two swapped lines would still compile and bind a script method to the wrong function.
const void* const s_Avatar_IcallFuncs[] = {
    CALL(Avatar_Get_Custom_PropIsValid),
    CALL(Avatar_Get_Custom_PropIsHuman),
    CALL(Avatar_CUSTOM_SetMuscleMinMax),
    CALL(Avatar_CUSTOM_SetParameter),
    CALL(Avatar_CUSTOM_GetAxisLength),
    CALL(Avatar_CUSTOM_GetPreRotation),
    CALL(Avatar_CUSTOM_GetPostRotation),
    CALL(Avatar_CUSTOM_INTERNAL_CALL_GetZYPostQ),
    CALL(Avatar_CUSTOM_INTERNAL_CALL_GetZYRoll),
    CALL(Avatar_CUSTOM_GetLimitSign),
    CALL(HumanTrait_Get_Custom_PropMuscleCount),
    CALL(HumanTrait_Get_Custom_PropMuscleName),
    CALL(HumanTrait_Get_Custom_PropBoneCount),
    CALL(HumanTrait_Get_Custom_PropBoneName),
    CALL(HumanTrait_CUSTOM_MuscleFromBone),
    CALL(HumanTrait_CUSTOM_BoneFromMuscle),
    CALL(HumanTrait_CUSTOM_RequiredBone),
    CALL(HumanTrait_Get_Custom_PropRequiredBoneCount),
    CALL(HumanTrait_CUSTOM_HasCollider),
    CALL(HumanTrait_CUSTOM_GetMuscleDefaultMin),
    CALL(HumanTrait_CUSTOM_GetMuscleDefaultMax),
};

#undef CALL
// Counts the names, so adding or removing a call means changing this number too.
static_assert(sizeof(s_Avatar_IcallNames) / sizeof(s_Avatar_IcallNames[0]) == 21, "the avatar and human trait classes have 21 internal calls");
} // namespace

void ExportAvatar()
{
    AddInternalCalls(s_Avatar_IcallNames, s_Avatar_IcallFuncs);
}
