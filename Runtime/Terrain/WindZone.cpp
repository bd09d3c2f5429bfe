// WindZone's registration and factory.
#include "Runtime/Terrain/WindZone.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

WindZone::WindZone(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(WindZone)
IMPLEMENT_OBJECT_SERIALIZE(WindZone)

IMPLEMENT_REGISTER_CLASS(WindZone, nullptr, nullptr, nullptr)
