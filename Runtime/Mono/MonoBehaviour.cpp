// MonoBehaviour's life cycle: making and dropping the script instance, Awake, OnEnable and the
// update lists, Start, the Update calls, OnDisable, OnDestroy, and registration.
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Ties a native component to its script object and sends that object its messages.
// RebuildMonoInstance makes or adopts the object and fills m_ScriptCache and the slot table
// m_Methods, from which GetMethod serves the messages; DetachInstance undoes this. AddToManager
// queues Start, joins the update lists, then runs Awake and OnEnable, and RemoveFromManager takes
// the component out again. A script call may destroy the component, which is why the object is
// kept in a local and tested with IsBound before members are used again.
thread_local int s_MonoBehaviourInConstructor = 0;

// The delayed Start runs in whichever of the start-of-frame, after-fixed-step and after-Update
// passes comes first.
const int kDelayedStartMode = DelayedCallManager::kCallAtFrameStart | DelayedCallManager::kCallAfterFixedStep
    | DelayedCallManager::kCallAfterFrameUpdate;
const float kDelayedStartTime = -10.0f;

bool IsScriptableObjectType(int type)
{
    return type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived;
}

// Gives 0 for an ID that is no MonoBehaviour and for one whose script cannot be found, the same
// default that AddBehaviourCallbacksToManagers uses.
int GetBehaviourScriptExecutionOrder(int instanceID)
{
    MonoBehaviour* behaviour = dynamic_instanceID_cast<MonoBehaviour*>(instanceID);
    MonoScript* script = behaviour != nullptr ? dynamic_instanceID_cast<MonoScript*>(behaviour->GetScript().GetInstanceID()) : nullptr;
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

// Installed when the program starts, so that wake-up queues order behaviours in every program
// that links scripts, whether or not its classes were initialised.
struct ScriptExecutionOrderInstaller
{
    ScriptExecutionOrderInstaller() { SetScriptExecutionOrderFunction(&GetBehaviourScriptExecutionOrder); }
} s_ScriptExecutionOrderInstaller;
}

// Static and given the script object, so that it can be asked when the component itself may
// already be freed. The caller has to fetch the object before the script call, not after it.
bool MonoBehaviour::IsBound(MonoObject* instance)
{
    return instance != nullptr && Scripting::GetCachedPtrFromScriptingWrapper(instance) != nullptr;
}

int GetMonoBehaviourInConstructor()
{
    return s_MonoBehaviourInConstructor;
}

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Name(KorvaStr::allocator_type(label))
    , m_ScriptCache(nullptr)
    , m_Methods(nullptr)
    , m_MethodCount(0)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
    , m_LateUpdateNode(this)
    , m_GUINode(this)
    , m_RenderObjectNode(this)
    , m_GUIState(nullptr)
    , m_AudioCustomFilter(nullptr)
    , m_DidAwake(false)
    , m_DidStart(false)
    , m_UseGUILayout(true)
    , m_IsDestroying(false)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // The audio filter goes first: it waits for a callback the mixer may be running into this
    // component, and once it is gone no callback reaches the component again.
    KORVA_DELETE(m_AudioCustomFilter, kMemAudio);
    LockObjectCreation();
    DetachInstance();
    StopAllCoroutines();
    UnlockObjectCreation();

    KORVA_DELETE(m_GUIState, kMemBaseObject);
    // The list nodes are members of this component, so a node still linked would leave a manager
    // pointing into freed memory.
    RemoveBehaviourCallbacksFromManagers();
}

// ---- the script instance -------------------------------------------------------------------

void MonoBehaviour::DetachInstance()
{
    // The object's instance ID is cleared before the component drops its pointer, since that
    // pointer is the way to the object. A second call finds everything null and changes nothing.
    if (MonoObject* instance = GetInstance())
    {
        Scripting::SetInstanceIDOnScriptingWrapper(instance, 0);
        Scripting::SetCachedScriptingObject(this, nullptr);
    }
    // The table points into the cache's own method list, so it is dropped before the reference
    // that keeps the cache alive.
    m_Methods = nullptr;
    m_MethodCount = 0;
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    m_ScriptCache = nullptr;
}

MonoObject* MonoBehaviour::GetInstance() const
{
    return Scripting::GetCachedScriptingObject(this);
}

