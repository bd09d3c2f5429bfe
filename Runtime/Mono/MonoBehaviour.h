// MonoBehaviour: the engine class with class ID 114, derived from Behaviour: the script
// component. It receives every script-visible message through one catch-all handler and passes
// each to its script's method of that name.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

struct MessageData;

class MonoBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS(MonoBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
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

private:
    // The loaded script class with its methods by message ID, set by the script runtime.
    const void* m_ScriptCache = nullptr;
};

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
