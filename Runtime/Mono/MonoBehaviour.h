// MonoBehaviour: the engine class with class ID 114, derived from Behaviour: the script
// component. It receives every script-visible message through one catch-all handler and passes
// each to its script's method of that name.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoTypes.h"

class MonoScript;

struct MessageData;

class MonoBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS(MonoBehaviour, Behaviour)
public:
    // The transfer entries are its own (MonoBehaviourTransfer.cpp), not the generic ones every
    // class gets: the stored fields follow the engine fields and depend on the script.
    DECLARE_OBJECT_SERIALIZE()
    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The message groups its script's methods ask for; 0 without a loaded script class.
    int CalculateSupportedMessages() override;

    // The catch-all handler and its test: a message reaches the script only when the script
    // class is loaded and has a method for the message.
    static void HandleNotifications(void* receiver, int messageID, MessageData& data);
    static bool CanHandleNotifications(void* receiver, int messageID, MessageData& data);

    bool HasLoadedScriptClass() const { return m_ScriptCache != nullptr; }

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

    // A different script rebuilds the instance (made here when none is given).
    void SetScript(const PPtr<MonoScript>& script, MonoObject* instance = nullptr);
    PPtr<MonoScript> GetScript() const { return m_Script; }
    // The script instance: this component's wrapper; null without a valid script.
    MonoObject* GetInstance() const;
    MonoClass* GetClass() const;

private:
    void RebuildMonoInstance(MonoObject* instance);

    // The loaded script class with its methods by message ID, set by the script runtime.
    const void* m_ScriptCache = nullptr;

    PPtr<MonoScript> m_Script;
    KorvaStr m_Name;

    // ---- Coroutines and calls by name (MonoBehaviourCoroutines.cpp) ----
public:
    // The script method of exactly that name; null without an instance.
    ScriptingMethodPtr FindMethod(const char* name) const;
    // Calls the parameterless method of that name whether or not the behaviour is enabled;
    // false when there is none.
    bool CallMethodInactive(const char* name);
    // Calls a method with an optional argument, matched or converted to its one parameter, else
    // passed on to the script side's call by reflection. The result is the method's; the
    // two-argument form logs an exception and starts an enumerator result as a coroutine.
    ScriptingObjectPtr InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception);
    Coroutine* InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    Coroutine* HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr result);

    // Runs the first step; the coroutine while it still runs after it, else null.
    Coroutine* CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method);
    Coroutine* StartCoroutine(const char* name, ScriptingObjectPtr argument);
    // The same, as a new script Coroutine object; null when nothing runs on.
    ScriptingObjectPtr StartCoroutineManaged(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineManaged2(ScriptingObjectPtr enumerator);
    void StopCoroutine(const char* name);
    void StopAllCoroutines();
    const CoroutineList& GetActiveCoroutines() const { return m_ActiveCoroutines; }

private:
    ScriptingObjectPtr WrapCoroutine(Coroutine* coroutine);
    CoroutineList m_ActiveCoroutines;
    // ---- end of coroutines and calls by name ----
};

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
