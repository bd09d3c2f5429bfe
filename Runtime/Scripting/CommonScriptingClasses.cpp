// Filling the common classes from the loaded domain: required engine classes and methods log
// when missing, optional ones and the core library's classes do not.
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/Backend/ScriptingTypeRegistry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
// Fills one record of class and method handles from the loaded domain. The record is cleared
// first, the fill stops there if no manager exists, and otherwise each slot is resolved in turn,
// mostly through a Filler that wraps the manager's registries. Filler's methods differ in the
// namespace they search and in whether a miss is logged. A miss leaves its slot null and the fill
// goes on, so code that reads an optional slot has to allow for null.
const char kGameCenterNamespace[] = "KorvaEngine.SocialPlatforms.GameCenter";

// Holds a reference to the manager for the length of one fill and keeps no results of its own;
// what it finds lives in the record and in the registries.
class Filler
{
public:
    explicit Filler(MonoManager& manager) : m_Manager(manager) {}

    // Logs a miss but still returns null, so a single fill reports each missing required class
    // instead of ending at the first.
    ScriptingClassPtr Required(const char* name)
    {
        ScriptingClassPtr klass = m_Manager.GetScriptingTypeRegistry().GetType(kEngineNamespace, name);
        if (klass == nullptr)
            ErrorString(Format("Unable to find type %s.%s", kEngineNamespace, name));
        return klass;
    }
    ScriptingClassPtr Optional(const char* name) { return m_Manager.GetScriptingTypeRegistry().GetType(kEngineNamespace, name); }
    // A class or method of a script family not built yet: looked up quietly, so that a game's
    // clean run logs nothing; it becomes required when its family defines it.
    ScriptingClassPtr Awaited(const char* name) { return Optional(name); }
    // Takes the namespace from the caller, because core library classes lie outside the engine's
    // namespace, and leaves a miss unlogged.
    ScriptingClassPtr Core(const char* namespaze, const char* name) { return m_Manager.GetScriptingTypeRegistry().GetType(namespaze, name); }
    // Goes through the manager's own look-up rather than the type registry. That call takes the
    // class name first and the namespace second, the reverse of GetType.
    ScriptingClassPtr GameCenter(const char* name) { return m_Manager.GetMonoClass(name, kGameCenterNamespace); }
    // The namespace is used for the search but is not part of the error text, which names the
    // method and class. Passing false for required turns the message off and changes nothing else.
    ScriptingMethodPtr Method(const char* namespaze, const char* className, const char* methodName, bool required = true)
    {
        ScriptingMethodPtr method = m_Manager.GetScriptingMethodRegistry().GetMethod(namespaze, className, methodName, kScriptingMethodAny);
        if (method == nullptr && required)
            ErrorString(Format("Unable to find method %s in %s", methodName, className));
        return method;
    }
    // With two strings the class is taken from the engine's namespace; a class from elsewhere
    // needs the three-string form, as the System.Collections calls below show.
    ScriptingMethodPtr Method(const char* className, const char* methodName) { return Method(kEngineNamespace, className, methodName); }
    ScriptingMethodPtr AwaitedMethod(const char* className, const char* methodName) { return Method(kEngineNamespace, className, methodName, false); }

private:
    MonoManager& m_Manager;
};
}

void ClearCommonScriptingClasses(CommonScriptingClasses& classes)
{
    // Zeroing the bytes is valid only while the record holds nothing but plain pointers. A member
    // with a constructor or virtual functions would be overwritten without being set up.
    memset(&classes, 0, sizeof(classes));
}

