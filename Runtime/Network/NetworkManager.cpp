// NetworkManager's registration and factory.
#include "Runtime/Network/NetworkManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

NetworkManager::NetworkManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void NetworkManager::InitializeClass()
{
}

void NetworkManager::CleanupClass()
{
}

IMPLEMENT_CLASS(NetworkManager)
IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

IMPLEMENT_REGISTER_CLASS(NetworkManager, &NetworkManager::InitializeClass, nullptr, &NetworkManager::CleanupClass)
