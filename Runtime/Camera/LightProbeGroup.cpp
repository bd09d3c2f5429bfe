// LightProbeGroup's registration and factory.
#include "Runtime/Camera/LightProbeGroup.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

LightProbeGroup::LightProbeGroup(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

// The class keeps no static state, so its registration passes null where LightProbes passes its
// InitializeClass and CleanupClass callbacks.
IMPLEMENT_CLASS(LightProbeGroup)
IMPLEMENT_OBJECT_SERIALIZE(LightProbeGroup)

IMPLEMENT_REGISTER_CLASS(LightProbeGroup, nullptr, nullptr, nullptr)