void FillCommonScriptingClasses(CommonScriptingClasses& c)
{
    // Clearing comes before the manager check, so a call without a manager leaves null slots
    // rather than handles from an earlier fill.
    ClearCommonScriptingClasses(c);
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return;
    Filler f(*manager);

    c.monoBehaviour = f.Required("MonoBehaviour");
    c.component = f.Required("Component");
    c.scriptableObject = f.Required("ScriptableObject");
    c.vector2 = f.Required("Vector2");
    c.vector3 = f.Required("Vector3");
    c.vector4 = f.Required("Vector4");
    c.rect = f.Required("Rect");
    c.rectOffset = f.Required("RectOffset");
    c.quaternion = f.Required("Quaternion");
    c.matrix4x4 = f.Required("Matrix4x4");
    c.bounds = f.Required("Bounds");
    c.resolution = f.Required("Resolution");
    c.particle = f.Required("Particle");
    c.color = f.Required("Color");
    c.color32 = f.Required("Color32");
    c.raycastHit = f.Optional("RaycastHit");
    c.raycastHit2D = f.Optional("RaycastHit2D");
    c.animationState = f.Required("AnimationState");
    c.collider = f.Optional("Collider");
    c.camera = f.Required("Camera");
    c.renderTexture = f.Required("RenderTexture");
    c.layerMask = f.Required("LayerMask");
    c.serializeField = f.Required("SerializeField");
    // The runtime hands out this class directly, so no name look-up is involved.
    c.enumClass = mono_get_enum_class();
    c.iEnumerator = f.Core("System.Collections", "IEnumerator");
    c.systemObject = f.Core("System", "Object");
    c.intPtr = f.Core("System", "IntPtr");
    c.uInt16 = f.Core("System", "UInt16");
    c.uInt32 = f.Core("System", "UInt32");
    c.int16 = f.Core("System", "Int16");
    c.multicastDelegate = f.Core("System", "MulticastDelegate");
    c.byte = f.Core("System", "Byte");
    c.int_32 = f.Core("System", "Int32");
    c.string = f.Core("System", "String");
    // The runtime's names for float and double are Single and Double.
    c.floatSingle = f.Core("System", "Single");
    c.floatDouble = f.Core("System", "Double");
    c.waitForSeconds = f.Required("WaitForSeconds");
    c.waitForFixedUpdate = f.Required("WaitForFixedUpdate");
    c.waitForEndOfFrame = f.Required("WaitForEndOfFrame");
    c.characterInfo = f.Required("CharacterInfo");
    c.fontInvokeFontTextureRebuildCallback = f.Method("Font", "InvokeFontTextureRebuildCallback_Internal");
    c.assetBundleCreateRequest = f.Awaited("AssetBundleCreateRequest");
    c.www = f.Optional("WWW");
    c.mesh = f.Required("Mesh");
    c.coroutine = f.Required("Coroutine");
    c.collision = f.Optional("Collision");
    c.contactPoint = f.Optional("ContactPoint");
    c.controllerColliderHit = f.Optional("ControllerColliderHit");
    c.collision2D = f.Optional("Collision2D");
    c.contactPoint2D = f.Optional("ContactPoint2D");
    c.event = f.Required("Event");
    c.engineObject = f.Required("Object");
    // This and the next slot bypass the Filler, so nothing here reports a null result.
    c.hideInInspector = GetBuiltinScriptingClass("HideInInspector");
    c.serializePrivateVariables = GetBuiltinScriptingClass("SerializePrivateVariables");
    c.rpc = f.Optional("RPC");
    c.hostData = f.Optional("HostData");
    c.bitStream = f.Optional("BitStream");
    c.networkPlayer = f.Optional("NetworkPlayer");
    c.networkViewID = f.Optional("NetworkViewID");
    c.networkMessageInfo = f.Optional("NetworkMessageInfo");
    c.guiStyle = f.Required("GUIStyle");
    c.animationCurve = f.Required("AnimationCurve");
    c.keyframe = f.Required("Keyframe");
    c.boneWeight = f.Required("BoneWeight");
    c.setupCoroutineInvokeMember = f.Method("SetupCoroutine", "InvokeMember");
    c.setupCoroutineInvokeStatic = f.Method("SetupCoroutine", "InvokeStatic");
    c.checkIsEditorScript = f.Method("AttributeHelperEngine", "CheckIsEditorScript");
    c.extractStackTrace = f.Method("StackTraceUtility", "ExtractStackTrace");
    c.extractStringFromExceptionInternal = f.Method("StackTraceUtility", "ExtractStringFromExceptionInternal");
    c.postprocessStacktrace = f.Method("StackTraceUtility", "PostprocessStacktrace");
    // Left at the default, so a missing MoveNext is logged, while get_Current and Dispose below
    // pass false and stay quiet.
    c.iEnumeratorMoveNext = f.Method("System.Collections", "IEnumerator", "MoveNext");
    c.callLogCallback = f.Method("Application", "CallLogCallback");
    // A property getter is looked up under its method name, which is get_ followed by the property
    // name.
    c.iEnumeratorGetCurrent = f.Method("System.Collections", "IEnumerator", "get_Current", false);
    c.iDisposableDispose = f.Method("System", "IDisposable", "Dispose", false);
    c.getRequiredComponents = f.Method("AttributeHelperEngine", "GetRequiredComponents");
    c.beginGUI = f.Method("GUIUtility", "BeginGUI");
    c.endGUI = f.Method("GUIUtility", "EndGUI");
    c.callGUIWindowDelegate = f.Method("GUI", "CallWindowDelegate");
    c.terrain = f.Optional("Terrain");
    c.detailPrototype = f.Optional("DetailPrototype");
    c.treePrototype = f.Optional("TreePrototype");
    c.treeInstance = f.Optional("TreeInstance");
    c.splatPrototype = f.Optional("SplatPrototype");
    c.animationEvent = f.Required("AnimationEvent");
    c.assetBundleRequest = f.Awaited("AssetBundleRequest");
    c.asyncOperation = f.Required("AsyncOperation");
    c.cacheIndex = f.Awaited("CacheIndex");
    c.cachedFile = f.Optional("CachedFile");
    // The same look-up as for c.event, so both slots end up with the same handle and the registry
    // answers this one from its map.
    c.event2 = f.Required("Event");
    c.imageEffectOpaque = f.Optional("ImageEffectOpaque");
    c.imageEffectTransformsToLDR = f.Optional("ImageEffectTransformsToLDR");
    c.makeMasterEventCurrent = f.Method("Event", "Internal_MakeMasterEventCurrent");
    // The quiet form of the method look-up: a missing class or method leaves null here without an
    // error.
    c.doSendMouseEvents = f.AwaitedMethod("SendMouseEvents", "DoSendMouseEvents");
    c.setProjectFolder = f.Method("StackTraceUtility", "SetProjectFolder");
    c.gradient = f.Required("Gradient");
    c.gradientColorKey = f.Awaited("GradientColorKey");
    c.gradientAlphaKey = f.Awaited("GradientAlphaKey");
    c.proceduralPropertyDescription = f.Optional("ProceduralPropertyDescription");
    c.animatorStateInfo = f.Required("AnimatorStateInfo");
    c.animatorTransitionInfo = f.Required("AnimatorTransitionInfo");
    c.animationInfo = f.Required("AnimationInfo");
    // The class of a one-dimensional float array, made from the element class Single and rank 1.
    // The runtime derives array classes from their element, so there is no namespace and name to
    // look up.
    c.floatSingleArray = InScriptRunningState([] { return mono_array_class_get(mono_get_single_class(), 1); });
    c.skeletonBone = f.Required("SkeletonBone");
    c.humanBone = f.Required("HumanBone");
    // These five live in the nested Game Center namespace, so Required and Optional, which search
    // the engine's namespace, would not find them.
    c.gameCenterPlatform = f.GameCenter("GameCenterPlatform");
    c.gcScoreData = f.GameCenter("GcScoreData");
    c.gcAchievementData = f.GameCenter("GcAchievementData");
    c.gcAchievementDescriptionData = f.GameCenter("GcAchievementDescriptionData");
    c.gcUserProfileData = f.GameCenter("GcUserProfileData");
    c.display = f.Required("Display");
    c.displayRecreateDisplayList = f.Method("Display", "RecreateDisplayList");
    c.displayFireDisplaysUpdated = f.Method("Display", "FireDisplaysUpdated");
}
