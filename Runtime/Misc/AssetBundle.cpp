// AssetBundle's registration and factory, and its name lookup.
#include "Runtime/Misc/AssetBundle.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_PreloadTable(label)
{
}

AssetBundle::range AssetBundle::GetPathRange(const KorvaStr& path) const
{
    KorvaStr lowered = path;
    for (char& byte : lowered)
    {
        if (byte >= 'A' && byte <= 'Z')
            byte = (char)(byte + 0x20);
    }
    return m_Container.equal_range(lowered);
}

IMPLEMENT_CLASS(AssetBundle)
IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

IMPLEMENT_REGISTER_CLASS(AssetBundle, nullptr, nullptr, nullptr)
