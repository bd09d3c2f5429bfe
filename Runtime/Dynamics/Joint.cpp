// Joint's registration and factory.
#include "Runtime/Dynamics/Joint.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Joint::Joint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Joint(nullptr)
{
}

IMPLEMENT_ABSTRACT_CLASS(Joint)
IMPLEMENT_OBJECT_SERIALIZE(Joint)

IMPLEMENT_REGISTER_CLASS(Joint, nullptr, nullptr, nullptr)
