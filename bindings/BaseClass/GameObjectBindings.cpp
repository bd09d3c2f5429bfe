// The internal calls of KorvaEngine.GameObject: creation, the shortcuts to common components,
// layer, activation, tags and searches by tag and path, messages, component queries and adding.
// Members that take a string convert it (and look a tag up) before they resolve the game object.
#include "bindings/BaseClass/GameObjectBindings.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Primitives.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoGameObjectCreation.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// These shortcuts follow the Component ones, but self is already the game object, so there is no
// owner to look up and no not-attached message. Dereferencing it raises the null-reference
// exception when the script object has no native one.
ScriptingObjectPtr GameObject_Get_Custom_PropTransform(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_transform");
    Korva::GameObject& gameObject = *self;
    // The class ID is given to the query and again to the conversion; the two must name the same
    // class. A null query result is allowed and reaches the script as null.
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentExactTypeImplementation(kTransformClassID), gameObject, kTransformClassID);
}

// The general query accepts derived classes. Transform, camera, light and animation ask for the
// exact class instead, and the same split holds in the Component bindings; change both together so
// that a component and its game object give the same answer.
ScriptingObjectPtr GameObject_Get_Custom_PropRigidbody(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_rigidbody");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kRigidbodyClassID), gameObject, kRigidbodyClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropRigidbody2D(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_rigidbody2D");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kRigidbody2DClassID), gameObject, kRigidbody2DClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropCamera(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_camera");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentExactTypeImplementation(kCameraClassID), gameObject, kCameraClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropLight(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_light");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentExactTypeImplementation(kLightClassID), gameObject, kLightClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropAnimation(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_animation");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentExactTypeImplementation(kAnimationClassID), gameObject, kAnimationClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropConstantForce(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_constantForce");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kConstantForceClassID), gameObject, kConstantForceClassID);
}

// The script gets the concrete renderer on the object, since a class derived from Renderer
// satisfies the query.
ScriptingObjectPtr GameObject_Get_Custom_PropRenderer(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_renderer");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kRendererClassID), gameObject, kRendererClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropAudio(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_audio");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kAudioSourceClassID), gameObject, kAudioSourceClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropGuiText(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_guiText");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kGUITextClassID), gameObject, kGUITextClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropNetworkView(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_networkView");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kNetworkViewClassID), gameObject, kNetworkViewClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropGuiElement(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_guiElement");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kGUIElementClassID), gameObject, kGUIElementClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropGuiTexture(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_guiTexture");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kGUITextureClassID), gameObject, kGUITextureClassID);
}

// Asks for the base class: a BoxCollider answers, as it does for a component's collider shortcut.
ScriptingObjectPtr GameObject_Get_Custom_PropCollider(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_collider");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kColliderClassID), gameObject, kColliderClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropCollider2D(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_collider2D");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kCollider2DClassID), gameObject, kCollider2DClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropHingeJoint(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_hingeJoint");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kHingeJointClassID), gameObject, kHingeJointClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropParticleEmitter(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_particleEmitter");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kParticleEmitterClassID), gameObject, kParticleEmitterClassID);
}

ScriptingObjectPtr GameObject_Get_Custom_PropParticleSystem(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_particleSystem");
    Korva::GameObject& gameObject = *self;
    return Scripting::GetComponentObjectToScriptingObject(gameObject.QueryComponentImplementation(kParticleSystemClassID), gameObject, kParticleSystemClassID);
}

int GameObject_Get_Custom_PropLayer(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_layer");
    // Resolved through the arrow, which raises for a destroyed object. The members below that use
    // the arrow count on this and do no null test of their own.
    return self->GetLayer();
}

void GameObject_Set_Custom_PropLayer(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_layer");
    // The number goes on unchanged, so any rule about its range is applied in SetLayer.
    self->SetLayer(value);
}

// Reads the state in the hierarchy, the same value as get_activeInHierarchy, not the object's own
// switch. Setting active to true under an inactive parent therefore leaves this at false, while
// activeSelf reads true.
ScriptingBool GameObject_Get_Custom_PropActive(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_active");
    return self->IsActive() ? 1 : 0;
}

// Sets the object's own switch, so the property's setter and getter do not work on the same value:
// this one pairs with get_activeSelf.
void GameObject_Set_Custom_PropActive(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_active");
    SCRIPTINGAPI_STACK_CHECK();
    self->SetSelfActive(value != 0);
}

