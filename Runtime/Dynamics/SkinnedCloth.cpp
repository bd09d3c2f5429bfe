// SkinnedCloth's registration and factory.
#include "Runtime/Dynamics/SkinnedCloth.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

SkinnedCloth::SkinnedCloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(SkinnedCloth)
IMPLEMENT_OBJECT_SERIALIZE(SkinnedCloth)

IMPLEMENT_REGISTER_CLASS(SkinnedCloth, nullptr, nullptr, nullptr)
