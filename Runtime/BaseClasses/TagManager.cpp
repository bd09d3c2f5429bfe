// TagManager's registration and factory.
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(TagManager)
IMPLEMENT_OBJECT_SERIALIZE(TagManager)

IMPLEMENT_REGISTER_CLASS(TagManager, nullptr, nullptr, nullptr)