// Does exactly what the active setter does; the method and the property must stay in step.
void GameObject_CUSTOM_SetActive(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetActive");
    SCRIPTINGAPI_STACK_CHECK();
    self->SetSelfActive(value != 0);
}

ScriptingBool GameObject_Get_Custom_PropActiveSelf(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_activeSelf");
    return self->IsSelfActive() ? 1 : 0;
}

ScriptingBool GameObject_Get_Custom_PropActiveInHierarchy(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_activeInHierarchy");
    return self->IsActive() ? 1 : 0;
}

// Uses a separate engine call, not SetSelfActive, because the state is meant for the children as
// well as for this object. SetActive touches this object's own switch.
void GameObject_CUSTOM_SetActiveRecursively(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ScriptingBool state)
{
    SCRIPTINGAPI_THREAD_CHECK("SetActiveRecursively");
    SCRIPTINGAPI_STACK_CHECK();
    self->SetActiveRecursivelyDeprecated(state != 0);
}

ScriptingBool GameObject_Get_Custom_PropIsStatic(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isStatic");
    return self->GetIsStaticDeprecated() ? 1 : 0;
}

void GameObject_Set_Custom_PropIsStatic(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_isStatic");
    self->SetIsStaticDeprecated(value != 0);
}

// A separate query from get_isStatic, so the two answers need not agree. No setter is registered
// for it.
ScriptingBool GameObject_Get_Custom_PropIsStaticBatchable(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isStaticBatchable");
    return self->IsStaticBatchable() ? 1 : 0;
}

ScriptingStringPtr GameObject_Get_Custom_PropTag(ReadOnlyScriptingObjectOfType<Korva::GameObject> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_tag");
    const KorvaStr& name = TagToString(self->GetTag());
    // An empty name means the number has no defined tag. Raising keeps that apart from a name the
    // script could go on to compare.
    if (name.empty())
        Scripting::RaiseMonoException("GameObject has undefined tag!");
    return scripting_string_new(name);
}

void GameObject_Set_Custom_PropTag(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ICallString value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_tag");
    // The lookup raises for an undefined name before self is touched, so an undefined tag is
    // reported even for a destroyed game object, and the old tag stays in place.
    const uint32_t tag = Scripting::ExtractTagThrowing(value);
    self->SetTag(tag);
}

ScriptingBool GameObject_CUSTOM_CompareTag(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ICallString tag)
{
    SCRIPTINGAPI_THREAD_CHECK("CompareTag");
    // An undefined name raises instead of answering false, so a misspelt tag in a script shows up
    // at the first comparison.
    const uint32_t wanted = Scripting::ExtractTagThrowing(tag);
    return (uint32_t)self->GetTag() == wanted ? 1 : 0;
}

ScriptingObjectPtr GameObject_CUSTOM_FindGameObjectWithTag(ICallString tag)
{
    SCRIPTINGAPI_THREAD_CHECK("FindGameObjectWithTag");
    // Here too an undefined tag raises; null is left to mean that the tag exists and no object was
    // found with it.
    const uint32_t wanted = Scripting::ExtractTagThrowing(tag);
    return Scripting::ScriptingWrapperFor(FindGameObjectWithTag(wanted));
}

// In the order of the engine's list of active game objects; empty when none has the tag.
ScriptingArrayPtr GameObject_CUSTOM_FindGameObjectsWithTag(ICallString tag)
{
    SCRIPTINGAPI_THREAD_CHECK("FindGameObjectsWithTag");
    const uint32_t wanted = Scripting::ExtractTagThrowing(tag);
    // One list, reused by every call on the main thread.
    static dynamic_array<Korva::GameObject*> s_Found{MemLabelId(kMemBaseObjectId)};
    // Emptied first, so that entries left by an earlier call that ended early do not turn up in
    // this result.
    s_Found.clear();
    FindGameObjectsWithTag(wanted, s_Found);
    // The script array is sized once from the finished list: three matches give a GameObject[] of
    // length 3, filled at indices 0 to 2; no match gives length 0, not null.
    ScriptingArrayPtr array = Scripting::NewScriptingObjectArray(Scripting::ScriptingClassForClassID(kGameObjectClassID), (int)s_Found.size());
    // If no array could be made, the loop body is skipped and null is returned. The test sits in
    // the loop condition, so the list is still emptied below.
    for (size_t i = 0; array != nullptr && i < s_Found.size(); ++i)
        SetScriptingArrayObjectElementImpl(array, (int)i, Scripting::ScriptingWrapperFor(s_Found[i]));
    // The list holds plain pointers and owns nothing. Emptying it here means no pointer stays
    // behind to a game object destroyed after this call.
    s_Found.clear();
    return array;
}

