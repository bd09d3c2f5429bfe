// MonoBehaviour: the engine class with class ID 114, derived from Behaviour: the script
// component. It owns one instance of its script's class and turns the engine's life-cycle
// events, update lists, messages and render, GUI and audio callbacks into calls of the
// script's methods through the script class's method cache.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class MonoScript;
class MonoBehaviour;
class ObjectGUIState;
class AudioCustomFilter;
class RenderTexture;
class Coroutine;
struct MonoScriptCache;
struct MessageData;
namespace FMOD
{
class DSP;
}

typedef ListNode<MonoBehaviour> MonoBehaviourListNode;

// How many script constructors are running on the calling thread.
int GetMonoBehaviourInConstructor();
// Gives the script method cache the engine's messages, once they have their IDs.
void InstallScriptMessageTable();

class MonoBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS(MonoBehaviour, Behaviour)
public:
    // The transfer entries are its own (MonoBehaviourTransfer.cpp), not the generic ones every
    // class gets: the stored fields follow the engine fields and depend on the script.
    DECLARE_OBJECT_SERIALIZE()
    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SmartReset() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    // The message groups its script's methods ask for; 0 without an instance.
    int CalculateSupportedMessages() override;
    void WillDestroyComponent() override;
    void Deactivate(DeactivateOperation operation) override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // One OnGUI call for the current GUI event; whether the event was used (type 12) after it.
    virtual bool DoGUI(int layoutType, int extraArgument);

    // Engine messages sent to the game object arrive here through the message's method slot.
    static void HandleNotifications(void* receiver, int messageID, MessageData& data);
    static bool CanHandleNotifications(void* receiver, int messageID, MessageData& data);

    static void InitializeClass();
    static void CleanupClass();

    // Stored fields depend on the script, so each object has a type tree of its own.
    bool GetNeedsPerObjectTypeTree() const override { return true; }

    // The fields of a script instance of that class, after the component's engine fields.
    template<class TransferFunction>
    static void TransferWithInstance(TransferFunction& transfer, MonoObject* instance, MonoClass* klass);
    // The engine fields and the script reference; the script read or described.
    template<class TransferFunction>
    PPtr<MonoScript> TransferEngineData(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferEngineAndInstance(TransferFunction& transfer);

    // The script and its instance.
    // A different script rebuilds the instance (made here when none is given).
    void SetScript(const PPtr<MonoScript>& script, MonoObject* instance = nullptr);
    PPtr<MonoScript> GetScript() const { return m_Script; }
    // Drops the current instance and binds the given one, or makes a new one when it is null.
    void RebuildMonoInstance(MonoObject* instance);
    void RebuildMonoInstanceFromScriptChange(MonoObject* instance);
    // Detaches the instance and forgets the script class, before the assemblies reload.
    void ReleaseMonoInstance();
    // The script instance: this component's wrapper; null without a valid script.
    MonoObject* GetInstance() const;
    // The instance exists and still names this behaviour (a script that destroys its own
    // behaviour during a call clears that).
    bool IsInstanceAlive() const;
    MonoClass* GetClass() const;
    const MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    int GetScriptType() const;
    // The instance's methods by exact name; null without an instance.
    ScriptingMethodPtr FindMethod(const char* name) const;
    KorvaStr GetScriptClassName() const;
    KorvaStr GetScriptFullClassName() const;
    bool HasLoadedScriptClass() const { return m_ScriptCache != nullptr; }
    bool GetDidAwake() const { return m_DidAwake; }
    bool GetDidStart() const { return m_DidStart; }
    bool IsBeingDestroyed() const { return m_IsDestroying; }

    // Calls by reference and by name.
    // Calls the method with an optional argument, matched to its one parameter, else handed to
    // the engine assembly's call by reflection. The call's result; the exception it raised goes
    // to exception, not to the log.
    ScriptingObjectPtr InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception);
    // The same with the exception logged, and a returned enumerator started as a coroutine: the
    // coroutine while it still runs, or null.
    Coroutine* InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    Coroutine* HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr returnValue);
    // The parameterless method of that name, called whether or not the behaviour is enabled.
    bool CallMethodInactive(const char* methodName);

    static void ResetAndApplyDefaultReferencesOnNewMonoBehaviour(MonoBehaviour& behaviour);
    // Scriptable objects: OnDisable before unloading; whether the instance is still alive.
    bool WillUnloadScriptableObject();

    // GUI, render and audio-filter callbacks (MonoBehaviourCallbacks.cpp).
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    ObjectGUIState& GetObjectGUIState();
    void InvokeOnRenderObject();
    // The image-filter callback a camera calls with its source and destination.
    static void RenderImageFilter(Object* component, RenderTexture* source, RenderTexture* destination);
    FMOD::DSP* GetDSP() const;
    FMOD::DSP* GetOrCreateDSP();
    void SetByPassOnDSP(bool bypass);
    bool HaveAudioCallback() const;
    // The script's "OnAudioFilterRead", or null.
    ScriptingMethodPtr GetAudioCallback() const;
    // The script filter made for the component, or null.
    AudioCustomFilter* GetAudioCustomFilter() const { return m_AudioCustomFilter; }
    MonoBehaviourListNode& GetGUINode() { return m_GUINode; }
    MonoBehaviourListNode& GetRenderObjectNode() { return m_RenderObjectNode; }

    // ---- Coroutines and invokes (MonoBehaviourCoroutines.cpp) ----------------------------
    // Runs the enumerator's first step; the coroutine when it is still running, else null.
    Coroutine* CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method);
    // Starts the method of that name: a coroutine when it returns an enumerator, else a call.
    Coroutine* StartCoroutine(const char* name, ScriptingObjectPtr argument);
    // The same, as a new script Coroutine object; null when nothing runs on.
    ScriptingObjectPtr StartCoroutineManaged(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineManaged2(ScriptingObjectPtr enumerator);
    void StopCoroutine(const char* name);
    void StopAllCoroutines();
    const CoroutineList& GetActiveCoroutines() const { return m_ActiveCoroutines; }
    // ---- end of coroutines and invokes -----------------------------------------------------

private:
    // Whether the instance still names a live behaviour. It reads only the script object, so it
    // is safe after a script destroyed the behaviour during the call that just returned.
    static bool IsBound(MonoObject* instance);
    ScriptingMethodPtr GetMethod(int slot) const;
    void CallMethodChecked(int slot);
    void CallAwake();
    void CallUpdateMethod(int slot);
    // Main and Start once, before the first update, GUI or render call.
    void CallStartIfNeeded();
    static void DelayedStartCall(Object* object, void* userData);
    void AddBehaviourCallbacksToManagers();
    void RemoveBehaviourCallbacksFromManagers();
    void AddExternalDependencyCallbacksToManagers();
    void RemoveImageFilterFromCamera();
    void DetachInstance();
    bool IsGameObjectActive() const;

    PPtr<MonoScript> m_Script;
    KorvaStr m_Name;
    // Retained while held; the method table is its slots.
    const MonoScriptCache* m_ScriptCache;
    const ScriptingMethodPtr* m_Methods;
    int m_MethodCount;

    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    MonoBehaviourListNode m_GUINode;
    MonoBehaviourListNode m_RenderObjectNode;

    ObjectGUIState* m_GUIState;
    AudioCustomFilter* m_AudioCustomFilter;
    bool m_DidAwake;
    bool m_DidStart;
    bool m_UseGUILayout;
    bool m_IsDestroying;

    // The coroutines' own state (MonoBehaviourCoroutines.cpp).
    ScriptingObjectPtr WrapCoroutine(Coroutine* coroutine);
    CoroutineList m_ActiveCoroutines;
};

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
