// InteractiveCloth's registration and factory.
#include "Runtime/Dynamics/InteractiveCloth.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

InteractiveCloth::InteractiveCloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(InteractiveCloth)
IMPLEMENT_OBJECT_SERIALIZE(InteractiveCloth)

IMPLEMENT_REGISTER_CLASS(InteractiveCloth, nullptr, nullptr, nullptr)
