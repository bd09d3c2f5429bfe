// AssetBundle's registration and factory.
#include "Runtime/Misc/AssetBundle.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(AssetBundle)
IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

IMPLEMENT_REGISTER_CLASS(AssetBundle, nullptr, nullptr, nullptr)