void GameObject_CUSTOM_SendMessageUpwards(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ICallString methodName, ScriptingObjectPtr value, int options)
{
    SCRIPTINGAPI_THREAD_CHECK("SendMessageUpwards");
    SCRIPTINGAPI_STACK_CHECK();
    // GetPtr answers null where the arrow would raise. That lets the null case be handled outside
    // the block that builds the string, so that no KorvaStr is alive when the exception is raised.
    Korva::GameObject* gameObject = self.GetPtr();
    if (gameObject != nullptr)
    {
        const KorvaStr name = methodName.AsUTF8();
        Scripting::SendScriptingMessageUpwards(*gameObject, name, value, options);
        return;
    }
    // Reached only when self has no native object, which is why it is given the script object
    // itself rather than a native pointer.
    Scripting::RaiseNullExceptionObject(self.GetScriptingObject());
}

// Same shape as SendMessageUpwards, for this object's own scripts. Keep the raise after the block
// when changing any of the three message calls.
void GameObject_CUSTOM_SendMessage(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ICallString methodName, ScriptingObjectPtr value, int options)
{
    SCRIPTINGAPI_THREAD_CHECK("SendMessage");
    SCRIPTINGAPI_STACK_CHECK();
    Korva::GameObject* gameObject = self.GetPtr();
    if (gameObject != nullptr)
    {
        const KorvaStr name = methodName.AsUTF8();
        Scripting::SendScriptingMessage(*gameObject, name, value, options);
        return;
    }
    Scripting::RaiseNullExceptionObject(self.GetScriptingObject());
}

// Goes to this object and its children, with the same order of steps: resolve, convert the name,
// send, and raise only after the block.
void GameObject_CUSTOM_BroadcastMessage(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ICallString methodName, ScriptingObjectPtr value, int options)
{
    SCRIPTINGAPI_THREAD_CHECK("BroadcastMessage");
    SCRIPTINGAPI_STACK_CHECK();
    Korva::GameObject* gameObject = self.GetPtr();
    if (gameObject != nullptr)
    {
        const KorvaStr name = methodName.AsUTF8();
        Scripting::BroadcastScriptingMessage(*gameObject, name, value, options);
        return;
    }
    Scripting::RaiseNullExceptionObject(self.GetScriptingObject());
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponent(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ScriptingObjectPtr type)
{
    SCRIPTINGAPI_THREAD_CHECK("GetComponent");
    return Scripting::ScriptingGetComponentOfType(*self, type, true);
}

// Two kinds of null are kept apart by two variables. A null gameObject means self is destroyed,
// and raises; a null found with a valid gameObject means there is no component of that name, and
// goes back to the script as null.
ScriptingObjectPtr GameObject_CUSTOM_GetComponentByName(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ICallString type)
{
    SCRIPTINGAPI_THREAD_CHECK("GetComponentByName");
    Korva::GameObject* gameObject = nullptr;
    ScriptingObjectPtr found = nullptr;
    {
        // The inner block ends the string's life before the raise below. A Mono exception does not
        // run C++ destructors on its way out, so raising while the string is alive would lose its
        // memory.
        const KorvaStr name = type.AsUTF8();
        gameObject = self.GetPtr();
        if (gameObject != nullptr)
            found = Scripting::GetScriptingWrapperOfComponentOfGameObject(*gameObject, name);
    }
    if (gameObject == nullptr)
        Scripting::RaiseNullExceptionObject(self.GetScriptingObject());
    return found;
}

// The script's flags become bool by comparison with 0. Component's GetComponents corresponds to 0,
// 0, 1 here and its GetComponentsWithCorrectReturnType to 1, 0, 1; this is the call through which
// a script can turn recursive on.
ScriptingArrayPtr GameObject_CUSTOM_GetComponentsInternal(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ScriptingObjectPtr type, ScriptingBool useSearchTypeAsArrayReturnType, ScriptingBool recursive, ScriptingBool includeInactive)
{
    SCRIPTINGAPI_THREAD_CHECK("GetComponentsInternal");
    return Scripting::ScriptingGetComponentsOfType(*self, type, useSearchTypeAsArrayReturnType != 0, recursive != 0, includeInactive != 0);
}

ScriptingObjectPtr GameObject_CUSTOM_AddComponent(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ICallString className)
{
    SCRIPTINGAPI_THREAD_CHECK("AddComponent");
    SCRIPTINGAPI_STACK_CHECK();
    Korva::GameObject* gameObject = nullptr;
    ScriptingObjectPtr added = nullptr;
    {
        // Same two steps as GetComponentByName: the name must live while MonoAddComponent reads
        // its characters, and must be gone before the raise below.
        const KorvaStr name = className.AsUTF8();
        gameObject = self.GetPtr();
        if (gameObject != nullptr)
            added = MonoAddComponent(*gameObject, name.c_str());
    }
    if (gameObject == nullptr)
        Scripting::RaiseNullExceptionObject(self.GetScriptingObject());
    return added;
}

// Takes a type object, so there is no string to release and the plain dereference may raise at
// once. That is why the block and the pointer test of AddComponent are not needed here.
ScriptingObjectPtr GameObject_CUSTOM_Internal_AddComponentWithType(ReadOnlyScriptingObjectOfType<Korva::GameObject> self, ScriptingObjectPtr componentType)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_AddComponentWithType");
    SCRIPTINGAPI_STACK_CHECK();
    return MonoAddComponentWithType(*self, componentType, false);
}

