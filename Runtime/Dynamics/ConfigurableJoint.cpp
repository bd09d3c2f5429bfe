// ConfigurableJoint's registration and factory.
#include "Runtime/Dynamics/ConfigurableJoint.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

ConfigurableJoint::ConfigurableJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void ConfigurableJoint::InitializeClass()
{
}

void ConfigurableJoint::CleanupClass()
{
}

IMPLEMENT_CLASS(ConfigurableJoint)
IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)

IMPLEMENT_REGISTER_CLASS(ConfigurableJoint, &ConfigurableJoint::InitializeClass, nullptr, &ConfigurableJoint::CleanupClass)
