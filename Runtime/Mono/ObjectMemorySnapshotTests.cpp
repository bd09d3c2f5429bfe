// The object memory snapshot read back word by word: objects with the reason each is loaded
// (scene object, asset with and without a script wrapper, built-in resource, made at run time)
// and their names, then the named roots and the three process figures.
#include "Runtime/Profiler/ObjectMemoryProfiler.h"

#include "Runtime/Mono/ScriptComponentTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <string>
#include <vector>

namespace
{
// One listed item as ParseSnapshot decodes it: four whole words, then two texts. The parser fills
// the struct by position, so moving a member would silently swap values of the same type.
struct SnapshotEntry
{
    int instanceID;
    int size;
    int referenceCount;
    int reason;
    std::string name;
    std::string kind;
};

// Reads a text stored as its bytes, a NUL and padding to whole words.
bool ReadText(const dynamic_array<int>& words, size_t& at, std::string& text)
{
    // The position may equal the word count but not pass it, or the subtraction below would wrap
    // round. At the very end no bytes are left, so length equals available and the read fails.
    const char* bytes = reinterpret_cast<const char*>(words.data() + at);
    const size_t available = (words.size() - at) * 4;
    const size_t length = strnlen(bytes, available);
    if (length == available)
        return false;
    text.assign(bytes, length);
    // The division rounds down and the extra word makes room for the NUL: "Cube" has 4 bytes and
    // takes 4 / 4 + 1 = 2 words, "Loaded" has 6 and also takes 2, an empty text takes 1.
    at += length / 4 + 1;
    return true;
}

bool ParseSnapshot(const dynamic_array<int>& words, std::vector<int>& references, std::vector<SnapshotEntry>& entries)
{
    size_t at = 0;
    if (words.size() < 4 || words[0] != 1 || words[1] != 2)
        return false;
    const size_t referenceCount = (size_t)words[2];
    at = 3;
    // One word must remain after the references for the entry count: with 2 references, 3 + 2 = 5,
    // so at least 6 words are needed.
    if (at + referenceCount >= words.size())
        return false;
    references.assign(words.begin() + at, words.begin() + at + referenceCount);
    at += referenceCount;
    const int entryCount = words[at++];
    for (int i = 0; i < entryCount; ++i)
    {
        if (at + 4 > words.size())
            return false;
        SnapshotEntry entry = {words[at], words[at + 1], words[at + 2], words[at + 3], "", ""};
        at += 4;
        if (!ReadText(words, at, entry.name) || !ReadText(words, at, entry.kind))
            return false;
        entries.push_back(entry);
    }
    // Exactly one word, the end marker, may be left, which also catches a text whose padding was
    // counted wrongly.
    return at + 1 == words.size() && words[at] == (int)0xAFAFAFAF;
}

class ObjectMemorySnapshot : public ScriptComponentFixture
{
protected:
    // Assets go first, while the managers that the base fixture put in place still exist; the base
    // class then destroys the game objects and restores the earlier managers.
    void TearDown() override
    {
        for (Object* object : m_Assets)
            DestroySingleObject(object);
        ScriptComponentFixture::TearDown();
    }
    // Leaves the new object to TearDown through m_Assets, so a test must not destroy it itself. A
    // failed creation returns null and is not recorded; the caller has to check.
    Object* MakeAsset(int classID, int instanceID, const char* name)
    {
        Object* object = Object::Produce(classID, instanceID, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
        if (object != nullptr)
        {
            object->SetName(name);
            m_Assets.push_back(object);
        }
        return object;
    }
    static const SnapshotEntry* Find(const std::vector<SnapshotEntry>& entries, int instanceID)
    {
        for (const SnapshotEntry& entry : entries)
            if (entry.instanceID == instanceID)
                return &entry;
        return nullptr;
    }
    std::vector<Object*> m_Assets;
};
}

TEST_F(ObjectMemorySnapshot, EntriesCarryTheirReasonsNamesAndTheProcessFigures)
{
    MonoBehaviour& probe = AddScript(MakeGameObject("Runner"), "CoroutineProbe");
    Object* runtimeMaterial = MakeAsset(kMaterialClassID, 0, "Made");
    PersistentManager& files = GetPersistentManager();
    Object* loadedMesh = MakeAsset(kMeshClassID, files.GetInstanceIDFromPathAndFileID("assets/level.data", 3), "Loaded");
    Object* heldMesh = MakeAsset(kMeshClassID, files.GetInstanceIDFromPathAndFileID("assets/level.data", 4), "Held");
    Object* builtin = MakeAsset(kMeshClassID, files.GetInstanceIDFromPathAndFileID("library/korva default resources", 5), "Cube");
    ASSERT_NE(runtimeMaterial, nullptr);
    ASSERT_NE(loadedMesh, nullptr);
    ASSERT_NE(heldMesh, nullptr);
    ASSERT_NE(builtin, nullptr);
    for (Object* asset : {loadedMesh, heldMesh, builtin})
        asset->SetIsPersistent(true);
    // A script holding the wrapper changes an asset's reason, but not a built-in resource's.
    ASSERT_NE(Scripting::ScriptingWrapperFor(heldMesh), nullptr);
    ASSERT_NE(Scripting::ScriptingWrapperFor(builtin), nullptr);

    void* root = KORVA_MALLOC(kMemDefault, 96);
    assign_allocation_root(root, kMemDefault, "SnapshotTest", "NamedRoot");

    dynamic_array<int> words{MemLabelId(kMemProfilerId)};
    ObjectMemoryProfiler::TakeMemorySnapshot(words);
    // The block has to live until the snapshot is taken to be listed, and is freed before the
    // assertions below can leave the test early.
    KORVA_FREE(kMemDefault, root);

    std::vector<int> references;
    std::vector<SnapshotEntry> entries;
    ASSERT_TRUE(ParseSnapshot(words, references, entries));
    // The last three entries are reached below as size minus 3, which would wrap round on a
    // shorter list.
    ASSERT_GE(entries.size(), 3u);

    const struct
    {
        const char* name;
        Object* object;
        int reason;
        const char* snapshotName;
    } cases[] = {
        {"asset without a wrapper", loadedMesh, 8, "Loaded"},
        {"asset with a wrapper", heldMesh, 9, "Held"},
        {"built-in resource", builtin, 1, "Cube"},
        {"game object", probe.GetGameObjectPtr(), 0, "Runner"},
        {"script component", &probe, 0, "CoroutineScripts.CoroutineProbe"},
        {"made at run time", runtimeMaterial, 5, "Made"},
    };
    for (const auto& row : cases)
    {
        const SnapshotEntry* entry = Find(entries, row.object->GetInstanceID());
        ASSERT_NE(entry, nullptr) << row.name;
        EXPECT_EQ(entry->reason, row.reason) << row.name;
        EXPECT_EQ(entry->name, row.snapshotName) << row.name;
        EXPECT_EQ(entry->kind, row.object->GetClassName()) << row.name;
    }

    bool rootListed = false;
    // The root may stand anywhere in the list, but all four values must match in one entry; 96 is
    // the size allocated above.
    for (const SnapshotEntry& entry : entries)
        rootListed = rootListed || (entry.name == "NamedRoot" && entry.kind == "SnapshotTest" && entry.size == 96 && entry.reason == 10);
    EXPECT_TRUE(rootListed);

    const char* kinds[] = {"System.ExecutableAndDlls", "ManagedHeap.UsedSize", "ManagedHeap.ReservedUnusedSize"};
    for (size_t i = 0; i < 3; ++i)
    {
        // The figures close the list: with 20 entries they are read from 17, 18 and 19, in the
        // order of the kinds above.
        const SnapshotEntry& entry = entries[entries.size() - 3 + i];
        EXPECT_EQ(entry.kind, kinds[i]);
        EXPECT_EQ(entry.reason, 10) << kinds[i];
        EXPECT_EQ(entry.name, "") << kinds[i];
    }
    EXPECT_GT(entries[entries.size() - 3].size, 0);
    EXPECT_GT(entries[entries.size() - 2].size, 0);

    // Every reference index names an entry of the object part.
    for (int reference : references)
    {
        EXPECT_GE(reference, 0);
        EXPECT_LT(reference, (int)entries.size());
    }
}
