// PreloadData's registration and factory.
#include "Runtime/Misc/PreloadData.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

// The asset list takes the object's own memory label and starts empty; a reading transfer is what
// fills it.
PreloadData::PreloadData(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Assets(label)
{
}

IMPLEMENT_CLASS(PreloadData)
IMPLEMENT_OBJECT_SERIALIZE(PreloadData)

IMPLEMENT_REGISTER_CLASS(PreloadData, nullptr, nullptr, nullptr)
