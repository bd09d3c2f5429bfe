// The internal calls of KorvaEngine.Component: the owning game object, the shortcuts to its other
// components, component queries, activation, tags and messages.
#include "bindings/BaseClass/ComponentBindings.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
// The owner reference is class-tested when it is resolved; the test here keeps a reference to
// some other object from ever passing as a game object.
Korva::GameObject* OwnerOrNull(const Korva::Component& component)
{
    // Null passes through untested, since it means a component with no owner. The callers decide
    // what that is worth: get_active and InternalGetGameObject answer false and null, the others
    // go through GetGameObjectThrow and raise.
    Korva::GameObject* gameObject = component.GetGameObjectPtr();
    // The class test accepts the game object class itself and anything derived from it, so the
    // raise is kept for a reference that names another kind of object.
    if (gameObject != nullptr && !IsDerivedFrom(static_cast<Object*>(gameObject)->GetClassID(), kGameObjectClassID))
        Scripting::RaiseMonoException("The component's game object reference names an object that is not a game object.");
    return gameObject;
}

// A null or missing component raises the empty null-reference exception; one without a game
// object the engine's exception.
Korva::GameObject& GetGameObjectThrow(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    // Dereferencing self comes first, so a destroyed component raises the null-reference exception
    // before its owner is looked at. The two failures stay distinct for the script.
    Korva::GameObject* gameObject = OwnerOrNull(*self);
    if (gameObject == nullptr)
        Scripting::RaiseMonoException("The component is not attached to any game object!");
    // The reference is borrowed. The functions below use it within one call and store it nowhere.
    return *gameObject;
}

// The shortcuts share one pattern: resolve the owner or raise, query it by class ID, then turn the
// native result into a script object. The class ID appears twice, in the query and in the
// conversion, and both must be changed together. A component that is not on the object comes out
// as null rather than as an exception.
ScriptingObjectPtr Component_CUSTOM_InternalGetTransform(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("InternalGetTransform");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    // The exact-type query looks for this one class ID and does not accept a derived class.
    // Camera, light and animation use it too; the remaining shortcuts use the general query.
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentExactTypeImplementation(kTransformClassID), gameObject, kTransformClassID);
}

// The general query is used, so a component whose class derives from the asked one also answers.
ScriptingObjectPtr Component_Get_Custom_PropRigidbody(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_rigidbody");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kRigidbodyClassID), gameObject, kRigidbodyClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropRigidbody2D(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_rigidbody2D");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kRigidbody2DClassID), gameObject, kRigidbody2DClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropCamera(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_camera");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentExactTypeImplementation(kCameraClassID), gameObject, kCameraClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropLight(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_light");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentExactTypeImplementation(kLightClassID), gameObject, kLightClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropAnimation(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_animation");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentExactTypeImplementation(kAnimationClassID), gameObject, kAnimationClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropConstantForce(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_constantForce");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kConstantForceClassID), gameObject, kConstantForceClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropRenderer(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_renderer");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kRendererClassID), gameObject, kRendererClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropAudio(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_audio");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kAudioSourceClassID), gameObject, kAudioSourceClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropGuiText(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_guiText");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kGUITextClassID), gameObject, kGUITextClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropNetworkView(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_networkView");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kNetworkViewClassID), gameObject, kNetworkViewClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropGuiElement(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_guiElement");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kGUIElementClassID), gameObject, kGUIElementClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropGuiTexture(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_guiTexture");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kGUITextureClassID), gameObject, kGUITextureClassID);
}

// With a BoxCollider on the object this returns the BoxCollider, because the general query takes
// classes derived from Collider. An exact query for the Collider ID would miss it.
ScriptingObjectPtr Component_Get_Custom_PropCollider(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_collider");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kColliderClassID), gameObject, kColliderClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropCollider2D(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_collider2D");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kCollider2DClassID), gameObject, kCollider2DClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropHingeJoint(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_hingeJoint");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kHingeJointClassID), gameObject, kHingeJointClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropParticleEmitter(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_particleEmitter");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kParticleEmitterClassID), gameObject, kParticleEmitterClassID);
}

ScriptingObjectPtr Component_Get_Custom_PropParticleSystem(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_particleSystem");
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kParticleSystemClassID), gameObject, kParticleSystemClassID);
}

// One of the two members that accept a component without a game object. OwnerOrNull gives null,
// which ScriptingWrapperFor turns into a null script reference, so the script sees a null
// gameObject and no exception. A destroyed component still raises at the dereference.
ScriptingObjectPtr Component_CUSTOM_InternalGetGameObject(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("InternalGetGameObject");
    return Scripting::ScriptingWrapperFor(OwnerOrNull(*self));
}