bool MonoBehaviour::IsInstanceAlive() const
{
    return IsBound(GetInstance());
}

MonoClass* MonoBehaviour::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? (int)m_ScriptCache->scriptType : (int)kScriptTypeNotInitialized;
}

ScriptingMethodPtr MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr)
        return nullptr;
    // The leading colons pick the free function; without them the member of the same name would
    // hide it.
    return ::FindMethod(*m_ScriptCache, name);
}

ScriptingMethodPtr MonoBehaviour::GetMethod(int slot) const
{
    // Null means that there is no table yet, that the slot is out of range or that the script
    // lacks the message. Callers treat all three as nothing to call.
    return m_Methods != nullptr && slot >= 0 && slot < m_MethodCount ? m_Methods[slot] : nullptr;
}

KorvaStr MonoBehaviour::GetScriptClassName() const
{
    MonoScript* script = dynamic_instanceID_cast<MonoScript*>(m_Script.GetInstanceID());
    return script != nullptr ? script->GetScriptClassName() : KorvaStr();
}

KorvaStr MonoBehaviour::GetScriptFullClassName() const
{
    MonoScript* script = dynamic_instanceID_cast<MonoScript*>(m_Script.GetInstanceID());
    return script != nullptr ? script->GetScriptFullClassName() : KorvaStr();
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, MonoObject* instance)
{
    // Setting the same script again rebuilds nothing and ignores the instance passed in. It warns
    // only in play mode, and only when the script reference is empty.
    if (script != m_Script)
    {
        m_Script = script;
        RebuildMonoInstanceFromScriptChange(instance);
    }
    else if (IsWorldPlaying() && script.GetInstanceID() == 0)
    {
        WarningStringObject("The referenced script on this Behaviour is missing!", this);
    }
}

void MonoBehaviour::RebuildMonoInstanceFromScriptChange(MonoObject* instance)
{
    // Removal comes before the rebuild so that OnDisable still reaches the old script object.
    // Adding comes after it so that the lists and Start are chosen from the new script's methods.
    const bool added = IsAddedToManager();
    if (added)
        RemoveFromManager();
    RebuildMonoInstance(instance);
    if (added)
        AddToManager();
}

void MonoBehaviour::ReleaseMonoInstance()
{
    LockObjectCreation();
    DetachInstance();
    UnlockObjectCreation();
}

void MonoBehaviour::RebuildMonoInstance(MonoObject* instance)
{
    // The lock covers the detaching alone. It is given back before the constructor below runs,
    // which is script code and may create objects itself.
    LockObjectCreation();
    DetachInstance();
    UnlockObjectCreation();

    Object* scriptObject = InstanceIDToObjectThreadSafe(m_Script.GetInstanceID());
    // An ID that finds no object, or an object of another class, is treated like no script at all.
    MonoScript* script = scriptObject != nullptr && IsDerivedFrom(scriptObject->GetClassID(), kMonoScriptClassID) ? static_cast<MonoScript*>(scriptObject) : nullptr;
    const MonoScriptCache* cache = script != nullptr ? script->GetScriptCache() : nullptr;
    int type = kScriptTypeScriptMissing;
    // No script counts as missing, a script without a cache as not initialized; otherwise the
    // cache tells the type.
    if (script != nullptr)
        type = cache != nullptr ? (int)cache->scriptType : (int)kScriptTypeNotInitialized;

    // From here the component stays without object, cache and table, so its messages do nothing
    // until a later rebuild succeeds.
    if (!IsValidScriptType(type))
    {
        if (IsWorldPlaying())
        {
            std::string name;
            if (script != nullptr)
                name = script->GetName();
            else if (cache != nullptr && cache->className != nullptr)
                name = cache->className;
            const KorvaStr text = FormatScriptTypeError(type, name.c_str());
            WarningStringObject(std::string(text.c_str()), this);
        }
        return;
    }

    // This reference is released by DetachInstance. It is taken only for a valid script, and
    // before m_Methods comes to point into the cache.
    cache->Retain();
    m_ScriptCache = cache;
    if (instance != nullptr)
    {
        // An object handed in is only connected; its constructor is not run here.
        Scripting::ConnectScriptingWrapperToObject(instance, this);
    }
    else
    {
        const MonoDomainAllocationRootScope domainRoot;
        MonoObject* created = InScriptRunningState([&] { return mono_object_new(mono_domain_get(), cache->klass); });
        if (created == nullptr)
        {
            if (IsWorldPlaying())
                WarningStringObject(Format("The script behaviour '%s' could not be instantiated!", GetScriptClassName().c_str()), this);
            return;
        }
        // Connected before the constructor runs, so that constructor code using the object already
        // reaches this component.
        Scripting::ConnectScriptingWrapperToObject(created, this);
        // Saved and put back instead of reset to 0, because a constructor may cause another
        // behaviour to be built on the same thread: the count then goes 0, 1, 2, 1, 0. The
        // constructor's exception is caught in the local, so the restoring line is reached after a
        // throw too.
        const int outer = s_MonoBehaviourInConstructor;
        s_MonoBehaviourInConstructor = outer + 1;
        MonoException* exception = nullptr;
        mono_runtime_object_init_exception(created, &exception);
        s_MonoBehaviourInConstructor = outer;
        // A constructor that throws is only logged. The object is kept and still gets its method
        // table.
        if (exception != nullptr)
            Scripting::LogException(exception, GetInstanceID());
    }
    // Filled last, so GetMethod finds no message to send while the constructor is still running.
    m_Methods = cache->methods.data();
    m_MethodCount = (int)cache->methods.size();
}

