// Tags, layers and sorting layers. The tag and layer names live in process-wide tables that the
// TagManager (global manager, slot 2) rebuilds each time it is read; the sorting layers are an
// ordered list inside the manager, counted from its "Default" layer.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Serialize/SerializeUtility.h"

enum
{
    kUntaggedTag = 0,
    kFirstUserTag = 20000,
    kLastUserTag = 30000,
    kNumLayers = 32,
    kFirstUserLayer = 8
};

struct SortingLayerEntry
{
    DECLARE_SERIALIZE(SortingLayerEntry)

    KorvaStr name;
    // What renderers store; 0 is the default layer.
    uint32_t userID = 1;
    uint32_t uniqueID = 1;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(name);
        TRANSFER(userID);
        TRANSFER(uniqueID);
        transfer.Align();
    }
};

class TagManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(TagManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<SortingLayerEntry, stl_allocator<SortingLayerEntry, kMemResourceId> > SortingLayers;

    TagManager(MemLabelId label, ObjectCreationMode mode);

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    virtual void Update() {}

    void AddDefaultLayerIfNeeded();
    void FindDefaultLayerIndex();
    // Leaves the single "Default" layer with value 0.
    void ResetSortingLayersToDefault();

    const SortingLayers& GetSortingLayers() const { return m_SortingLayers; }
    int GetDefaultSortingIndex() const { return m_DefaultSortingIndex; }

private:
    SortingLayers m_SortingLayers;
    int m_DefaultSortingIndex;
};

TagManager& GetTagManager();
TagManager* GetTagManagerPtr();

namespace LayerTagManager
{
void StaticInitialize();
void StaticDestroy();
}

typedef std::map<uint32_t, KorvaStr, std::less<uint32_t>, stl_allocator<std::pair<const uint32_t, KorvaStr>, kMemResourceId> > TagMap;
typedef std::vector<KorvaStr, stl_allocator<KorvaStr, kMemResourceId> > TagNames;

// Tags.
uint32_t StringToTag(const KorvaStr& name);
const KorvaStr& TagToString(uint32_t tag);
// Every registered tag with a name.
TagMap GetTags();
void RegisterTag(uint32_t tag, const KorvaStr& name);
// The user tags written back: numbers 20000 to 30000 in order, ending with one empty name.
TagNames GetUserTagNamesForWriting();

// Layers.
int StringToLayer(const KorvaStr& name);
const KorvaStr& LayerToString(uint32_t layer);
uint32_t StringToLayerMask(const KorvaStr& name);
// The name of the highest layer in the mask; empty for 0.
const KorvaStr& LayerMaskToString(uint32_t mask);
void RegisterLayer(uint32_t layer, const KorvaStr& name);
void RegisterDefaultTagsAndLayerMasks();

// Sorting layers; a value is an index minus the default layer's index.
int GetSortingLayerCount();
KorvaStr GetSortingLayerName(int index);
uint32_t GetSortingLayerUserID(int index);
uint32_t GetSortingLayerUniqueID(int index);
KorvaStr GetSortingLayerNameFromValue(int value);
uint32_t GetSortingLayerUserIDFromValue(int value);
uint32_t GetSortingLayerUniqueIDFromValue(int value);
int GetSortingLayerIndexFromValue(int value);
int GetSortingLayerValueFromName(const KorvaStr& name);
int GetSortingLayerValueFromUserID(uint32_t id);
int GetSortingLayerValueFromUniqueID(uint32_t id);
KorvaStr GetSortingLayerNameFromUniqueID(uint32_t id);

// The stored field names of the 32 layers: "Builtin Layer %d" below 8, "User Layer %d" above.
const char* GetLayerFieldName(int layer);

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Reading rebuilds every table from the built-in names upward.
    if (transfer.IsReading())
        RegisterDefaultTagsAndLayerMasks();

    TagNames tags;
    if (transfer.IsWriting())
        tags = GetUserTagNamesForWriting();
    transfer.Transfer(tags, "tags", (TransferMetaFlags)0x800);
    if (transfer.IsReading())
    {
        for (size_t i = 0; i < tags.size(); ++i)
            RegisterTag((uint32_t)(kFirstUserTag + i), tags[i]);
    }

    for (int layer = 0; layer < kNumLayers; ++layer)
    {
        KorvaStr name;
        if (transfer.IsWriting())
            name = LayerToString((uint32_t)layer);
        transfer.Transfer(name, GetLayerFieldName(layer), layer < kFirstUserLayer ? (TransferMetaFlags)0x10 : kNoTransferFlags);
        // The built-in layer names are fixed; stored ones are read and ignored.
        if (transfer.IsReading() && layer >= kFirstUserLayer)
            RegisterLayer((uint32_t)layer, name);
    }

    TRANSFER(m_SortingLayers);
    if (transfer.IsReading())
    {
        AddDefaultLayerIfNeeded();
        FindDefaultLayerIndex();
    }
}
