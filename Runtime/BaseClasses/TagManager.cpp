// The tag and layer name tables, their built-in names, and the sorting layers of the
// TagManager in slot 2.
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
typedef std::map<KorvaStr, uint32_t, std::less<KorvaStr>, stl_allocator<std::pair<const KorvaStr, uint32_t>, kMemResourceId> > NameToNumber;

NameToNumber* gStringToTag = nullptr;
TagMap* gTagToString = nullptr;
NameToNumber* gStringToMask = nullptr;
KorvaStr gMaskToString[kNumLayers];
const KorvaStr gEmptyString;

RegisterRuntimeInitializeAndCleanup s_LayerTagManagerCallbacks(&LayerTagManager::StaticInitialize, &LayerTagManager::StaticDestroy, 0);

const char* const kLayerFieldNames[kNumLayers] = {
    "Builtin Layer 0", "Builtin Layer 1", "Builtin Layer 2", "Builtin Layer 3",
    "Builtin Layer 4", "Builtin Layer 5", "Builtin Layer 6", "Builtin Layer 7",
    "User Layer 8", "User Layer 9", "User Layer 10", "User Layer 11",
    "User Layer 12", "User Layer 13", "User Layer 14", "User Layer 15",
    "User Layer 16", "User Layer 17", "User Layer 18", "User Layer 19",
    "User Layer 20", "User Layer 21", "User Layer 22", "User Layer 23",
    "User Layer 24", "User Layer 25", "User Layer 26", "User Layer 27",
    "User Layer 28", "User Layer 29", "User Layer 30", "User Layer 31"
};

// The highest set bit of a 4-bit value.
const int kHighestBitOfNibble[16] = { 0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3 };

int TagManagerInstanceID()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kTagManager);
    return manager != nullptr ? manager->GetInstanceID() : 0;
}

void LogDuplicate(const char* prefix, const KorvaStr& name)
{
    const KorvaStr message = KorvaStr(prefix) + name + " already registered";
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLog, TagManagerInstanceID());
}

bool TablesExist()
{
    return gStringToTag != nullptr && gTagToString != nullptr && gStringToMask != nullptr;
}

// Every name string of the tables is charged to one allocation root.
void* gLayerTagManagerRoot = nullptr;

class LayerTagManagerRootScope
{
public:
    LayerTagManagerRootScope() : m_Pushed(gLayerTagManagerRoot != nullptr && push_allocation_root(gLayerTagManagerRoot, false)) {}
    ~LayerTagManagerRootScope()
    {
        if (m_Pushed)
            pop_allocation_root();
    }

private:
    bool m_Pushed;
};
}

// ---- tables ----------------------------------------------------------------------------------

void LayerTagManager::StaticInitialize()
{
    if (TablesExist())
        return;
    gLayerTagManagerRoot = KORVA_MALLOC(kMemResource, kDefaultMemoryAlignment);
    assign_allocation_root(gLayerTagManagerRoot, kMemResource, "Managers", "LayerTagManager");
    LayerTagManagerRootScope root;
    gStringToTag = KORVA_NEW(NameToNumber, kMemResource)();
    gTagToString = KORVA_NEW(TagMap, kMemResource)();
    gStringToMask = KORVA_NEW(NameToNumber, kMemResource)();
}

void LayerTagManager::StaticDestroy()
{
    KORVA_DELETE(gStringToTag, kMemResource);
    KORVA_DELETE(gTagToString, kMemResource);
    KORVA_DELETE(gStringToMask, kMemResource);
    for (int i = 0; i < kNumLayers; ++i)
    {
        gMaskToString[i].clear();
        gMaskToString[i].shrink_to_fit();
    }
    if (gLayerTagManagerRoot != nullptr)
    {
        KORVA_FREE(kMemResource, gLayerTagManagerRoot);
        gLayerTagManagerRoot = nullptr;
    }
}

const char* GetLayerFieldName(int layer)
{
    if (layer < 0 || layer >= kNumLayers)
        return "";
    return kLayerFieldNames[layer];
}

// ---- tags ------------------------------------------------------------------------------------

void RegisterTag(uint32_t tag, const KorvaStr& name)
{
    if (!TablesExist())
        return;
    LayerTagManagerRootScope root;
    // The first registration wins in both maps.
    if (!gStringToTag->insert(std::make_pair(name, tag)).second && !name.empty())
        LogDuplicate("Default GameObject Tag: ", name);
    if (!gTagToString->insert(std::make_pair(tag, name)).second)
        LogDuplicate("Default GameObject Tag for name: ", name);
}