// ---- calls ---------------------------------------------------------------------------------

bool MonoBehaviour::IsGameObjectActive() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// Reads all it needs from the component before the call and touches nothing afterwards, so the
// message may destroy the component. The caller learns of that only by asking IsBound.
void MonoBehaviour::CallMethodChecked(int slot)
{
    ScriptingMethodPtr method = GetMethod(slot);
    if (method == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = GetInstance();
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.InvokeChecked();
}

void MonoBehaviour::CallAwake()
{
    // Set before the call, so that an Awake which leads back here through activation does not run
    // twice. It is also set when the script has no Awake, because OnDisable and OnDestroy are sent
    // only to a behaviour that has been through this point.
    m_DidAwake = true;
    ScriptingMethodPtr method = GetMethod(kAwake);
    if (method == nullptr)
        return;
    MonoObject* instance = GetInstance();
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.InvokeChecked();
    // A script that throws in Awake is switched off; one that destroyed its behaviour is gone.
    if (invocation.exception != nullptr && IsBound(instance))
        SetEnabled(false);
}

void MonoBehaviour::CallStartIfNeeded()
{
    if (m_DidStart)
        return;
    // Without a script object the flag below stays false, so that Start can still run once there
    // is one.
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    // Set before the calls: the delayed call and the first update both come here, and whichever is
    // second must find the work done, even when it comes from within Start itself.
    m_DidStart = true;
    if (ScriptingMethodPtr main = GetMethod(kCoroutineMain))
    {
        InvokeMethodOrCoroutineChecked(main, nullptr);
        // The first method may have destroyed the component, and then GetMethod must not be called
        // on it.
        if (!IsBound(instance))
            return;
    }
    if (ScriptingMethodPtr start = GetMethod(kCoroutineStart))
        InvokeMethodOrCoroutineChecked(start, nullptr);
}

void MonoBehaviour::DelayedStartCall(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallStartIfNeeded();
}

void MonoBehaviour::CallUpdateMethod(int slot)
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    // Makes sure that Start precedes the first update of any kind, even when the delayed call has
    // not run yet.
    CallStartIfNeeded();
    if (!IsBound(instance))
        return;
    ScriptingMethodPtr method = GetMethod(slot);
    // Asked after Start, which may have deactivated the game object; the update is then left out
    // in the same frame.
    if (method == nullptr || !IsGameObjectActive())
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.Invoke();
}

void MonoBehaviour::Update() { CallUpdateMethod(kUpdate); }
void MonoBehaviour::FixedUpdate() { CallUpdateMethod(kFixedUpdate); }
void MonoBehaviour::LateUpdate() { CallUpdateMethod(kLateUpdate); }

// ---- loading, enabling, disabling ------------------------------------------------------------