// There is no self, as nothing exists yet to call it on. The type number is passed on unchanged,
// and the script gets the wrapper of the new game object.
ScriptingObjectPtr GameObject_CUSTOM_CreatePrimitive(int type)
{
    SCRIPTINGAPI_THREAD_CHECK("CreatePrimitive");
    SCRIPTINGAPI_STACK_CHECK();
    return Scripting::ScriptingWrapperFor(CreatePrimitive(type));
}

// Called for a script object that has no native game object yet, so self is neither dereferenced
// nor tested. It is the one call in these bindings that takes the writable ScriptingObjectOfType,
// since it stores the new pointer into the script object.
void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectOfType<Korva::GameObject> self, ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CreateGameObject");
    SCRIPTINGAPI_STACK_CHECK();
    Korva::GameObject* gameObject;
    {
        const KorvaStr text = name.AsUTF8();
        // A null name and an empty one are told apart: null passes nullptr, while "" passes a
        // pointer to an empty string. The test is on the script string, because the converted text
        // is a KorvaStr in both cases. The pointer from c_str is valid only inside this block.
        gameObject = &MonoCreateGameObject(name.IsNull() ? nullptr : text.c_str());
    }
    // This ties the two halves together: later calls on the script object resolve to this game
    // object.
    self.SetCachedPtr(gameObject);
}

ScriptingObjectPtr GameObject_CUSTOM_Find(ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("Find");
    Transform* found;
    {
        const KorvaStr path = name.AsUTF8();
        // The characters are borrowed from path, so the search runs inside the block. The
        // transform found does not depend on the string and is used after it.
        found = FindActiveTransformWithPath(path.c_str());
    }
    // The search yields a transform, but the script expects a game object. The test is needed
    // because GetGameObjectPtr is called on the result.
    return found != nullptr ? Scripting::ScriptingWrapperFor(found->GetGameObjectPtr()) : nullptr;
}

// Logs an error and does nothing else. The parameters are unnamed and self is not resolved, so
// even a destroyed game object gets the log line and no exception.
void GameObject_CUSTOM_PlayAnimation(ReadOnlyScriptingObjectOfType<Korva::GameObject>, ScriptingObjectPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("PlayAnimation");
    ErrorString("gameObject.PlayAnimation(); is not supported anymore. Use animation.Play();");
}

