// MasterServerInterface's registration and factory.
#include "Runtime/Network/MasterServerInterface.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

MasterServerInterface::MasterServerInterface(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(MasterServerInterface)
IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)

IMPLEMENT_REGISTER_CLASS(MasterServerInterface, nullptr, nullptr, nullptr)
