// MonoBehaviour's registration, factory and message entry points.
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Korva::GameObject* owner = GetGameObject();
    if (owner != nullptr)
        owner->SetSupportedMessagesDirty();
}

int MonoBehaviour::CalculateSupportedMessages()
{
    return 0;
}

void MonoBehaviour::HandleNotifications(void* receiver, int, MessageData&)
{
    const MonoBehaviour& behaviour = Korva::MessageReceiver<MonoBehaviour>(receiver);
    if (!behaviour.HasLoadedScriptClass())
        return;
}

bool MonoBehaviour::CanHandleNotifications(void* receiver, int, MessageData&)
{
    return Korva::MessageReceiver<MonoBehaviour>(receiver).HasLoadedScriptClass();
}

void MonoBehaviour::InitializeClass()
{
    Korva::GameObject::RegisterAllMessagesHandler(kMonoBehaviourClassID, &MonoBehaviour::HandleNotifications, &MonoBehaviour::CanHandleNotifications);
}

void MonoBehaviour::CleanupClass()
{
}

IMPLEMENT_CLASS(MonoBehaviour)


IMPLEMENT_REGISTER_CLASS(MonoBehaviour, &MonoBehaviour::InitializeClass, nullptr, &MonoBehaviour::CleanupClass)