// The owner is resolved before the type is looked at, so a detached component raises the
// not-attached message whatever type was passed. After that a null type raises an
// ArgumentException, and a type with no match on the object gives null.
ScriptingObjectPtr Component_CUSTOM_GetComponent(ReadOnlyScriptingObjectOfType<Korva::Component> self, ScriptingObjectPtr type)
{
    SCRIPTINGAPI_THREAD_CHECK("GetComponent");
    return Scripting::ScriptingGetComponentOfType(GetGameObjectThrow(self), type, true);
}

// The three flags stand for: type the array by the searched class, search recursively, include
// inactive objects. With false, false, true the search stays on this game object and the result is
// a Component array: asking for Behaviour on an object with two of them gives a Component[] of
// length 2, and a type that is no component gives an empty Component[].
ScriptingArrayPtr Component_CUSTOM_GetComponents(ReadOnlyScriptingObjectOfType<Korva::Component> self, ScriptingObjectPtr type)
{
    SCRIPTINGAPI_THREAD_CHECK("GetComponents");
    return Scripting::ScriptingGetComponentsOfType(GetGameObjectThrow(self), type, false, false, true);
}

// Differs from GetComponents in the first flag alone. With true, the same search for Behaviour
// gives a Behaviour[] of length 2, which script code can cast to Behaviour[]; a Component[] could
// not be cast that way.
ScriptingArrayPtr Component_CUSTOM_GetComponentsWithCorrectReturnType(ReadOnlyScriptingObjectOfType<Korva::Component> self, ScriptingObjectPtr type)
{
    SCRIPTINGAPI_THREAD_CHECK("GetComponentsWithCorrectReturnType");
    return Scripting::ScriptingGetComponentsOfType(GetGameObjectThrow(self), type, true, false, true);
}

// False without a game object; a missing component still raises.
ScriptingBool Component_Get_Custom_PropActive(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_active");
    Korva::GameObject* gameObject = OwnerOrNull(*self);
    // The conditional binds last: it reads as (owner present and active) ? 1 : 0, so IsActive is
    // not called on a null owner.
    return gameObject != nullptr && gameObject->IsActive() ? 1 : 0;
}

void Component_Set_Custom_PropActive(ReadOnlyScriptingObjectOfType<Korva::Component> self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_active");
    SCRIPTINGAPI_STACK_CHECK();
    // Resolved before the value is looked at, so a detached component raises for true and for
    // false alike, whereas reading the property answers false.
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    // This goes through Activate and Deactivate directly, while the GameObject property of the
    // same name calls SetSelfActive. Look at both paths when changing either.
    if (value != 0)
        gameObject.Activate();
    else
        gameObject.Deactivate(kNormalDeactivate);
}

ScriptingStringPtr Component_Get_Custom_PropTag(ReadOnlyScriptingObjectOfType<Korva::Component> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_tag");
    // The tag is held as a number and its name is looked up on each read. The reference is not a
    // copy; the script string is made from it before the call ends.
    const KorvaStr& name = TagToString(GetGameObjectThrow(self).GetTag());
    // An empty name marks a number that has no tag name. It raises, so a script does not take it
    // for a tag that is the empty string.
    if (name.empty())
        Scripting::RaiseMonoException("GameObject has undefined tag!");
    return scripting_string_new(name);
}

void Component_Set_Custom_PropTag(ReadOnlyScriptingObjectOfType<Korva::Component> self, ICallString value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_tag");
    // The tag text is checked before the component. An undefined name therefore raises the "is not
    // defined" exception even when the component is gone; a defined one goes on to the component's
    // own checks. If either raises, the old tag stays.
    const uint32_t tag = Scripting::ExtractTagThrowing(value);
    GetGameObjectThrow(self).SetTag(tag);
}

ScriptingBool Component_CUSTOM_CompareTag(ReadOnlyScriptingObjectOfType<Korva::Component> self, ICallString tag)
{
    SCRIPTINGAPI_THREAD_CHECK("CompareTag");
    // Same order as in set_tag: for a destroyed component, comparing with "Nope" reports the
    // undefined tag, and comparing with a defined tag reports the null reference.
    const uint32_t wanted = Scripting::ExtractTagThrowing(tag);
    // Compares the two tag numbers, not the texts. The cast puts both sides in the same unsigned
    // 32-bit type.
    return (uint32_t)GetGameObjectThrow(self).GetTag() == wanted ? 1 : 0;
}

// Runs on the owner and then on its parents. In the messages test, Take(7) sent from Middle
// reaches Middle first and then Root.
void Component_CUSTOM_SendMessageUpwards(ReadOnlyScriptingObjectOfType<Korva::Component> self, ICallString methodName, ScriptingObjectPtr value, int options)
{
    SCRIPTINGAPI_THREAD_CHECK("SendMessageUpwards");
    SCRIPTINGAPI_STACK_CHECK();
    // Resolving the owner may raise, so it is done before the string is built; a raise here finds
    // no KorvaStr to release.
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    const KorvaStr name = methodName.AsUTF8();
    Scripting::SendScriptingMessageUpwards(gameObject, name, value, options);
}

