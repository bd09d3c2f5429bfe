// The script component's transfer entries: Behaviour's fields, "m_Script" and "m_Name", the
// script assignment, then the fields of the script instance; and the script instance that the
// assignment makes.
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

MonoObject* MonoBehaviour::GetInstance() const
{
    return Scripting::GetCachedScriptingObject(this);
}

MonoClass* MonoBehaviour::GetClass() const
{
    MonoScript* script = dynamic_instanceID_cast<MonoScript*>(m_Script.GetInstanceID());
    return script != nullptr ? script->GetClass() : nullptr;
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, MonoObject* instance)
{
    if (script != m_Script)
    {
        m_Script = script;
        const bool added = IsAddedToManager();
        if (added)
            RemoveFromManager();
        RebuildMonoInstance(instance);
        if (added)
            AddToManager();
    }
    // The player's world is always playing.
    else if (script.GetInstanceID() == 0)
        WarningStringObject("The referenced script on this Behaviour is missing!", this);
}

void MonoBehaviour::RebuildMonoInstance(MonoObject* instance)
{
    Scripting::SetCachedScriptingObject(this, nullptr);
    MonoClass* klass = GetClass();
    if (klass == nullptr)
        return;
    if (instance != nullptr)
    {
        Scripting::ConnectScriptingWrapperToObject(instance, this);
        return;
    }
    MonoObject* created = mono_object_new(mono_domain_get(), klass);
    if (created == nullptr)
    {
        WarningStringObject(std::string("The script behaviour '") + mono_class_get_name(klass) + "' could not be instantiated!", this);
        return;
    }
    Scripting::ConnectScriptingWrapperToObject(created, this);
    mono_runtime_object_init_log_exception(created);
}

template<class TransferFunction>
PPtr<MonoScript> MonoBehaviour::TransferEngineData(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    PPtr<MonoScript> script = m_Script;
    transfer.TransferWithTypeString(script, "m_Script", "PPtr<MonoScript>");
    transfer.Transfer(m_Name, "m_Name", kMetaHiddenField);
    transfer.Align();
    return script;
}

template<class TransferFunction>
void MonoBehaviour::TransferEngineAndInstance(TransferFunction& transfer)
{
    const PPtr<MonoScript> script = TransferEngineData(transfer);
    // The readers, and the remapper when it writes references back.
    if (transfer.IsReadingPPtr())
        SetScript(script);
    if (MonoObject* instance = GetInstance())
        TransferWithInstance(transfer, instance, GetClass());
}

// Reading charges what it allocates to this component.
void MonoBehaviour::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer)
{
    const bool pushed = push_allocation_root(this, false);
    TransferEngineAndInstance(transfer);
    if (pushed)
        pop_allocation_root();
}

void MonoBehaviour::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer)
{
    const bool pushed = push_allocation_root(this, false);
    TransferEngineAndInstance(transfer);
    if (pushed)
        pop_allocation_root();
}

void MonoBehaviour::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer)
{
    TransferEngineAndInstance(transfer);
}

// Described with no script assignment; without an instance the tree ends after "m_Name".
void MonoBehaviour::VirtualRedirectTransfer(ProxyTransfer& transfer)
{
    transfer.BeginTransfer("Base", "MonoBehaviour", nullptr, kNoTransferFlags);
    TransferEngineData(transfer);
    if (MonoObject* instance = GetInstance())
        TransferWithInstance(transfer, instance, GetClass());
    transfer.EndTransfer();
}

// Script data has no byte-swapped form to write.
void MonoBehaviour::VirtualRedirectTransfer(StreamedBinaryWrite<true>&)
{
}

void MonoBehaviour::VirtualRedirectTransfer(RemapPPtrTransfer& transfer)
{
    TransferEngineAndInstance(transfer);
}

// Fields are found by name; the root takes the script class's name so that field renames
// registered for that class apply to its fields.
void MonoBehaviour::VirtualRedirectTransfer(SafeBinaryRead& transfer)
{
    const bool pushed = push_allocation_root(this, false);
    transfer.BeginTransfer("Base", "MonoBehaviour");
    SetScript(TransferEngineData(transfer));
    if (MonoObject* instance = GetInstance())
    {
        MonoClass* klass = GetClass();
        transfer.OverrideRootTypeName(mono_class_get_name(klass));
        TransferWithInstance(transfer, instance, klass);
    }
    transfer.EndTransfer();
    if (pushed)
        pop_allocation_root();
}
