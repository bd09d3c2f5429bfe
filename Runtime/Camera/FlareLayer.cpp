// FlareLayer's registration and factory.
#include "Runtime/Camera/FlareLayer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

FlareLayer::FlareLayer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(FlareLayer)
IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)

IMPLEMENT_REGISTER_CLASS(FlareLayer, nullptr, nullptr, nullptr)
