// LightProbes's registration and factory.
#include "Runtime/Camera/LightProbes.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

LightProbes::LightProbes(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void LightProbes::InitializeClass()
{
}

void LightProbes::CleanupClass()
{
}

IMPLEMENT_CLASS(LightProbes)
IMPLEMENT_OBJECT_SERIALIZE(LightProbes)

IMPLEMENT_REGISTER_CLASS(LightProbes, &LightProbes::InitializeClass, nullptr, &LightProbes::CleanupClass)