uint32_t StringToTag(const KorvaStr& name)
{
    if (!TablesExist())
        return (uint32_t)-1;
    NameToNumber::const_iterator found = gStringToTag->find(name);
    return found != gStringToTag->end() ? found->second : (uint32_t)-1;
}

const KorvaStr& TagToString(uint32_t tag)
{
    if (!TablesExist())
        return gEmptyString;
    TagMap::const_iterator found = gTagToString->find(tag);
    return found != gTagToString->end() ? found->second : gEmptyString;
}

TagMap GetTags()
{
    TagMap tags;
    if (!TablesExist())
        return tags;
    for (TagMap::const_iterator tag = gTagToString->begin(); tag != gTagToString->end(); ++tag)
    {
        if (!tag->second.empty())
            tags.insert(*tag);
    }
    return tags;
}

TagNames GetUserTagNamesForWriting()
{
    TagNames names;
    if (TablesExist())
    {
        TagMap::const_iterator tag = gTagToString->lower_bound(kFirstUserTag);
        for (; tag != gTagToString->end() && tag->first <= (uint32_t)kLastUserTag; ++tag)
            names.push_back(tag->second);
    }
    if (names.empty() || !names.back().empty())
        names.push_back(KorvaStr());
    return names;
}

// ---- layers ----------------------------------------------------------------------------------

void RegisterLayer(uint32_t layer, const KorvaStr& name)
{
    if (!TablesExist() || layer >= (uint32_t)kNumLayers)
        return;
    LayerTagManagerRootScope root;
    if (!gStringToMask->insert(std::make_pair(name, layer)).second && !name.empty())
        LogDuplicate("Default GameObject BitMask: ", name);
    if (gMaskToString[layer].empty())
        gMaskToString[layer] = name;
    else
        LogDuplicate("Default GameObject BitMask for name: ", name);
}

int StringToLayer(const KorvaStr& name)
{
    if (!TablesExist())
        return -1;
    NameToNumber::const_iterator found = gStringToMask->find(name);
    return found != gStringToMask->end() ? (int)found->second : -1;
}

const KorvaStr& LayerToString(uint32_t layer)
{
    if (layer >= (uint32_t)kNumLayers)
    {
        ErrorString("Layer index out of bounds");
        return gEmptyString;
    }
    return gMaskToString[layer];
}

uint32_t StringToLayerMask(const KorvaStr& name)
{
    const int layer = StringToLayer(name);
    return layer >= 0 ? 1u << layer : 0u;
}

const KorvaStr& LayerMaskToString(uint32_t mask)
{
    if (mask == 0)
        return gEmptyString;
    int layer = 0;
    if ((mask & 0xFFFF0000u) != 0)
    {
        layer += 16;
        mask >>= 16;
    }
    if ((mask & 0xFF00u) != 0)
    {
        layer += 8;
        mask >>= 8;
    }
    if ((mask & 0xF0u) != 0)
    {
        layer += 4;
        mask >>= 4;
    }
    layer += kHighestBitOfNibble[mask & 0xF];
    return gMaskToString[layer];
}

void RegisterDefaultTagsAndLayerMasks()
{
    if (!TablesExist())
        return;
    LayerTagManagerRootScope root;
    gStringToTag->clear();
    gTagToString->clear();
    gStringToMask->clear();
    for (int i = 0; i < kNumLayers; ++i)
        gMaskToString[i].clear();

    TagManager* manager = GetTagManagerPtr();
    if (manager != nullptr)
        manager->ResetSortingLayersToDefault();

    RegisterTag(0, "Untagged");
    RegisterTag(1, "Respawn");
    RegisterTag(2, "Finish");
    RegisterTag(3, "EditorOnly");
    RegisterTag(5, "MainCamera");
    RegisterTag(7, "GameController");
    RegisterTag(6, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
}

// ---- the manager and its sorting layers ------------------------------------------------------

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_DefaultSortingIndex(0)
{
}

void TagManager::ResetSortingLayersToDefault()
{
    m_SortingLayers.clear();
    SortingLayerEntry entry;
    entry.name = "Default";
    entry.userID = 0;
    entry.uniqueID = 0;
    m_SortingLayers.push_back(entry);
    m_DefaultSortingIndex = 0;
}

void TagManager::AddDefaultLayerIfNeeded()
{
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].userID == 0)
            return;
    }
    SortingLayerEntry entry;
    entry.name = "Default";
    entry.userID = 0;
    entry.uniqueID = 0;
    m_SortingLayers.insert(m_SortingLayers.begin(), entry);
    m_DefaultSortingIndex = 0;
}

