// AssetBundle: the engine class with class ID 142, derived from NamedObject; its declaration,
// stored form and factory, and the index the loaders use: the main asset, the assets by name,
// and the shared preload table of the objects each asset needs.
#pragma once

#include <map>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/KorvaString.h"

class AssetBundle : public NamedObject
{
    REGISTER_DERIVED_CLASS(AssetBundle, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    AssetBundle(MemLabelId label, ObjectCreationMode mode);

    // One asset: itself and its range of the preload table.
    struct AssetInfo
    {
        int preloadIndex = 0;
        int preloadSize = 0;
        PPtr<Object> asset;
    };
    typedef std::multimap<KorvaStr, AssetInfo> AssetMap;
    typedef std::pair<AssetMap::const_iterator, AssetMap::const_iterator> range;

    // The entries of the name with its bytes A-Z lower-cased; stored names are never changed.
    range GetPathRange(const KorvaStr& path) const;

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object> > m_PreloadTable;
    AssetMap m_Container;
};

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
