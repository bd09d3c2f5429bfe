// AssetBundle: the engine class with class ID 142, derived from NamedObject; its declaration,
// stored form and factory, and the index the loaders use: the main asset, the assets by name,
// and the shared preload table of the objects each asset needs. Beside it, the synchronous
// loads of a bundle's assets and the unloading of a bundle with or without its objects.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/StreamFileFormat.h"

class KorvaWebStream;
namespace Korva
{
class GameObject;
}

// One script class whose stored layout the bundle relies on.
struct AssetBundleScriptInfo
{
    DECLARE_SERIALIZE(AssetBundleScriptInfo)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(className, "className");
        transfer.Transfer(nameSpace, "nameSpace");
        transfer.Transfer(assemblyName, "assemblyName");
        transfer.Transfer(hash, "hash");
    }

    KorvaStr className;
    KorvaStr nameSpace;
    KorvaStr assemblyName;
    uint32_t hash = 0;
};

// Made by the download cache when a bundle is loaded from a cache folder.
struct AssetBundleCachedFiles
{
    int version = 0;
    std::vector<KorvaStr, stl_allocator<KorvaStr, kMemFileId> > fileNames;
};

class AssetBundle : public NamedObject
{
    REGISTER_DERIVED_CLASS(AssetBundle, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    AssetBundle(MemLabelId label, ObjectCreationMode mode);
    // Releases the stream reference and frees the cache record and the uncompressed-file list
    // (UnloadAssetBundle takes the list before it destroys the bundle).
    ~AssetBundle() override;

    // One asset: itself and its range of the preload table.
    struct AssetInfo
    {
        DECLARE_SERIALIZE(AssetInfo)
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(preloadIndex, "preloadIndex");
            transfer.Transfer(preloadSize, "preloadSize");
            transfer.Transfer(asset, "asset");
        }

        int preloadIndex = 0;
        int preloadSize = 0;
        PPtr<Object> asset;
    };
    typedef std::multimap<KorvaStr, AssetInfo, std::less<KorvaStr>, stl_allocator<std::pair<const KorvaStr, AssetInfo>, kMemFileId> > AssetMap;
    typedef std::pair<AssetMap::const_iterator, AssetMap::const_iterator> range;
    typedef std::vector<AssetBundleScriptInfo, stl_allocator<AssetBundleScriptInfo, kMemFileId> > ScriptCompatibility;
    typedef std::vector<std::pair<int, unsigned int>, stl_allocator<std::pair<int, unsigned int>, kMemFileId> > ClassCompatibility;

    // The entries of the name with its bytes A-Z lower-cased; stored names are never changed.
    range GetPathRange(const KorvaStr& path) const;
    // Every entry in name order, entries of one name in stored order.
    range GetAll() const { return range(m_Container.begin(), m_Container.end()); }
    // The first asset of the path whose class derives from the class ID, or null.
    Object* GetImpl(int classID, const KorvaStr& path) const;
    void DebugPrintContents() const;
    // Whether the range lies within the preload table.
    bool IsPreloadRangeValid(const AssetInfo& info) const;

    // Takes one reference on the stream and gives up the earlier one.
    void SetSourceStream(KorvaWebStream* stream);
    KorvaWebStream* GetSourceStream() const { return m_SourceStream; }
    // Replaces (and frees) an earlier list; the bundle owns the list until it is unloaded.
    void SetUncompressedFiles(UncompressedFileList* files);
    void SetCachedFiles(AssetBundleCachedFiles* files);

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    uint32_t m_RuntimeCompatibility;
    ScriptCompatibility m_ScriptCompatibility;
    ClassCompatibility m_ClassCompatibility;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object> > m_PreloadTable;
    AssetMap m_Container;

private:
    friend void UnloadAssetBundle(AssetBundle& bundle, bool destroyObjects);
    // A read bundle whose preload ranges leave the table keeps none of its index.
    void RefuseBadPreloadRanges();
    template<class TransferFunction>
    void TransferOldContainer(TransferFunction& transfer);

    KorvaWebStream* m_SourceStream;
    AssetBundleCachedFiles* m_CachedFiles;
    UncompressedFileList* m_UncompressedFiles;
};

// What a load of a bundle's assets asks for: the engine's form takes a class ID; the script API
// passes a filter over the script type.
class AssetBundleTypeFilter
{
public:
    virtual ~AssetBundleTypeFilter() {}
    virtual bool Matches(Object& object) const = 0;
    // The game object's first component of the type, or null.
    virtual Object* FirstComponent(Korva::GameObject& gameObject) const = 0;
};

class AssetBundleClassFilter : public AssetBundleTypeFilter
{
public:
    explicit AssetBundleClassFilter(int classID) : m_ClassID(classID) {}
    bool Matches(Object& object) const override;
    Object* FirstComponent(Korva::GameObject& gameObject) const override;

private:
    int m_ClassID;
};

typedef dynamic_array<Object*> AssetBundleObjects;

Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle);
Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const KorvaStr& name, const AssetBundleTypeFilter& type);
void LoadAllFromAssetBundle(AssetBundle& bundle, const AssetBundleTypeFilter& type, AssetBundleObjects& output);
void ProcessAssetBundleEntries(AssetBundle& bundle, AssetBundle::range entries, const AssetBundleTypeFilter& type, AssetBundleObjects& output, bool stopAfterOne);
// Closes the bundle's data files and destroys the bundle object; with destroyObjects also every
// loaded object of those files, without it they stay as objects of no file.
void UnloadAssetBundle(AssetBundle& bundle, bool destroyObjects);

template<class TransferFunction>
void AssetBundle::TransferOldContainer(TransferFunction& transfer)
{
    typedef std::multimap<KorvaStr, PPtr<Object>, std::less<KorvaStr>, stl_allocator<std::pair<const KorvaStr, PPtr<Object> >, kMemTempAllocId> > OldContainer;
    OldContainer oldContainer;
    transfer.Transfer(oldContainer, "m_Container");
    PPtr<Object> oldMainAsset;
    transfer.Transfer(oldMainAsset, "m_MainAsset");
    m_Container.clear();
    for (const auto& entry : oldContainer)
    {
        AssetInfo info;
        info.asset = entry.second;
        m_Container.insert(std::make_pair(entry.first, info));
    }
    m_MainAsset = AssetInfo();
    m_MainAsset.asset = oldMainAsset;
}

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if (transfer.IsReading())
        m_RuntimeCompatibility = 0;
    // Version 1 stored the names with plain references and nothing else.
    if (transfer.IsOldVersion(1))
    {
        TransferOldContainer(transfer);
        return;
    }
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
    transfer.Transfer(m_ClassCompatibility, "m_ClassCompatibility");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    if (transfer.IsReading())
        RefuseBadPreloadRanges();
}
