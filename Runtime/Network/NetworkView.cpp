// NetworkView's registration and factory.
#include "Runtime/Network/NetworkView.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

NetworkView::NetworkView(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void NetworkView::InitializeClass()
{
}

void NetworkView::CleanupClass()
{
}

IMPLEMENT_CLASS(NetworkView)
IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

IMPLEMENT_REGISTER_CLASS(NetworkView, &NetworkView::InitializeClass, nullptr, &NetworkView::CleanupClass)