// Still registered, so that a script calling it gets this message and runs on.
void GameObject_CUSTOM_StopAnimation(ReadOnlyScriptingObjectOfType<Korva::GameObject>)
{
    SCRIPTINGAPI_THREAD_CHECK("StopAnimation");
    ErrorString("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
}

// The names carry no parameter list, so overloads of one managed name could not be told apart
// here. GetComponentByName and Internal_AddComponentWithType have names of their own beside
// GetComponent and AddComponent.
const char* const s_KorvaEngineGameObject_IcallNames[] = {
    "KorvaEngine.GameObject::get_transform",
    "KorvaEngine.GameObject::get_rigidbody",
    "KorvaEngine.GameObject::get_rigidbody2D",
    "KorvaEngine.GameObject::get_camera",
    "KorvaEngine.GameObject::get_light",
    "KorvaEngine.GameObject::get_animation",
    "KorvaEngine.GameObject::get_constantForce",
    "KorvaEngine.GameObject::get_renderer",
    "KorvaEngine.GameObject::get_audio",
    "KorvaEngine.GameObject::get_guiText",
    "KorvaEngine.GameObject::get_networkView",
    "KorvaEngine.GameObject::get_guiElement",
    "KorvaEngine.GameObject::get_guiTexture",
    "KorvaEngine.GameObject::get_collider",
    "KorvaEngine.GameObject::get_collider2D",
    "KorvaEngine.GameObject::get_hingeJoint",
    "KorvaEngine.GameObject::get_particleEmitter",
    "KorvaEngine.GameObject::get_particleSystem",
    "KorvaEngine.GameObject::get_layer",
    "KorvaEngine.GameObject::set_layer",
    "KorvaEngine.GameObject::get_active",
    "KorvaEngine.GameObject::set_active",
    "KorvaEngine.GameObject::SetActive",
    "KorvaEngine.GameObject::get_activeSelf",
    "KorvaEngine.GameObject::get_activeInHierarchy",
    "KorvaEngine.GameObject::SetActiveRecursively",
    "KorvaEngine.GameObject::get_isStatic",
    "KorvaEngine.GameObject::set_isStatic",
    "KorvaEngine.GameObject::get_isStaticBatchable",
    "KorvaEngine.GameObject::get_tag",
    "KorvaEngine.GameObject::set_tag",
    "KorvaEngine.GameObject::CompareTag",
    "KorvaEngine.GameObject::FindGameObjectWithTag",
    "KorvaEngine.GameObject::FindGameObjectsWithTag",
    "KorvaEngine.GameObject::SendMessageUpwards",
    "KorvaEngine.GameObject::SendMessage",
    "KorvaEngine.GameObject::BroadcastMessage",
    "KorvaEngine.GameObject::GetComponent",
    "KorvaEngine.GameObject::GetComponentByName",
    "KorvaEngine.GameObject::GetComponentsInternal",
    "KorvaEngine.GameObject::AddComponent",
    "KorvaEngine.GameObject::Internal_AddComponentWithType",
    "KorvaEngine.GameObject::CreatePrimitive",
    "KorvaEngine.GameObject::Internal_CreateGameObject",
    "KorvaEngine.GameObject::Find",
    "KorvaEngine.GameObject::PlayAnimation",
    "KorvaEngine.GameObject::StopAnimation",
};

// 47 entries in the same order as the names: index 20 is get_active in both tables and index 24
// get_activeInHierarchy. Insert a new call at the same place in both. A slip by one would bind
// each later name to its neighbour's function, with whatever parameters that one expects, and the
// casts to const void* keep the compiler from noticing.
const void* const s_KorvaEngineGameObject_IcallFuncs[] = {
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropTransform),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropRigidbody),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropRigidbody2D),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropCamera),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropLight),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropAnimation),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropConstantForce),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropRenderer),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropAudio),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropGuiText),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropNetworkView),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropGuiElement),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropGuiTexture),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropCollider),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropCollider2D),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropHingeJoint),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropParticleEmitter),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropParticleSystem),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropLayer),
    reinterpret_cast<const void*>(&GameObject_Set_Custom_PropLayer),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropActive),
    reinterpret_cast<const void*>(&GameObject_Set_Custom_PropActive),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_SetActive),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropActiveSelf),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropActiveInHierarchy),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_SetActiveRecursively),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropIsStatic),
    reinterpret_cast<const void*>(&GameObject_Set_Custom_PropIsStatic),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropIsStaticBatchable),
    reinterpret_cast<const void*>(&GameObject_Get_Custom_PropTag),
    reinterpret_cast<const void*>(&GameObject_Set_Custom_PropTag),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_CompareTag),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_FindGameObjectWithTag),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_FindGameObjectsWithTag),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_SendMessageUpwards),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_SendMessage),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_BroadcastMessage),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_GetComponent),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_GetComponentByName),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_GetComponentsInternal),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_AddComponent),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_Internal_AddComponentWithType),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_CreatePrimitive),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_Internal_CreateGameObject),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_Find),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_PlayAnimation),
    reinterpret_cast<const void*>(&GameObject_CUSTOM_StopAnimation),
};
}

void ExportKorvaEngineGameObject()
{
    AddInternalCalls(s_KorvaEngineGameObject_IcallNames, s_KorvaEngineGameObject_IcallFuncs);
}
