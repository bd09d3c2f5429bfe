// The internal calls of the legacy animation script classes: AnimationEvent, AnimationClip,
// AnimationCurve, Animation, AnimationState and GameObject.SampleAnimation. Every call that
// reaches an engine object, a state or an event checks the thread first; the curve calls and
// the event's Create and Destroy touch only their own record and run on any thread (script
// constructors and finalisers).
#include "bindings/Animation/AnimationsBindings.h"

#include <algorithm>

#include "bindings/Graphics/ScriptValueArrays.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/Backend/ScriptingTypeRegistry.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Two kinds of handle are used below. These first three wrap a script object that carries a native
// pointer in a field, so the pointer can be read and replaced through GetPtr and SetPtr. The
// ReadOnly ones after them stand for engine objects, which this code resolves but never rebinds,
// and which are stored elsewhere by instance ID rather than by pointer.
typedef ScriptingObjectWithIntPtrField<AnimationEvent> ScriptEvent;
typedef ScriptingObjectWithIntPtrField<AnimationCurve> ScriptCurve;
typedef ScriptingObjectWithIntPtrField<AnimationState> ScriptState;
typedef ReadOnlyScriptingObjectOfType<AnimationClip> ScriptClip;
typedef ReadOnlyScriptingObjectOfType<Animation> ScriptAnimation;
typedef ReadOnlyScriptingObjectOfType<Transform> ScriptTransform;
typedef ReadOnlyScriptingObjectOfType<Korva::GameObject> ScriptGameObject;
typedef ReadOnlyScriptingObjectOfType<Object> ScriptObject;

// The script state object of a state, made on first request and kept by the state.
ScriptingObjectPtr StateToScripting(AnimationState* state)
{
    // No state means no script object. Callers rely on this: an event without a sender, or a name
    // without a state, can be passed on as it is and reaches the script as null.
    if (state == nullptr)
        return nullptr;
    // The handle is a local copy of the one the state holds. It goes through the lookup and is
    // written back afterwards, so that the state keeps the handle belonging to the object returned
    // here and the next request starts from it.
    ScriptingGCHandle handle = state->GetScriptHandle();
    ScriptingObjectPtr object = Scripting::TrackedHandleToScriptingObject(handle, state, GetMonoManager().GetCommonClasses().animationState);
    state->SetScriptHandle(handle);
    return object;
}

// ---- AnimationEvent ----

// The flag after the pointer field: 1 for an event a script made, 0 for one the engine lends.
const size_t kEventSourceOffset = Scripting::kFirstFieldOffset + sizeof(void*);

// Resolves an event for reading. Both the script's own events and lent ones pass, since the source
// flag is not looked at here; the setters go through WritableEventRecord instead. The returned
// reference is good only while the script object keeps its pointer, so it is fetched anew in each
// call and not stored.
AnimationEvent& EventRecord(ScriptEvent self)
{
    AnimationEvent* event = self.GetPtr();
    // The pointer is null before Create has run and after Destroy has cleared it. The dereference
    // below relies on the raise leaving this function.
    if (event == nullptr)
        Scripting::RaiseNullException("Animation Event is out of scope");
    return *event;
}

// An event lent to an event function describes the clip's own event: it may not change.
AnimationEvent& WritableEventRecord(ScriptEvent self)
{
    // Starting from 0 makes a null script object count as not writable, so it is refused by the
    // same test as a lent event and its memory is never read. The flag is copied out as four raw
    // bytes at a fixed offset, so the script class must keep its pointer first and this integer
    // directly after it. With 8-byte pointers the flag lies 8 bytes past the first field.
    int32_t source = 0;
    if (self.GetScriptingObject() != nullptr)
        memcpy(&source, reinterpret_cast<const char*>(self.GetScriptingObject()) + kEventSourceOffset, sizeof(source));
    // Any value other than 1 is refused, not just 0. The flag is tested before the pointer, so a
    // write to a lent event whose pointer is already gone reports the forbidden change, not the
    // missing record; a read of the same event reports that it is out of scope.
    if (source != 1)
        Scripting::RaiseMonoException("AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data");
    return EventRecord(self);
}

// Gives a new script event its native record. The old pointer is overwritten without being looked
// at, so this belongs in the script object's construction and must run once for it. Only the
// pointer is written: the source flag, which the setters need to be 1, is left as the script
// object has it.
void AnimationEvent_CUSTOM_Create(ScriptEvent self)
{
    self.SetPtr(KORVA_NEW(AnimationEvent, kMemNewDelete)());
}

// Frees the record that Create made. A null object or an already cleared pointer is accepted
// quietly, so an explicit call followed by the finaliser's call frees the record only once.
void AnimationEvent_CUSTOM_Destroy(ScriptEvent self)
{
    if (self.IsNull())
        return;
    AnimationEvent* event = self.GetPtr();
    if (event == nullptr)
        return;
    // The field is cleared before the record is freed, so the script object never holds a pointer
    // to freed memory and later property calls end in EventRecord's exception. The label in the
    // delete must stay the same as the one used in Create.
    self.SetPtr(nullptr);
    KORVA_DELETE(event, kMemNewDelete);
}