void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The set of messages the game object supports depends on its components' scripts, so it has
    // to be worked out again.
    if (Korva::GameObject* owner = GetGameObjectPtr())
        owner->SetSupportedMessagesDirty();

    MonoObject* instance = GetInstance();
    // Enabled on an active game object: Behaviour adds it, and adding runs Awake and OnEnable.
    if (instance != nullptr && !(GetEnabled() && IsGameObjectActive()))
    {
        const bool scriptable = IsScriptableObjectType(GetScriptType());
        // A disabled behaviour on an active game object gets Awake here, and OnEnable only when it
        // is added later. A scriptable object gets both here. A behaviour on an inactive game
        // object gets neither for now.
        if (!m_DidAwake && (IsGameObjectActive() || scriptable))
        {
            CallAwake();
            // A destroyed component must not go on to the base class call at the end.
            if (!IsBound(instance))
                return;
            if (scriptable)
            {
                CallMethodChecked(kOnEnable);
                if (!IsBound(instance))
                    return;
            }
        }
    }
    Super::AwakeFromLoad(mode);
}

void MonoBehaviour::AddToManager()
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    if (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr)
    {
        // The manager may be absent. Start then comes with the script's first update call, through
        // CallStartIfNeeded.
        if (DelayedCallManager* calls = static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager)))
            calls->CallDelayed(&DelayedStartCall, PPtr<Object>(this), kDelayedStartTime, nullptr, 0.0f, nullptr, kDelayedStartMode);
    }
    // Joined before any script code runs. If Awake or OnEnable destroys the component, the
    // destructor unlinks the nodes, so the early returns below have nothing to undo.
    AddBehaviourCallbacksToManagers();

    // Skipped when the behaviour is enabled again later: Awake runs once, OnEnable at each adding.
    if (!m_DidAwake)
    {
        CallAwake();
        if (!IsBound(instance) || !GetEnabled())
            return;
    }
    if (ScriptingMethodPtr onEnable = GetMethod(kOnEnable))
    {
        // Awake may have deactivated the game object, and OnEnable is then not sent.
        if (IsGameObjectActive())
        {
            ScriptingInvocationNoArgs invocation(onEnable);
            invocation.object = instance;
            invocation.objectInstanceIDContextForException = GetInstanceID();
            invocation.Invoke();
        }
        if (!IsBound(instance) || !GetEnabled())
            return;
    }
    // Reached only by a behaviour that is still alive and enabled after its own messages.
    AddExternalDependencyCallbacksToManagers();
}

void MonoBehaviour::RemoveFromManager()
{
    // The lists are left first, so that no update can reach the script once OnDisable has begun.
    RemoveBehaviourCallbacksFromManagers();
    MonoObject* instance = GetInstance();
    if (instance != nullptr && GetMethod(kRenderImageFilter) != nullptr)
        RemoveImageFilterFromCamera();
    // Sent only after Awake, so a script that never woke up is not told that it was disabled. The
    // test is repeated at each step below because the message before it may have destroyed the
    // component.
    if (IsBound(instance) && m_DidAwake)
        CallMethodChecked(kOnDisable);
    if (IsBound(instance) && m_DidAwake)
        CallMethodChecked(kOnDisableINTERNAL);
    // Once Start has run its queued call would do nothing: nothing to cancel.
    if (IsBound(instance) && !m_DidStart && (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr))
    {
        // Start must not reach a behaviour that was switched off before its first frame. Adding it
        // again queues a new call, so an old one left in the queue would be a second entry.
        if (DelayedCallManager* calls = static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager)))
            calls->CancelCallDelayed(PPtr<Object>(this), &DelayedStartCall, nullptr, nullptr);
    }
    if (IsBound(instance) && GetIAudio() != nullptr)
        SetByPassOnDSP(true);
}

void MonoBehaviour::AddBehaviourCallbacksToManagers()
{
    MonoScript* script = dynamic_instanceID_cast<MonoScript*>(m_Script.GetInstanceID());
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    // A behaviour joins only the lists for which its script has a method, so the others cost no
    // call per frame.
    if (GetMethod(kUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kRenderObject) != nullptr)
    {
        // The node may still be linked from an earlier adding, and it can be in one list only.
        m_RenderObjectNode.RemoveFromList();
        GetRenderManager().AddOnRenderObject(m_RenderObjectNode);
    }
    if (GetMethod(kGUI) != nullptr)
    {
        if (GUIManager* guiManager = GetGUIManagerPtr())
            guiManager->AddGUIScript(m_GUINode);
    }
}