void TagManager::FindDefaultLayerIndex()
{
    m_DefaultSortingIndex = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].userID == 0)
        {
            m_DefaultSortingIndex = (int)i;
            return;
        }
    }
}

TagManager& GetTagManager()
{
    return static_cast<TagManager&>(GetManagerFromContext(ManagerContext::kTagManager));
}

TagManager* GetTagManagerPtr()
{
    return static_cast<TagManager*>(GetManagerPtrFromContext(ManagerContext::kTagManager));
}

namespace
{
// Without a tag manager the lookups see an empty list instead of failing.
const TagManager::SortingLayers kNoSortingLayers;

const TagManager::SortingLayers& SortingLayersOfManager()
{
    TagManager* manager = GetTagManagerPtr();
    return manager != nullptr ? manager->GetSortingLayers() : kNoSortingLayers;
}

int DefaultSortingIndex()
{
    TagManager* manager = GetTagManagerPtr();
    return manager != nullptr ? manager->GetDefaultSortingIndex() : 0;
}

const SortingLayerEntry* EntryAt(int index)
{
    const TagManager::SortingLayers& layers = SortingLayersOfManager();
    if (index < 0 || (size_t)index >= layers.size())
        return nullptr;
    return &layers[(size_t)index];
}
}

int GetSortingLayerCount()
{
    return (int)SortingLayersOfManager().size();
}

KorvaStr GetSortingLayerName(int index)
{
    const SortingLayerEntry* entry = EntryAt(index);
    return entry != nullptr ? entry->name : KorvaStr();
}

uint32_t GetSortingLayerUserID(int index)
{
    const SortingLayerEntry* entry = EntryAt(index);
    return entry != nullptr ? entry->userID : 0;
}

uint32_t GetSortingLayerUniqueID(int index)
{
    const SortingLayerEntry* entry = EntryAt(index);
    return entry != nullptr ? entry->uniqueID : 0;
}

KorvaStr GetSortingLayerNameFromValue(int value)
{
    return GetSortingLayerName(value + DefaultSortingIndex());
}

uint32_t GetSortingLayerUserIDFromValue(int value)
{
    return GetSortingLayerUserID(value + DefaultSortingIndex());
}

uint32_t GetSortingLayerUniqueIDFromValue(int value)
{
    return GetSortingLayerUniqueID(value + DefaultSortingIndex());
}

int GetSortingLayerIndexFromValue(int value)
{
    const int index = value + DefaultSortingIndex();
    return EntryAt(index) != nullptr ? index : 0;
}

int GetSortingLayerValueFromName(const KorvaStr& name)
{
    if (name.empty())
        return 0;
    const TagManager::SortingLayers& layers = SortingLayersOfManager();
    for (size_t i = 0; i < layers.size(); ++i)
    {
        if (layers[i].name == name)
            return (int)i - DefaultSortingIndex();
    }
    return 0;
}

int GetSortingLayerValueFromUserID(uint32_t id)
{
    if (id == 0)
        return 0;
    const TagManager::SortingLayers& layers = SortingLayersOfManager();
    for (size_t i = 0; i < layers.size(); ++i)
    {
        if (layers[i].userID == id)
            return (int)i - DefaultSortingIndex();
    }
    return 0;
}

int GetSortingLayerValueFromUniqueID(uint32_t id)
{
    if (id == 0)
        return 0;
    const TagManager::SortingLayers& layers = SortingLayersOfManager();
    for (size_t i = 0; i < layers.size(); ++i)
    {
        if (layers[i].uniqueID == id)
            return (int)i - DefaultSortingIndex();
    }
    return 0;
}

KorvaStr GetSortingLayerNameFromUniqueID(uint32_t id)
{
    if (id == 0)
        return "Default";
    const TagManager::SortingLayers& layers = SortingLayersOfManager();
    for (size_t i = 0; i < layers.size(); ++i)
    {
        if (layers[i].uniqueID == id)
            return layers[i].name;
    }
    return "<unknown layer>";
}

IMPLEMENT_CLASS(TagManager)
IMPLEMENT_OBJECT_SERIALIZE(TagManager)

IMPLEMENT_REGISTER_CLASS(TagManager, nullptr, nullptr, nullptr)