// Generates the getter and setter of one text property. Name forms the C++ function name, which
// the function table at the end refers to; name is the script spelling used in the thread check;
// field is the member of the record. The getter copies the text into a new script string on each
// call. The setter resolves the record first, so a lent event is refused before the value is
// converted.
#define EVENT_STRING_PROPERTY(Name, name, field)                                   \
    ScriptingStringPtr AnimationEvent_Get_Custom_Prop##Name(ScriptEvent self)      \
    {                                                                              \
        SCRIPTINGAPI_THREAD_CHECK("get_" #name);                                   \
        return scripting_string_new(EventRecord(self).field);                      \
    }                                                                              \
    void AnimationEvent_Set_Custom_Prop##Name(ScriptEvent self, ICallString value) \
    {                                                                              \
        SCRIPTINGAPI_THREAD_CHECK("set_" #name);                                   \
        AnimationEvent& event = WritableEventRecord(self);                         \
        event.field = value.AsUTF8();                                              \
    }

// The same pair for plain values, which cross the script boundary unconverted, so Type has to
// match what the script class declares. As with the text properties, reading works on any live
// event while writing needs one the script made.
#define EVENT_VALUE_PROPERTY(Name, name, Type, field)                              \
    Type AnimationEvent_Get_Custom_Prop##Name(ScriptEvent self)                    \
    {                                                                              \
        SCRIPTINGAPI_THREAD_CHECK("get_" #name);                                   \
        return EventRecord(self).field;                                            \
    }                                                                              \
    void AnimationEvent_Set_Custom_Prop##Name(ScriptEvent self, Type value)        \
    {                                                                              \
        SCRIPTINGAPI_THREAD_CHECK("set_" #name);                                   \
        WritableEventRecord(self).field = value;                                   \
    }

// Each line here defines two functions. The Time line, for example, yields
// AnimationEvent_Get_Custom_PropTime and AnimationEvent_Set_Custom_PropTime, checked as get_time
// and set_time. Renaming a first argument therefore breaks the matching entries in the function
// table. Because two properties share the data field, setting stringParameter to "a" also makes
// data read "a", and the last write through either name wins.
EVENT_STRING_PROPERTY(Data, data, data)
// The string parameter is the data field under its other name.
EVENT_STRING_PROPERTY(StringParameter, stringParameter, data)
EVENT_VALUE_PROPERTY(FloatParameter, floatParameter, float, floatParameter)
EVENT_VALUE_PROPERTY(IntParameter, intParameter, int, intParameter)
EVENT_STRING_PROPERTY(FunctionName, functionName, functionName)
EVENT_VALUE_PROPERTY(Time, time, float, time)
EVENT_VALUE_PROPERTY(MessageOptions, messageOptions, int, messageOptions)

ScriptingObjectPtr AnimationEvent_Get_Custom_PropObjectReferenceParameter(ScriptEvent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_objectReferenceParameter");
    // The event holds the object by instance ID, not by address. ID 0 stands for no object and
    // gives null straight away; any other ID is looked up at the time of the call, so the result
    // depends on what the ID refers to now and not on what it meant when it was set.
    const int instanceID = EventRecord(self).objectReferenceParameter.GetInstanceID();
    return instanceID != 0 ? Scripting::ScriptingWrapperFor(Object::IDToPointer(instanceID)) : nullptr;
}

void AnimationEvent_Set_Custom_PropObjectReferenceParameter(ScriptEvent self, ScriptObject value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_objectReferenceParameter");
    AnimationEvent& event = WritableEventRecord(self);
    // A null object is stored as ID 0, the value the getter turns back into null. Only the ID is
    // kept in the event.
    Object* object = value.GetPtr();
    event.objectReferenceParameter = PPtr<Object>(object != nullptr ? object->GetInstanceID() : 0);
}

// Reads the state that sent the event. It goes through the read-only path because lent events are
// the ones an event function receives, and a null sender gives null. There is no matching setter,
// so scripts cannot change the sender.
ScriptingObjectPtr AnimationEvent_Get_Custom_PropAnimationState(ScriptEvent self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_animationState");
    return StateToScripting(EventRecord(self).stateSender);
}

// ---- AnimationClip ----

void AnimationClip_CUSTOM_Internal_CreateAnimationClip(ScriptingObjectPtr self)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CreateAnimationClip");
    // The NO_POP form leaves the clip as the current allocation root, so that what Reset allocates
    // is counted under the clip. The pop below must stay paired with it: leaving early between the
    // two would charge later, unrelated allocations to this clip.
    AnimationClip* clip = KORVA_NEW_AS_ROOT_NO_POP(AnimationClip, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    Object::AllocateAndAssignInstanceID(clip);
    clip->Reset();
    pop_allocation_root();
    // The clip has its instance ID and its default values by now, and is tied to the script object
    // before it is awakened. Keep this order: awakening comes last so that it works on a clip that
    // is fully set up and already has its wrapper.
    Scripting::ConnectScriptingWrapperToObject(self, clip);
    clip->AwakeFromLoad(kAwakeCreatedOrInstantiated);
}

// The length is the end of the clip's range, not end minus start, and so equals stopTime. A clip
// whose keys run from 1 to 3 seconds reports a length of 3, not 2.
float AnimationClip_Get_Custom_PropLength(ScriptClip self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_length");
    return self->GetRange().second;
}

float AnimationClip_Get_Custom_PropStartTime(ScriptClip self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_startTime");
    return self->GetRange().first;
}

float AnimationClip_Get_Custom_PropStopTime(ScriptClip self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_stopTime");
    return self->GetRange().second;
}

float AnimationClip_Get_Custom_PropFrameRate(ScriptClip self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_frameRate");
    return self->GetSampleRate();
}

void AnimationClip_Set_Custom_PropFrameRate(ScriptClip self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_frameRate");
    self->SetSampleRate(value);
}

// Sets one curve on the clip, addressed by the path of the child object, the component type and
// the property name. The script type is translated into an engine class ID, and for script
// components also into the script asset, since one class ID covers all of them.
void AnimationClip_CUSTOM_SetCurve(ScriptClip self, ICallString relativePath, ScriptingObjectPtr type, ICallString propertyName, ScriptCurve curve)
{
    SCRIPTINGAPI_THREAD_CHECK("SetCurve");
    // A null type raises here, before the registry is asked and before the clip itself is
    // resolved.
    Scripting::RaiseIfNull(type);
    ScriptingClassPtr klass = GetScriptingManager().GetScriptingTypeRegistry().GetType(type);
    const int classID = Scripting::GetClassIDFromScriptingClass(klass);
    MonoScript* script = nullptr;
    // The class ID alone cannot tell one script component from another, so the script asset is
    // needed as well. For a built-in type such as Transform this block is skipped, script stays
    // null and the reference passed on below has ID 0.
    if (classID == kMonoBehaviourClassID)
    {
        script = GetScriptingManager().GetRuntimeScripts().FindRuntimeScript(klass);
        if (script == nullptr)
        {
            // An unknown script class is logged, not raised: the script carries on after the call
            // and the clip is left as it was.
            ErrorString("The script class couldn't be found");
            return;
        }
    }
    // A null curve is legal here and is passed on as a null pointer. The wrapper is tested first
    // because there is no pointer field to read without an object.
    const AnimationCurve* native = curve.IsNull() ? nullptr : curve.GetPtr();
    const KorvaStr property = propertyName.AsUTF8();
    const KorvaStr path = relativePath.AsUTF8();
    AnimationClip& clip = *self;
    clip.SetCurve(path, classID, PPtr<MonoScript>(script != nullptr ? script->GetInstanceID() : 0), property, native, true);
}

void AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity(ScriptClip self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_EnsureQuaternionContinuity");
    self->EnsureQuaternionContinuity();
}

void AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves(ScriptClip self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ClearCurves");
    self->ClearCurves();
}

int AnimationClip_Get_Custom_PropWrapMode(ScriptClip self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_wrapMode");
    return self->GetWrapMode();
}

void AnimationClip_Set_Custom_PropWrapMode(ScriptClip self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_wrapMode");
    self->SetWrapMode(value);
}

// Adds a script event to the clip. The source flag is not consulted, because the event is only
// read as far as this code goes.
void AnimationClip_CUSTOM_AddEvent(ScriptClip self, ScriptEvent event)
{
    SCRIPTINGAPI_THREAD_CHECK("AddEvent");
    // The object is tested before its pointer field is read. The second test catches an event
    // whose record was destroyed or never created; it raises the ordinary null exception, not the
    // out of scope message of EventRecord.
    Scripting::RaiseIfNull(event.GetScriptingObject());
    Scripting::RaiseIfNull(event.GetPtr());
    AnimationEvent& record = *event.GetPtr();
    self->AddRuntimeEvent(record);
}

// Bounds travel through a pointer to the caller's memory, in both this call and the setter below,
// instead of being returned or passed by value. The caller must supply valid storage, as the
// pointer is used unchecked.
void AnimationClip_CUSTOM_INTERNAL_get_localBounds(ScriptClip self, AABB* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_localBounds");
    *value = self->GetBounds();
}

void AnimationClip_CUSTOM_INTERNAL_set_localBounds(ScriptClip self, const AABB* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_localBounds");
    self->SetBounds(*value);
}

// ---- AnimationCurve ----

// A negative index raises before the curve is looked at, one past the keys after.
AnimationCurve& CurveWithKey(ScriptCurve self, int index)
{
    // Valid indices run from 0 to the key count minus 1. With three keys, 0 to 2 pass while -1 and
    // 3 raise; an empty curve refuses every index. Callers use the index without testing it again.
    if (index < 0)
        Scripting::RaiseOutOfRangeException("%s", "");
    AnimationCurve& curve = self.GetReference();
    if (index >= curve.GetKeyCount())
        Scripting::RaiseOutOfRangeException("%s", "");
    return curve;
}

// The curve's keys become the array's, sorted by time; keys of equal times are all kept.
void SetKeys(ScriptCurve self, MonoArray* keys)
{
    // The array is read in place as KeyframeFloat elements, so the script's key struct must have
    // exactly that layout. The curve's former keys are replaced, not added to.
    const size_t count = ScriptValueArrays::Length(keys);
    const KeyframeFloat* first = ScriptValueArrays::Elements<KeyframeFloat>(keys);
    AnimationCurve& curve = self.GetReference();
    curve.Assign(first, first + count);
    // Scripts may pass keys in any order, while a curve is kept in time order: times 2, 0, 1
    // become 0, 1, 2. The sort works directly on the curve's storage, and the count test keeps
    // GetKey(0) from being called on an empty curve. std::sort is not stable, so keys of equal
    // time may swap places relative to the array.
    if (count > 0)
        std::sort(&curve.GetKey(0), &curve.GetKey(0) + count, [](const KeyframeFloat& a, const KeyframeFloat& b) { return a.time < b.time; });
    // The sort changed the keys through plain references, which the curve cannot notice. Without
    // this call, values cached from the earlier keys could still be used by the next evaluation.
    curve.InvalidateCache();
}

// Counterpart of Init, built like the event's Destroy: nothing happens for a null object or a
// cleared pointer, so a repeated call does no harm.
void AnimationCurve_CUSTOM_Cleanup(ScriptCurve self)
{
    if (self.IsNull())
        return;
    AnimationCurve* curve = self.GetPtr();
    if (curve == nullptr)
        return;
    // Clearing comes before freeing so that the script object is never left pointing at a freed
    // curve. The memory label must match the one in Init.
    self.SetPtr(nullptr);
    KORVA_DELETE(curve, kMemNewDelete);
}

float AnimationCurve_CUSTOM_Evaluate(ScriptCurve self, float time)
{
    return self->Evaluate(time);
}

// Takes just a time and a value and leaves the tangents to AddKeySmoothTangents. The variant below
// takes a complete key and adds it with the tangents it already has. Both hand the engine's
// integer result to the script unchanged.
int AnimationCurve_CUSTOM_AddKey(ScriptCurve self, float time, float value)
{
    return AddKeySmoothTangents(self.GetReference(), time, value);
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(ScriptCurve self, const KeyframeFloat* key)
{
    return self->AddKey(*key);
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(ScriptCurve self, int index, const KeyframeFloat* key)
{
    // CurveWithKey resolves the curve and checks the index in one step, so MoveCurveKey sees only
    // an index that exists. The time inside the new key is not checked here.
    return MoveCurveKey(CurveWithKey(self, index), index, *key);
}

void AnimationCurve_CUSTOM_RemoveKey(ScriptCurve self, int index)
{
    // The end of the range is exclusive, so this removes exactly one key: index 2 asks for the
    // range from 2 up to but not including 3. For the last key, index + 1 equals the key count,
    // which is a valid end.
    CurveWithKey(self, index).RemoveKeys(index, index + 1);
}

int AnimationCurve_Get_Custom_PropLength(ScriptCurve self)
{
    return self->GetKeyCount();
}

void AnimationCurve_CUSTOM_SetKeys(ScriptCurve self, MonoArray* keys)
{
    SetKeys(self, keys);
}

// Returns the key by value, so a script that edits the result changes only its copy. To change the
// curve it has to write the key back through MoveKey or SetKeys.
KeyframeFloat AnimationCurve_CUSTOM_GetKey_Internal(ScriptCurve self, int index)
{
    return CurveWithKey(self, index).GetKey(index);
}

// Copies the keys into a new script array on every call. Edits to that array do not reach the
// curve until it is passed to SetKeys, and a loop that asks for the keys on each pass allocates
// each time.
MonoArray* AnimationCurve_CUSTOM_GetKeys(ScriptCurve self)
{
    const AnimationCurve& curve = self.GetReference();
    const size_t count = (size_t)curve.GetKeyCount();
    MonoArray* keys = ScriptValueArrays::New(ScriptValueArrays::Classes().keyframe, count);
    // Both conditions matter: without an array there is nowhere to copy to, and on an empty curve
    // GetKey(0) would name a key that does not exist. An empty curve thus gives an array of length
    // 0, not null. The raw copy relies on the keys lying next to each other and on the script
    // struct having the same layout.
    if (keys != nullptr && count > 0)
        memcpy(ScriptValueArrays::MutableElements<KeyframeFloat>(keys), &curve.GetKey(0), count * sizeof(KeyframeFloat));
    return keys;
}

void AnimationCurve_CUSTOM_SmoothTangents(ScriptCurve self, int index, float weight)
{
    RecalculateSplineSlope(CurveWithKey(self, index), index, weight);
}

// What scripts call the wrap mode before the first key is the curve's pre-infinity setting, and
// the one after the last key its post-infinity setting. The integers are passed through in both
// directions with no translation at this level.
int AnimationCurve_Get_Custom_PropPreWrapMode(ScriptCurve self)
{
    return self->GetPreInfinity();
}

void AnimationCurve_Set_Custom_PropPreWrapMode(ScriptCurve self, int value)
{
    self->SetPreInfinity(value);
}

int AnimationCurve_Get_Custom_PropPostWrapMode(ScriptCurve self)
{
    return self->GetPostInfinity();
}

void AnimationCurve_Set_Custom_PropPostWrapMode(ScriptCurve self, int value)
{
    self->SetPostInfinity(value);
}

// Gives a script curve its native record, replacing the pointer field without looking at the old
// value, so it must run once per object and before any other curve call. Null keys leave the curve
// as its constructor made it.
void AnimationCurve_CUSTOM_Init(ScriptCurve self, MonoArray* keys)
{
    // The pointer has to be stored before SetKeys runs, because SetKeys reaches the new curve
    // through self.
    self.SetPtr(KORVA_NEW(AnimationCurve, kMemNewDelete)());
    if (keys != nullptr)
        SetKeys(self, keys);
}

// ---- Animation ----

ScriptingObjectPtr Animation_Get_Custom_PropClip(ScriptAnimation self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_clip");
    return Scripting::ScriptingWrapperFor(self->GetClip());
}

void Animation_Set_Custom_PropClip(ScriptAnimation self, ScriptClip value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_clip");
    // The component takes the default clip as an instance ID. A null clip becomes ID 0, which
    // clears the reference, and the null test has to come first because only a real clip can be
    // asked for its ID.
    self->SetClip(PPtr<AnimationClip>(value.IsNull() ? 0 : value.GetInstanceID()));
}

ScriptingBool Animation_Get_Custom_PropPlayAutomatically(ScriptAnimation self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_playAutomatically");
    // Truth values cross to scripts as ScriptingBool, always written as exactly 1 or 0. In the
    // other direction, as in the setter below, any value other than 0 counts as true.
    return self->GetPlayAutomatically() ? 1 : 0;
}

void Animation_Set_Custom_PropPlayAutomatically(ScriptAnimation self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_playAutomatically");
    self->SetPlayAutomatically(value != 0);
}

int Animation_Get_Custom_PropWrapMode(ScriptAnimation self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_wrapMode");
    return self->GetWrapMode();
}

void Animation_Set_Custom_PropWrapMode(ScriptAnimation self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_wrapMode");
    self->SetWrapMode(value);
}

void Animation_CUSTOM_INTERNAL_CALL_Stop(ScriptAnimation self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Stop");
    self->Stop();
}

// Stop, Rewind and IsPlaying each exist in two forms on the component: with a name they concern
// the states of that name, without one the component as a whole. The script side needs separate
// internal call names for them, while here the argument list picks the overload.
void Animation_CUSTOM_Internal_StopByName(ScriptAnimation self, ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_StopByName");
    const KorvaStr text = name.AsUTF8();
    self->Stop(text);
}

void Animation_CUSTOM_Internal_RewindByName(ScriptAnimation self, ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_RewindByName");
    const KorvaStr text = name.AsUTF8();
    self->Rewind(text);
}

void Animation_CUSTOM_INTERNAL_CALL_Rewind(ScriptAnimation self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Rewind");
    self->Rewind();
}

void Animation_CUSTOM_INTERNAL_CALL_Sample(ScriptAnimation self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Sample");
    self->Sample();
}

ScriptingBool Animation_Get_Custom_PropIsPlaying(ScriptAnimation self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isPlaying");
    return self->IsPlaying() ? 1 : 0;
}

ScriptingBool Animation_CUSTOM_IsPlaying(ScriptAnimation self, ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("IsPlaying");
    const KorvaStr text = name.AsUTF8();
    return self->IsPlaying(text) ? 1 : 0;
}

// Starts the named animation. The result tells the script whether the engine accepted the request,
// so a name that cannot be played is reported by 0 and raises nothing at this level. The mode
// integer is passed on unchecked.
ScriptingBool Animation_CUSTOM_Play(ScriptAnimation self, ICallString name, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("Play");
    const KorvaStr text = name.AsUTF8();
    return self->Play(text, mode) ? 1 : 0;
}

void Animation_CUSTOM_CrossFade(ScriptAnimation self, ICallString name, float fadeLength, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("CrossFade");
    const KorvaStr text = name.AsUTF8();
    self->CrossFade(text, fadeLength, mode);
}

void Animation_CUSTOM_Blend(ScriptAnimation self, ICallString name, float targetWeight, float fadeLength)
{
    SCRIPTINGAPI_THREAD_CHECK("Blend");
    const KorvaStr text = name.AsUTF8();
    self->Blend(text, targetWeight, fadeLength);
}

ScriptingObjectPtr Animation_CUSTOM_CrossFadeQueued(ScriptAnimation self, ICallString name, float fadeLength, int queueMode, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("CrossFadeQueued");
    const KorvaStr text = name.AsUTF8();
    // The queued state is handed back so that the script can adjust it. If the engine queues
    // nothing and returns null, the script gets null as well.
    return StateToScripting(self->QueueCrossFade(text, fadeLength, queueMode, mode));
}

ScriptingObjectPtr Animation_CUSTOM_PlayQueued(ScriptAnimation self, ICallString name, int queueMode, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("PlayQueued");
    const KorvaStr text = name.AsUTF8();
    // Queued playing is a queued cross-fade with a fade time of 0, so both calls share one path in
    // the engine and any change to QueueCrossFade affects both.
    return StateToScripting(self->QueueCrossFade(text, 0.0f, queueMode, mode));
}

void Animation_CUSTOM_AddClip(ScriptAnimation self, ScriptClip clip, ICallString newName, int firstFrame, int lastFrame, ScriptingBool addLoopFrame)
{
    SCRIPTINGAPI_THREAD_CHECK("AddClip");
    // The clip is resolved before the name is converted and before the component is used, so a bad
    // clip argument stops the call while the component is still untouched.
    AnimationClip& source = *clip;
    const KorvaStr name = newName.AsUTF8();
    self->AddClip(source, name, firstFrame, lastFrame, addLoopFrame != 0);
}

// Removes by clip object, while RemoveClip2 further down removes by state name. Both are overloads
// of one engine method, but the internal call table identifies a function by name alone, without
// its parameters, so the second needed a name of its own.
void Animation_CUSTOM_RemoveClip(ScriptAnimation self, ScriptClip clip)
{
    SCRIPTINGAPI_THREAD_CHECK("RemoveClip");
    AnimationClip& removed = *clip;
    self->RemoveClip(removed);
}

int Animation_CUSTOM_GetClipCount(ScriptAnimation self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetClipCount");
    return self->GetClipCount();
}

void Animation_CUSTOM_RemoveClip2(ScriptAnimation self, ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("RemoveClip2");
    const KorvaStr text = name.AsUTF8();
    self->RemoveClip(text);
}

ScriptingBool Animation_CUSTOM_PlayDefaultAnimation(ScriptAnimation self, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("PlayDefaultAnimation");
    // With only a mode given, this picks the overload of Play that takes no name and so uses the
    // component's default animation.
    return self->Play(mode) ? 1 : 0;
}

void Animation_CUSTOM_INTERNAL_CALL_SyncLayer(ScriptAnimation self, int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SyncLayer");
    self->SyncLayer(layer);
}

ScriptingObjectPtr Animation_CUSTOM_GetState(ScriptAnimation self, ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("GetState");
    const KorvaStr text = name.AsUTF8();
    return StateToScripting(self->GetState(text));
}

// Gives access to states by position, for scripts that walk over all of them. Used together with
// GetStateCount, which builds the states in the same way, so the count and the indices refer to
// the same list.
ScriptingObjectPtr Animation_CUSTOM_GetStateAtIndex(ScriptAnimation self, int index)
{
    SCRIPTINGAPI_THREAD_CHECK("GetStateAtIndex");
    Animation& animation = *self;
    // The state list must be brought up to date before its size is read. Without this, a component
    // whose states have not been built yet could refuse an index that is valid.
    animation.BuildAnimationStates();
    // Allowed are 0 up to the count minus 1: with two states, 0 and 1 pass, and 2 or -1 raises.
    // The test also covers the cast to size_t below, which would turn -1 into a huge index.
    if (index < 0 || index >= animation.GetAnimationStateCount())
        Scripting::RaiseMonoException("Animation State out of bounds!");
    return StateToScripting(animation.GetAnimationStates()[(size_t)index]);
}

int Animation_CUSTOM_GetStateCount(ScriptAnimation self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetStateCount");
    Animation& animation = *self;
    // Same preparation as in GetStateAtIndex. If one of the two dropped it, a loop from 0 to the
    // count could miss states or run past the list.
    animation.BuildAnimationStates();
    return animation.GetAnimationStateCount();
}

ScriptingBool Animation_Get_Custom_PropAnimatePhysics(ScriptAnimation self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_animatePhysics");
    return self->GetAnimatePhysics() ? 1 : 0;
}

void Animation_Set_Custom_PropAnimatePhysics(ScriptAnimation self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_animatePhysics");
    self->SetAnimatePhysics(value != 0);
}

// A yes or no view of the culling type: only kCulling_BasedOnRenderers reads as 1, and every other
// type reads as 0.
ScriptingBool Animation_Get_Custom_PropAnimateOnlyIfVisible(ScriptAnimation self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_animateOnlyIfVisible");
    return self->GetCullingType() == Animation::kCulling_BasedOnRenderers ? 1 : 0;
}

void Animation_Set_Custom_PropAnimateOnlyIfVisible(ScriptAnimation self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_animateOnlyIfVisible");
    // Writing 0 always selects kCulling_AlwaysAnimate. The pair therefore does not round-trip: a
    // component with a third culling type reads 0 here, and writing that 0 back replaces its type.
    self->SetCullingType(value != 0 ? Animation::kCulling_BasedOnRenderers : Animation::kCulling_AlwaysAnimate);
}

int Animation_Get_Custom_PropCullingType(ScriptAnimation self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_cullingType");
    return (int)self->GetCullingType();
}

void Animation_Set_Custom_PropCullingType(ScriptAnimation self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_cullingType");
    // The integer is cast without a range test, so the numbering of the script enum has to agree
    // with Animation::CullingType.
    self->SetCullingType((Animation::CullingType)value);
}

// The component keeps no bounds of its own.
void Animation_CUSTOM_INTERNAL_get_localBounds(ScriptAnimation self, AABB* value)
{
    // The component is still resolved although nothing is read from it, so this call makes the
    // same demand on self as the other property calls do.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_localBounds");
    (void)self.GetReference();
    *value = AABB::zero;
}

// Accepts the value and drops it, so a script that sets bounds and reads them back gets
// AABB::zero. Both calls stay in the table because the script class declares them.
void Animation_CUSTOM_INTERNAL_set_localBounds(ScriptAnimation self, const AABB*)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_localBounds");
    (void)self.GetReference();
}

// ---- AnimationState ----

#define STATE_PROPERTY(name, Type, getter, setter)                                 \
    Type AnimationState_Get_Custom_Prop##name(ScriptState self)                    \
    {                                                                              \
        SCRIPTINGAPI_THREAD_CHECK("get_" #name);                                   \
        AnimationState& state = *self;                                             \
        return getter;                                                             \
    }                                                                              \
    void AnimationState_Set_Custom_Prop##name(ScriptState self, Type value)        \
    {                                                                              \
        SCRIPTINGAPI_THREAD_CHECK("set_" #name);                                   \
        AnimationState& state = *self;                                             \
        setter;                                                                    \
    }

// A state without length has no normalized time or speed: they read 0.
float NormalizedBy(double value, float length)
{
    // Time divided by length: 3 seconds into a clip of 2 seconds gives 1.5. The result is not
    // wrapped into 0 to 1, so it also tells how many times a looping state has gone round. The
    // division is done in double and narrowed only at the end, and the test for 0 avoids an
    // infinite or undefined result.
    return length != 0.0f ? (float)(value / length) : 0.0f;
}

// The getter and setter expressions rely on the names state and value, which the macro body
// provides. The normalized setters multiply by the length where the getters divide: with a length
// of 2, writing a normalized time of 0.75 sets the time to 1.5, and a length of 0 turns every
// write into 0. Note that Speed goes through SetSpeed but NormalizedSpeed through
// SetSpeedDirectly, so the two are not interchangeable. Time is narrowed to float for scripts.
STATE_PROPERTY(Enabled, ScriptingBool, state.GetEnabled() ? 1 : 0, state.SetEnabled(value != 0))
STATE_PROPERTY(Weight, float, state.GetWeight(), state.SetWeight(value))
STATE_PROPERTY(WrapMode, int, state.GetWrapMode(), state.SetWrapMode(value))
STATE_PROPERTY(Time, float, (float)state.GetTime(), state.SetTime(value))
STATE_PROPERTY(NormalizedTime, float, NormalizedBy(state.GetTime(), state.GetLength()), state.SetTime(state.GetLength() * value))
STATE_PROPERTY(Speed, float, state.GetSpeed(), state.SetSpeed(value))
STATE_PROPERTY(NormalizedSpeed, float, NormalizedBy(state.GetSpeed(), state.GetLength()), state.SetSpeedDirectly(value * state.GetLength()))
STATE_PROPERTY(Layer, int, state.GetLayer(), state.SetLayer(value))
STATE_PROPERTY(BlendMode, int, state.GetBlendMode(), state.SetBlendMode(value))

float AnimationState_Get_Custom_PropLength(ScriptState self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_length");
    return self->GetLength();
}

ScriptingObjectPtr AnimationState_Get_Custom_PropClip(ScriptState self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_clip");
    return Scripting::ScriptingWrapperFor(self->GetClip());
}

void AnimationState_CUSTOM_AddMixingTransform(ScriptState self, ScriptTransform mix, ScriptingBool recursive)
{
    SCRIPTINGAPI_THREAD_CHECK("AddMixingTransform");
    // The transform is resolved before the state is touched, so a bad argument leaves the set of
    // mixing transforms unchanged. RemoveMixingTransform follows the same order.
    Transform& transform = *mix;
    self->AddMixingTransform(transform, recursive != 0);
}

void AnimationState_CUSTOM_RemoveMixingTransform(ScriptState self, ScriptTransform mix)
{
    SCRIPTINGAPI_THREAD_CHECK("RemoveMixingTransform");
    Transform& transform = *mix;
    self->RemoveMixingTransform(transform);
}

ScriptingStringPtr AnimationState_Get_Custom_PropName(ScriptState self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_name");
    return scripting_string_new(self->GetName());
}

void AnimationState_Set_Custom_PropName(ScriptState self, ICallString value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_name");
    AnimationState& state = *self;
    state.SetName(value.AsUTF8());
}

// ---- GameObject ----

void GameObject_CUSTOM_SampleAnimation(ScriptGameObject self, ScriptClip clip, float time)
{
    SCRIPTINGAPI_THREAD_CHECK("SampleAnimation");
    AnimationClip& sampled = *clip;
    SampleAnimation(*self, sampled, time, sampled.GetWrapMode());
}

// Turns functions of different signatures into one pointer type so that they fit in a single
// table. The cast drops the signature, so the compiler cannot notice when a parameter list here
// differs from the script's declaration; the two must be kept in step by hand.
#define CALL(function) reinterpret_cast<const void*>(&function)

// The full script names, each being class, two colons and method. Entry i belongs to entry i of
// the function table below, and that position is the only link between them. A new call must be
// inserted at the same place in both tables, and the count in the assert raised with it.
const char* const s_Animations_IcallNames[] = {
    "KorvaEngine.AnimationEvent::Create",
    "KorvaEngine.AnimationEvent::Destroy",
    "KorvaEngine.AnimationEvent::get_data",
    "KorvaEngine.AnimationEvent::set_data",
    "KorvaEngine.AnimationEvent::get_stringParameter",
    "KorvaEngine.AnimationEvent::set_stringParameter",
    "KorvaEngine.AnimationEvent::get_floatParameter",
    "KorvaEngine.AnimationEvent::set_floatParameter",
    "KorvaEngine.AnimationEvent::get_intParameter",
    "KorvaEngine.AnimationEvent::set_intParameter",
    "KorvaEngine.AnimationEvent::get_objectReferenceParameter",
    "KorvaEngine.AnimationEvent::set_objectReferenceParameter",
    "KorvaEngine.AnimationEvent::get_functionName",
    "KorvaEngine.AnimationEvent::set_functionName",
    "KorvaEngine.AnimationEvent::get_time",
    "KorvaEngine.AnimationEvent::set_time",
    "KorvaEngine.AnimationEvent::get_messageOptions",
    "KorvaEngine.AnimationEvent::set_messageOptions",
    "KorvaEngine.AnimationEvent::get_animationState",
    "KorvaEngine.AnimationClip::Internal_CreateAnimationClip",
    "KorvaEngine.AnimationClip::get_length",
    "KorvaEngine.AnimationClip::get_startTime",
    "KorvaEngine.AnimationClip::get_stopTime",
    "KorvaEngine.AnimationClip::get_frameRate",
    "KorvaEngine.AnimationClip::set_frameRate",
    "KorvaEngine.AnimationClip::SetCurve",
    "KorvaEngine.AnimationClip::INTERNAL_CALL_EnsureQuaternionContinuity",
    "KorvaEngine.AnimationClip::INTERNAL_CALL_ClearCurves",
    "KorvaEngine.AnimationClip::get_wrapMode",
    "KorvaEngine.AnimationClip::set_wrapMode",
    "KorvaEngine.AnimationClip::AddEvent",
    "KorvaEngine.AnimationClip::INTERNAL_get_localBounds",
    "KorvaEngine.AnimationClip::INTERNAL_set_localBounds",
    "KorvaEngine.AnimationCurve::Cleanup",
    "KorvaEngine.AnimationCurve::Evaluate",
    "KorvaEngine.AnimationCurve::AddKey",
    "KorvaEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal",
    "KorvaEngine.AnimationCurve::INTERNAL_CALL_MoveKey",
    "KorvaEngine.AnimationCurve::RemoveKey",
    "KorvaEngine.AnimationCurve::get_length",
    "KorvaEngine.AnimationCurve::SetKeys",
    "KorvaEngine.AnimationCurve::GetKey_Internal",
    "KorvaEngine.AnimationCurve::GetKeys",
    "KorvaEngine.AnimationCurve::SmoothTangents",
    "KorvaEngine.AnimationCurve::get_preWrapMode",
    "KorvaEngine.AnimationCurve::set_preWrapMode",
    "KorvaEngine.AnimationCurve::get_postWrapMode",
    "KorvaEngine.AnimationCurve::set_postWrapMode",
    "KorvaEngine.AnimationCurve::Init",
    "KorvaEngine.Animation::get_clip",
    "KorvaEngine.Animation::set_clip",
    "KorvaEngine.Animation::get_playAutomatically",
    "KorvaEngine.Animation::set_playAutomatically",
    "KorvaEngine.Animation::get_wrapMode",
    "KorvaEngine.Animation::set_wrapMode",
    "KorvaEngine.Animation::INTERNAL_CALL_Stop",
    "KorvaEngine.Animation::Internal_StopByName",
    "KorvaEngine.Animation::Internal_RewindByName",
    "KorvaEngine.Animation::INTERNAL_CALL_Rewind",
    "KorvaEngine.Animation::INTERNAL_CALL_Sample",
    "KorvaEngine.Animation::get_isPlaying",
    "KorvaEngine.Animation::IsPlaying",
    "KorvaEngine.Animation::Play",
    "KorvaEngine.Animation::CrossFade",
    "KorvaEngine.Animation::Blend",
    "KorvaEngine.Animation::CrossFadeQueued",
    "KorvaEngine.Animation::PlayQueued",
    "KorvaEngine.Animation::AddClip",
    "KorvaEngine.Animation::RemoveClip",
    "KorvaEngine.Animation::GetClipCount",
    "KorvaEngine.Animation::RemoveClip2",
    "KorvaEngine.Animation::PlayDefaultAnimation",
    "KorvaEngine.Animation::INTERNAL_CALL_SyncLayer",
    "KorvaEngine.Animation::GetState",
    "KorvaEngine.Animation::GetStateAtIndex",
    "KorvaEngine.Animation::GetStateCount",
    "KorvaEngine.Animation::get_animatePhysics",
    "KorvaEngine.Animation::set_animatePhysics",
    "KorvaEngine.Animation::get_animateOnlyIfVisible",
    "KorvaEngine.Animation::set_animateOnlyIfVisible",
    "KorvaEngine.Animation::get_cullingType",
    "KorvaEngine.Animation::set_cullingType",
    "KorvaEngine.Animation::INTERNAL_get_localBounds",
    "KorvaEngine.Animation::INTERNAL_set_localBounds",
    "KorvaEngine.AnimationState::get_enabled",
    "KorvaEngine.AnimationState::set_enabled",
    "KorvaEngine.AnimationState::get_weight",
    "KorvaEngine.AnimationState::set_weight",
    "KorvaEngine.AnimationState::get_wrapMode",
    "KorvaEngine.AnimationState::set_wrapMode",
    "KorvaEngine.AnimationState::get_time",
    "KorvaEngine.AnimationState::set_time",
    "KorvaEngine.AnimationState::get_normalizedTime",
    "KorvaEngine.AnimationState::set_normalizedTime",
    "KorvaEngine.AnimationState::get_speed",
    "KorvaEngine.AnimationState::set_speed",
    "KorvaEngine.AnimationState::get_normalizedSpeed",
    "KorvaEngine.AnimationState::set_normalizedSpeed",
    "KorvaEngine.AnimationState::get_length",
    "KorvaEngine.AnimationState::get_layer",
    "KorvaEngine.AnimationState::set_layer",
    "KorvaEngine.AnimationState::get_clip",
    "KorvaEngine.AnimationState::AddMixingTransform",
    "KorvaEngine.AnimationState::RemoveMixingTransform",
    "KorvaEngine.AnimationState::get_name",
    "KorvaEngine.AnimationState::set_name",
    "KorvaEngine.AnimationState::get_blendMode",
    "KorvaEngine.AnimationState::set_blendMode",
    "KorvaEngine.GameObject::SampleAnimation",
};

// Same order as the names. Swapping two entries still compiles, because all of them have the same
// pointer type, and would make a script method run the wrong function. The property entries name
// functions that the macros above generate, so a search for their definitions has to start at the
// macro lines.
const void* const s_Animations_IcallFuncs[] = {
    CALL(AnimationEvent_CUSTOM_Create),
    CALL(AnimationEvent_CUSTOM_Destroy),
    CALL(AnimationEvent_Get_Custom_PropData),
    CALL(AnimationEvent_Set_Custom_PropData),
    CALL(AnimationEvent_Get_Custom_PropStringParameter),
    CALL(AnimationEvent_Set_Custom_PropStringParameter),
    CALL(AnimationEvent_Get_Custom_PropFloatParameter),
    CALL(AnimationEvent_Set_Custom_PropFloatParameter),
    CALL(AnimationEvent_Get_Custom_PropIntParameter),
    CALL(AnimationEvent_Set_Custom_PropIntParameter),
    CALL(AnimationEvent_Get_Custom_PropObjectReferenceParameter),
    CALL(AnimationEvent_Set_Custom_PropObjectReferenceParameter),
    CALL(AnimationEvent_Get_Custom_PropFunctionName),
    CALL(AnimationEvent_Set_Custom_PropFunctionName),
    CALL(AnimationEvent_Get_Custom_PropTime),
    CALL(AnimationEvent_Set_Custom_PropTime),
    CALL(AnimationEvent_Get_Custom_PropMessageOptions),
    CALL(AnimationEvent_Set_Custom_PropMessageOptions),
    CALL(AnimationEvent_Get_Custom_PropAnimationState),
    CALL(AnimationClip_CUSTOM_Internal_CreateAnimationClip),
    CALL(AnimationClip_Get_Custom_PropLength),
    CALL(AnimationClip_Get_Custom_PropStartTime),
    CALL(AnimationClip_Get_Custom_PropStopTime),
    CALL(AnimationClip_Get_Custom_PropFrameRate),
    CALL(AnimationClip_Set_Custom_PropFrameRate),
    CALL(AnimationClip_CUSTOM_SetCurve),
    CALL(AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity),
    CALL(AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves),
    CALL(AnimationClip_Get_Custom_PropWrapMode),
    CALL(AnimationClip_Set_Custom_PropWrapMode),
    CALL(AnimationClip_CUSTOM_AddEvent),
    CALL(AnimationClip_CUSTOM_INTERNAL_get_localBounds),
    CALL(AnimationClip_CUSTOM_INTERNAL_set_localBounds),
    CALL(AnimationCurve_CUSTOM_Cleanup),
    CALL(AnimationCurve_CUSTOM_Evaluate),
    CALL(AnimationCurve_CUSTOM_AddKey),
    CALL(AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal),
    CALL(AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey),
    CALL(AnimationCurve_CUSTOM_RemoveKey),
    CALL(AnimationCurve_Get_Custom_PropLength),
    CALL(AnimationCurve_CUSTOM_SetKeys),
    CALL(AnimationCurve_CUSTOM_GetKey_Internal),
    CALL(AnimationCurve_CUSTOM_GetKeys),
    CALL(AnimationCurve_CUSTOM_SmoothTangents),
    CALL(AnimationCurve_Get_Custom_PropPreWrapMode),
    CALL(AnimationCurve_Set_Custom_PropPreWrapMode),
    CALL(AnimationCurve_Get_Custom_PropPostWrapMode),
    CALL(AnimationCurve_Set_Custom_PropPostWrapMode),
    CALL(AnimationCurve_CUSTOM_Init),
    CALL(Animation_Get_Custom_PropClip),
    CALL(Animation_Set_Custom_PropClip),
    CALL(Animation_Get_Custom_PropPlayAutomatically),
    CALL(Animation_Set_Custom_PropPlayAutomatically),
    CALL(Animation_Get_Custom_PropWrapMode),
    CALL(Animation_Set_Custom_PropWrapMode),
    CALL(Animation_CUSTOM_INTERNAL_CALL_Stop),
    CALL(Animation_CUSTOM_Internal_StopByName),
    CALL(Animation_CUSTOM_Internal_RewindByName),
    CALL(Animation_CUSTOM_INTERNAL_CALL_Rewind),
    CALL(Animation_CUSTOM_INTERNAL_CALL_Sample),
    CALL(Animation_Get_Custom_PropIsPlaying),
    CALL(Animation_CUSTOM_IsPlaying),
    CALL(Animation_CUSTOM_Play),
    CALL(Animation_CUSTOM_CrossFade),
    CALL(Animation_CUSTOM_Blend),
    CALL(Animation_CUSTOM_CrossFadeQueued),
    CALL(Animation_CUSTOM_PlayQueued),
    CALL(Animation_CUSTOM_AddClip),
    CALL(Animation_CUSTOM_RemoveClip),
    CALL(Animation_CUSTOM_GetClipCount),
    CALL(Animation_CUSTOM_RemoveClip2),
    CALL(Animation_CUSTOM_PlayDefaultAnimation),
    CALL(Animation_CUSTOM_INTERNAL_CALL_SyncLayer),
    CALL(Animation_CUSTOM_GetState),
    CALL(Animation_CUSTOM_GetStateAtIndex),
    CALL(Animation_CUSTOM_GetStateCount),
    CALL(Animation_Get_Custom_PropAnimatePhysics),
    CALL(Animation_Set_Custom_PropAnimatePhysics),
    CALL(Animation_Get_Custom_PropAnimateOnlyIfVisible),
    CALL(Animation_Set_Custom_PropAnimateOnlyIfVisible),
    CALL(Animation_Get_Custom_PropCullingType),
    CALL(Animation_Set_Custom_PropCullingType),
    CALL(Animation_CUSTOM_INTERNAL_get_localBounds),
    CALL(Animation_CUSTOM_INTERNAL_set_localBounds),
    CALL(AnimationState_Get_Custom_PropEnabled),
    CALL(AnimationState_Set_Custom_PropEnabled),
    CALL(AnimationState_Get_Custom_PropWeight),
    CALL(AnimationState_Set_Custom_PropWeight),
    CALL(AnimationState_Get_Custom_PropWrapMode),
    CALL(AnimationState_Set_Custom_PropWrapMode),
    CALL(AnimationState_Get_Custom_PropTime),
    CALL(AnimationState_Set_Custom_PropTime),
    CALL(AnimationState_Get_Custom_PropNormalizedTime),
    CALL(AnimationState_Set_Custom_PropNormalizedTime),
    CALL(AnimationState_Get_Custom_PropSpeed),
    CALL(AnimationState_Set_Custom_PropSpeed),
    CALL(AnimationState_Get_Custom_PropNormalizedSpeed),
    CALL(AnimationState_Set_Custom_PropNormalizedSpeed),
    CALL(AnimationState_Get_Custom_PropLength),
    CALL(AnimationState_Get_Custom_PropLayer),
    CALL(AnimationState_Set_Custom_PropLayer),
    CALL(AnimationState_Get_Custom_PropClip),
    CALL(AnimationState_CUSTOM_AddMixingTransform),
    CALL(AnimationState_CUSTOM_RemoveMixingTransform),
    CALL(AnimationState_Get_Custom_PropName),
    CALL(AnimationState_Set_Custom_PropName),
    CALL(AnimationState_Get_Custom_PropBlendMode),
    CALL(AnimationState_Set_Custom_PropBlendMode),
    CALL(GameObject_CUSTOM_SampleAnimation),
};

#undef CALL
// Catches a name added or dropped by accident. It counts the names alone and says nothing about
// their order or about the function table.
static_assert(sizeof(s_Animations_IcallNames) / sizeof(s_Animations_IcallNames[0]) == 109, "the animation classes have 109 internal calls");
} // namespace

// The one function visible outside this unit; everything above sits in the unnamed namespace and
// is reached only through the pointers registered here. It must run before a script first uses one
// of these classes, as their methods have no body until then.
void ExportAnimations()
{
    // No count is passed and neither table ends in a null entry, so the lengths have to come from
    // the array types. Both must therefore be handed over as arrays and not as plain pointers.
    AddInternalCalls(s_Animations_IcallNames, s_Animations_IcallFuncs);
}