// Called for all nodes whether they joined a list or not, and again by the destructor after
// RemoveFromManager, so unlinking a node that is in no list has to do nothing.
void MonoBehaviour::RemoveBehaviourCallbacksFromManagers()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

// ---- destruction -----------------------------------------------------------------------------

void MonoBehaviour::Deactivate(DeactivateOperation operation)
{
    // Stopping belongs to deactivating the game object and not to disabling the behaviour, whose
    // coroutines run on. The state-keeping operation leaves them alone too.
    if (operation != kDeactivateKeepingState)
        StopAllCoroutines();
    Super::Deactivate(operation);
}

void MonoBehaviour::WillDestroyComponent()
{
    // Stops a script that destroys its own object from OnDisable or OnDestroy from coming through
    // here again and getting the messages twice.
    if (m_IsDestroying)
    {
        ErrorStringObject("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour", this);
        return;
    }
    m_IsDestroying = true;
    Super::WillDestroyComponent();
    MonoObject* instance = GetInstance();
    // A behaviour that never had Awake gets no OnDestroy either.
    if (instance == nullptr || !m_DidAwake)
        return;
    // Scriptable objects get OnDisable here, right before OnDestroy; for a component on a game
    // object RemoveFromManager is what sends it.
    if (IsScriptableObjectType(GetScriptType()))
    {
        CallMethodChecked(kOnDisable);
        if (IsBound(instance))
            CallMethodChecked(kOnDisableINTERNAL);
    }
    if (IsBound(instance))
        CallMethodChecked(kOnDestroy);
}

bool MonoBehaviour::WillUnloadScriptableObject()
{
    MonoObject* instance = GetInstance();
    // With no script or no script object there is nobody to tell, and the answer is true at once.
    if (m_Script.GetInstanceID() == 0 || instance == nullptr)
        return true;
    if (IsScriptableObjectType(GetScriptType()))
    {
        CallMethodChecked(kOnDisable);
        if (IsBound(instance))
            CallMethodChecked(kOnDisableINTERNAL);
    }
    // False means that the object was destroyed by its own OnDisable, so the caller must not use
    // it any more.
    return IsBound(instance);
}

// ---- names and resets ------------------------------------------------------------------------

const char* MonoBehaviour::GetName() const
{
    // A component goes by its game object's name, and m_Name serves only an object without one.
    // The returned text belongs to the game object or to m_Name, so a caller that keeps it across
    // a renaming has to copy it.
    if (Korva::GameObject* owner = GetGameObjectPtr())
        return owner->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (Korva::GameObject* owner = GetGameObjectPtr())
        owner->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

void MonoBehaviour::SmartReset()
{
    Super::SmartReset();
    // Reset is sent only outside play mode, and it is looked up by name instead of through a slot.
    if (GetInstance() != nullptr && !IsWorldPlaying())
        CallMethodInactive("Reset");
}

void MonoBehaviour::ResetAndApplyDefaultReferencesOnNewMonoBehaviour(MonoBehaviour& behaviour)
{
    // The native defaults come first, then the script's own Reset, and waking up last, so that an
    // Awake run here sees the finished values.
    behaviour.Reset();
    behaviour.SmartReset();
    behaviour.AwakeFromLoad(kAwakeCreatedOrInstantiated);
}

// ---- class -----------------------------------------------------------------------------------

void MonoBehaviour::InitializeClass()
{
    Korva::GameObject::RegisterAllMessagesHandler(kMonoBehaviourClassID, &MonoBehaviour::HandleNotifications, &MonoBehaviour::CanHandleNotifications);
    RegisterAllowNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    InitializeMonoBehaviourAnimationBindingInterface();
    InstallScriptMessageTable();
}

// Takes back the animation binding interface, the only one of the four steps of InitializeClass
// that is undone here.
void MonoBehaviour::CleanupClass()
{
    CleanupMonoBehaviourAnimationBindingInterface();
}

IMPLEMENT_CLASS(MonoBehaviour)

IMPLEMENT_REGISTER_CLASS(MonoBehaviour, &MonoBehaviour::InitializeClass, nullptr, &MonoBehaviour::CleanupClass)
