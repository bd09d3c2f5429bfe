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
