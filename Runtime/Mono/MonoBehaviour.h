// MonoBehaviour: the engine class with class ID 114, derived from Behaviour; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/MonoTypes.h"

class MonoScript;

class MonoBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS(MonoBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Stored fields depend on the script, so each object has a type tree of its own.
    bool GetNeedsPerObjectTypeTree() const override { return true; }

    // The script component's transfer entries (MonoBehaviourSerialization.cpp): engine fields,
    // the script, then the fields of the script instance.
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override;
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override;
    using Behaviour::VirtualRedirectTransfer;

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

    PPtr<MonoScript> m_Script;
    KorvaStr m_Name;
};

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
