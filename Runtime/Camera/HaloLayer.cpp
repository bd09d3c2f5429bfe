// HaloLayer's registration and factory.
#include "Runtime/Camera/HaloLayer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

// Hands construction straight to Behaviour and registers the class with the engine; the object
// adds no state of its own.
HaloLayer::HaloLayer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(HaloLayer)
IMPLEMENT_OBJECT_SERIALIZE(HaloLayer)

IMPLEMENT_REGISTER_CLASS(HaloLayer, nullptr, nullptr, nullptr)