void Component_CUSTOM_SendMessage(ReadOnlyScriptingObjectOfType<Korva::Component> self, ICallString methodName, ScriptingObjectPtr value, int options)
{
    SCRIPTINGAPI_THREAD_CHECK("SendMessage");
    SCRIPTINGAPI_STACK_CHECK();
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    const KorvaStr name = methodName.AsUTF8();
    Scripting::SendScriptingMessage(gameObject, name, value, options);
}

// Reaches the owner and the objects below it: TakeText(x) from Middle is seen by Middle and then
// by Leaf, not by Root.
void Component_CUSTOM_BroadcastMessage(ReadOnlyScriptingObjectOfType<Korva::Component> self, ICallString methodName, ScriptingObjectPtr value, int options)
{
    SCRIPTINGAPI_THREAD_CHECK("BroadcastMessage");
    SCRIPTINGAPI_STACK_CHECK();
    Korva::GameObject& gameObject = GetGameObjectThrow(self);
    const KorvaStr name = methodName.AsUTF8();
    Scripting::BroadcastScriptingMessage(gameObject, name, value, options);
}

// Each entry is the full class name, two colons and the managed member name, the form in which
// Mono looks an internal call up. A misspelt name would leave the managed method without its
// native code.
const char* const s_KorvaEngineComponent_IcallNames[] = {
    "KorvaEngine.Component::InternalGetTransform",
    "KorvaEngine.Component::get_rigidbody",
    "KorvaEngine.Component::get_rigidbody2D",
    "KorvaEngine.Component::get_camera",
    "KorvaEngine.Component::get_light",
    "KorvaEngine.Component::get_animation",
    "KorvaEngine.Component::get_constantForce",
    "KorvaEngine.Component::get_renderer",
    "KorvaEngine.Component::get_audio",
    "KorvaEngine.Component::get_guiText",
    "KorvaEngine.Component::get_networkView",
    "KorvaEngine.Component::get_guiElement",
    "KorvaEngine.Component::get_guiTexture",
    "KorvaEngine.Component::get_collider",
    "KorvaEngine.Component::get_collider2D",
    "KorvaEngine.Component::get_hingeJoint",
    "KorvaEngine.Component::get_particleEmitter",
    "KorvaEngine.Component::get_particleSystem",
    "KorvaEngine.Component::InternalGetGameObject",
    "KorvaEngine.Component::GetComponent",
    "KorvaEngine.Component::GetComponents",
    "KorvaEngine.Component::GetComponentsWithCorrectReturnType",
    "KorvaEngine.Component::get_active",
    "KorvaEngine.Component::set_active",
    "KorvaEngine.Component::get_tag",
    "KorvaEngine.Component::set_tag",
    "KorvaEngine.Component::CompareTag",
    "KorvaEngine.Component::SendMessageUpwards",
    "KorvaEngine.Component::SendMessage",
    "KorvaEngine.Component::BroadcastMessage",
};

// Matched to the names by position, 30 entries in each: index 18 is InternalGetGameObject in both,
// index 22 get_active. The casts drop the signatures, so the compiler cannot tell when two entries
// are swapped; a function must agree with its managed declaration in parameters and return type.
const void* const s_KorvaEngineComponent_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Component_CUSTOM_InternalGetTransform),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropRigidbody),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropRigidbody2D),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropCamera),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropLight),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropAnimation),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropConstantForce),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropRenderer),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropAudio),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropGuiText),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropNetworkView),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropGuiElement),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropGuiTexture),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropCollider),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropCollider2D),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropHingeJoint),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropParticleEmitter),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropParticleSystem),
    reinterpret_cast<const void*>(&Component_CUSTOM_InternalGetGameObject),
    reinterpret_cast<const void*>(&Component_CUSTOM_GetComponent),
    reinterpret_cast<const void*>(&Component_CUSTOM_GetComponents),
    reinterpret_cast<const void*>(&Component_CUSTOM_GetComponentsWithCorrectReturnType),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropActive),
    reinterpret_cast<const void*>(&Component_Set_Custom_PropActive),
    reinterpret_cast<const void*>(&Component_Get_Custom_PropTag),
    reinterpret_cast<const void*>(&Component_Set_Custom_PropTag),
    reinterpret_cast<const void*>(&Component_CUSTOM_CompareTag),
    reinterpret_cast<const void*>(&Component_CUSTOM_SendMessageUpwards),
    reinterpret_cast<const void*>(&Component_CUSTOM_SendMessage),
    reinterpret_cast<const void*>(&Component_CUSTOM_BroadcastMessage),
};
}

void ExportKorvaEngineComponent()
{
    AddInternalCalls(s_KorvaEngineComponent_IcallNames, s_KorvaEngineComponent_IcallFuncs);
}
