// The persistent manager: the one owner of the data files and the one place that knows which
// instance ID stands for which stored object (file, local ID). It opens files on demand, hands
// out the positive instance IDs of stored objects, reads objects on the main thread at once and
// on the loading thread into an activation queue that the main thread integrates.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Serialize/FileInstanceIDTable.h"
#include "Runtime/Serialize/InstanceIDConversion.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/ThreadedAwakeData.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

class WakeSignal;

class ActivationQueue;
class AwakeFromLoadQueue;
class Object;
class SerializedFile;
class TypeTree;
struct FileIdentifier;

// MakeObjectUnpersistent modes.
enum
{
    // The file keeps the object: the same instance ID may load it again from another file read.
    kDontDestroyFromFile = 0,
    // The object is also removed from its file's object table and never loads again.
    kDestroyFromFile = 1
};

// A stored object named globally: its file's index in the manager's file table and its local ID.
struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex = -1;
    int32_t localIdentifierInFile = 0;

    SerializedObjectIdentifier() = default;
    SerializedObjectIdentifier(int32_t fileIndex, int32_t localID) : serializedFileIndex(fileIndex), localIdentifierInFile(localID) {}
    bool operator<(const SerializedObjectIdentifier& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localIdentifierInFile < other.localIdentifierInFile;
    }
    bool operator==(const SerializedObjectIdentifier& other) const
    {
        return serializedFileIndex == other.serializedFileIndex && localIdentifierInFile == other.localIdentifierInFile;
    }
};

typedef std::set<int32_t, std::less<int32_t>, stl_allocator<int32_t, kMemSerializationId> > InstanceIDSet;
typedef std::vector<int32_t, stl_allocator<int32_t, kMemSerializationId> > InstanceIDVector;

// The instance IDs of stored objects: positive and even, handed out in steps of 2.
class Remapper
{
public:
    int32_t GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier);
    // The same for count local IDs of one file.
    void GetOrGenerateMemoryIDs(int32_t fileIndex, const int32_t* localIDs, int32_t* instanceIDs, int count);
    bool InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const;
    void Remove(int32_t instanceID);
    // The IDs of the file whose objects are registered in the object registry.
    void GetAllLoadedObjectsAtPath(int32_t fileIndex, InstanceIDSet& instanceIDs) const;
    // Every ID the file's local IDs were given, in ascending local ID.
    void GetAllIDsAtPath(int32_t fileIndex, InstanceIDSet& instanceIDs) const;
    // Drops every map entry of the file and answers the IDs it dropped.
    void RemoveCompletePathID(int32_t fileIndex, InstanceIDVector& removed);
    // How many stored objects have an ID through the maps (block IDs are not counted).
    size_t GetMappedCount() const { return m_InstanceIDToIdentifier.size(); }

    typedef std::map<int32_t, SerializedObjectIdentifier, std::less<int32_t>, stl_allocator<std::pair<const int32_t, SerializedObjectIdentifier>, kMemSerializationId> > InstanceIDToIdentifierMap;

    InstanceIDToIdentifierMap m_InstanceIDToIdentifier;
    int32_t m_HighestID = 0;
    // While a whole file loads, its IDs are a block computed from local IDs, with no map entries.
    int32_t m_BlockFirstID = 0;
    int32_t m_BlockLastID = 0;
    int32_t m_BlockFileIndex = -1;

private:
    // The ID of an identifier outside the block, made when it has none; 0 when none is left.
    int32_t FindOrGenerate(const SerializedObjectIdentifier& identifier);
    bool IsInBlock(const SerializedObjectIdentifier& identifier) const;
    // The file's table, null for a file that has none (or -1).
    const FileInstanceIDTable* FindFileTable(int32_t fileIndex) const;

    // The other direction, by file index.
    std::vector<FileInstanceIDTable, stl_allocator<FileInstanceIDTable, kMemSerializationId> > m_FileTables;
};

// One entry of the file table; the file is opened on demand and may be closed again.
struct StreamNameSpace
{
    SerializedFile* stream = nullptr;
    int32_t highestID = 0;
    // The side files the manager opened with the file; the file only refers to them.
    ResourceImageGroup resourceImages;
};

// Progress of a bulk load: each object handled is one step of weight / total.
struct LoadProgress
{
    float* progress = nullptr;
    float weight = 1.0f;
    float totalItems = 0.0f;
    float processedItems = 0.0f;

    LoadProgress() = default;
    LoadProgress(float* progressValue, float progressWeight, float total) : progress(progressValue), weight(progressWeight), totalItems(total) {}
    void ItemProcessed();
};

// While it exists, the manager is the converter of stored references (InstanceIDConversion.h).
class PersistentManager : public InstanceIDConverter
{
public:
    explicit PersistentManager(int readCacheBlockCount);
    ~PersistentManager() override;

    // File identities: the concrete manager names files by path. The caller holds the lock.
    virtual int InsertFileIdentifierInternal(FileIdentifier identifier, bool create) = 0;
    virtual int InsertPathNameInternal(const KorvaStr& path, bool create) = 0;
    virtual KorvaStr PathIDToPathNameInternal(int fileIndex) = 0;
    virtual FileIdentifier PathIDToFileIdentifierInternal(int fileIndex) = 0;

    // The main lock, recursive; the operations below take it for their whole run unless they
    // say otherwise.
    void Lock();
    void Unlock();

    // ---- identities ----
    bool InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier);
    int32_t SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier);
    // The ID of that object of that file, allocated when it has none yet.
    int32_t GetInstanceIDFromPathAndFileID(const KorvaStr& path, int32_t localID);
    KorvaStr GetPathName(int32_t instanceID);
    int32_t GetLocalFileID(int32_t instanceID);

    // A reference stored in file fileIndex as (file ID, local ID): 0 for local ID 0 or a file ID
    // that the file does not list. The caller holds the lock.
    int32_t LocalSerializedObjectIdentifierToInstanceIDInternal(int fileIndex, int32_t fileID, int32_t localID);
    // The same relative to the file on top of the reading-file stack.
    void LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID);
    // The writing direction, relative to the file on top of the reading-file stack: (0, 0) for 0
    // or an ID with no file; a file not referenced yet becomes an external reference of the
    // current file. The caller holds the lock.
    void InstanceIDToLocalSerializedObjectIdentifierInternal(int32_t instanceID, LocalSerializedObjectIdentifier& identifier);
    // Whether the ID's file is the one being read. The caller holds the lock.
    bool IsInstanceIDFromCurrentFileInternal(int32_t instanceID);

    // Reading or writing an object's data brackets it with these, so that the references in it
    // resolve relative to its file; reads nest. The caller holds the lock.
    void PushReadingFileInternal(int fileIndex);
    void PopReadingFileInternal();

    // InstanceIDConverter: the conversions of every reference read or written with file
    // references; they run inside a read or write that holds the lock.
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID) override;
    void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier) override;

    // After the global managers: stored objects continue from 10002, run-time ones from -10002.
    void DoneLoadingManagers();

    // ---- files ----
    // The open file (opened on demand) or null. The caller holds the lock.
    SerializedFile* GetSerializedFileInternal(int fileIndex);
    SerializedFile* GetSerializedFileInternal(const KorvaStr& path);
    StreamNameSpace& GetStreamNameSpaceInternal(int fileIndex);
    bool IsStreamLoaded(const KorvaStr& path);
    bool IsFileEmpty(const KorvaStr& path);
    void ResetHighestFileIDAtPath(const KorvaStr& path);
    // An empty target removes the source's remap; a source keeps its first target.
    void SetPathRemap(const KorvaStr& source, const KorvaStr& target);
    KorvaStr RemapToAbsolutePath(const KorvaStr& path);
    // Files that are not read from the data folder. An entry that is already open is refused.
    bool LoadMemoryBlockStream(const KorvaStr& path, uint8_t** blocks, int startOffset, int endOffset, const char* debugName);
    bool LoadCachedFile(const KorvaStr& path, const KorvaStr& cachedPath);
    bool LoadExternalStream(const KorvaStr& path, const KorvaStr& externalPath, int options, int readOffset);
    // Asked without the main lock.
    bool HasMemoryOrCachedSerializedFile(const KorvaStr& path);
    void UnloadStream(const KorvaStr& path);
    void UnloadStreams();
    void UnloadMemoryStreams();
    void UnloadNonDirtyStreams();

    // ---- objects of a file, none of them read ----
    int GetSerializedClassID(int32_t instanceID);
    // The object table of the file at path (opened on demand): the local IDs of its objects of
    // registered classes in stored order, and the stored class ID of one. Nothing and -1 while
    // the file cannot be opened. Virtual so that tests can serve a stored file's table.
    virtual void GetAllFileIDs(const KorvaStr& path, std::vector<int32_t>& localIDs);
    virtual int GetClassIDFromPathAndFileID(const KorvaStr& path, int32_t localID);
    bool IsObjectAvailable(int32_t instanceID);
    bool IsObjectAvailableDontCheckActualFile(int32_t instanceID);
    void GetInstanceIDsAtPath(const KorvaStr& path, InstanceIDSet& instanceIDs);
    void GetInstanceIDsAtPath(const KorvaStr& path, InstanceIDVector& instanceIDs);
    int CountInstanceIDsAtPath(const KorvaStr& path);
    void GetLoadedInstanceIDsAtPath(const KorvaStr& path, InstanceIDSet& instanceIDs);
    void GetPersistentInstanceIDsAtPath(const KorvaStr& path, InstanceIDSet& instanceIDs);
    bool RemoveObjectsFromPath(const KorvaStr& path);
    void MakeObjectUnpersistent(int32_t instanceID, int mode);
    // Lock-free: flags the object removed in its open file.
    void DestroyFromFileInternal(int32_t instanceID);

    // ---- object loading ----
    // Main thread: the object taken from the activation queue, or read from its file.
    Object* ReadObject(int32_t instanceID);
    // Other threads: the object read earlier and not yet integrated, or read now and queued.
    Object* ReadObjectThreaded(int32_t instanceID);
    // Loading thread: reads the objects into the activation queue.
    void LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress* progress);
    // Loading thread: reads the file's objects (count -1: all of them) into the activation
    // queue; with reserveBlock the file's objects get one contiguous block of IDs. 0 on success,
    // 1 when the file does not open or its local IDs cannot be given IDs.
    int LoadFileCompletelyThreaded(const KorvaStr& path, int32_t* localIDs, int32_t* instanceIDs, int count, bool reserveBlock, LoadProgress* progress);
    // Main thread: all objects of the file read, registered and woken.
    int LoadFileCompletely(const KorvaStr& path);
    // Sets to 0 every ID that is already loaded or queued.
    void CheckInstanceIDsLoaded(int32_t* instanceIDs, int count);
    // Main thread: rereads a stored object's data into it.
    bool ReloadFromDisk(Object* object);

    // ---- activation queue (loading thread creates and completes, main thread integrates) ----
    ThreadedAwakeData* CreateThreadActivationQueueEntry(int32_t instanceID);
    void SetupThreadActivationQueueObject(ThreadedAwakeData& data, TypeTree* oldType, bool safeLoaded);
    bool FindInActivationQueue(int32_t instanceID);
    Object* GetFromActivationQueue(int32_t instanceID);
    Object* LoadFromActivationQueue(int32_t instanceID);
    bool HasThreadedObjectsToIntegrate();
    // Loading thread: lets the main thread integrate and returns once the queue is empty.
    void AllowIntegrationWithTimeoutAndWait();
    // Raised when a loading thread lets the main thread integrate, so that a main thread that
    // waits for loading wakes then instead of at the end of a poll; null for none.
    void SetIntegrationAllowedSignal(WakeSignal* signal) { m_IntegrationAllowedSignal.store(signal); }
    bool IsIntegrationAllowed() const { return m_IntegrationAllowed.load(); }
    // Main thread, once per frame: integrates queued objects for up to budget seconds, at least
    // one when the first is complete; never waits for a lock.
    void IntegrateThreadedObjects(float budgetSeconds);
    void PrepareAllThreadedObjectsStep1(AwakeFromLoadQueue& queue);
    void IntegrateAllThreadedObjectsStep2(AwakeFromLoadQueue& queue);
    void IntegrateAllThreadedObjects();

protected:
    // Registers the file table entry and its two reference maps for a new file index.
    void AddFileTableEntry();

private:
    typedef std::map<int32_t, int32_t, std::less<int32_t>, stl_allocator<std::pair<const int32_t, int32_t>, kMemSerializationId> > FileIndexMap;
    typedef std::pair<KorvaStr, KorvaStr> PathRemap;
    typedef std::set<KorvaStr, std::less<KorvaStr>, stl_allocator<KorvaStr, kMemSerializationId> > PathSet;

    void PostLoadStreamNameSpace(StreamNameSpace& nameSpace, int fileIndex);
    void CloseFileInternal(int fileIndex);
    bool RegisterLoadedFile(const KorvaStr& path, int fileIndex, SerializedFile* file, bool loaded);
    bool RemapToAbsolutePathInternal(const KorvaStr& path, KorvaStr& remapped);
    // Reads one object of an open file into a fresh or the given object, its file pushed.
    void ReadObjectFromFileInternal(int fileIndex, int32_t localID, int32_t instanceID, int mode, bool persistent, TypeTree** oldType, bool* safeLoaded, Object** object);
    // A loading-thread read into a new activation entry, with the main lock held: the object is
    // produced first and shown in the entry as it is created, before its fields are read, so that
    // references back to it from inside the read find it instead of reading it again; the entry
    // is completed once the object's thread-side wake-up has run. The activation mutex is taken
    // twice, at creation (which also records an on-demand read) and at completion.
    Object* ReadObjectIntoActivationEntry(int fileIndex, int32_t localID, int32_t instanceID, bool persistent, bool onDemand, LoadProgress* progress);
    // With the activation mutex held: removes the entry, registers and wakes its object, and
    // releases the mutex before the wake-up.
    void RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutex(ThreadedAwakeData& entry);
    // Under the activation mutex, after entries left the queue.
    void NotifyIfActivationQueueEmptied();
    // The caller holds the main lock: the set changes only under both locks.
    bool IsInOnDemandSet(int32_t instanceID) const;
    void DestroyQueuedObjects();

    std::vector<StreamNameSpace, stl_allocator<StreamNameSpace, kMemSerializationId> > m_FileTable;
    std::vector<FileIndexMap, stl_allocator<FileIndexMap, kMemSerializationId> > m_GlobalIndexToFileID;
    std::vector<FileIndexMap, stl_allocator<FileIndexMap, kMemSerializationId> > m_FileIDToGlobalIndex;
    Remapper m_Remapper;
    std::vector<PathRemap, stl_allocator<PathRemap, kMemSerializationId> > m_PathRemaps;
    int m_ReadCacheBlockCount;
    std::deque<int32_t, stl_allocator<int32_t, kMemSerializationId> > m_ReadingFileStack;
    bool m_ReportedReferenceOutsideFile = false;
    PathSet m_MemoryAndCachedPaths;
    Mutex m_MemoryAndCachedPathsMutex;
    Mutex m_Mutex;
    Mutex m_PathRemapsMutex;

    Mutex m_ActivationMutex;
    // Read without the activation mutex by the main thread's per-frame integration, every frame
    // while a loading thread reads: a line of its own keeps those reads off the lines that the
    // loading thread writes for every object (the activation mutex, the queue).
    alignas(64) std::atomic<bool> m_IntegrationAllowed { false };
    // Signalled, under the activation mutex, when the queue runs empty while a loading thread
    // waits for the main thread to integrate it.
    alignas(64) Semaphore m_ActivationQueueEmptied;
    std::atomic<WakeSignal*> m_IntegrationAllowedSignal { nullptr };
    // Owned; held by pointer so that the index's hash table stays out of this header.
    ActivationQueue* m_ActivationQueue;
    InstanceIDSet m_OnDemandThreadLoadedObjects;
};

// Names data files by path; paths that differ only in the case of A-Z name the same file.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int readCacheBlockCount);

    int InsertFileIdentifierInternal(FileIdentifier identifier, bool create) override;
    int InsertPathNameInternal(const KorvaStr& path, bool create) override;
    KorvaStr PathIDToPathNameInternal(int fileIndex) override;
    FileIdentifier PathIDToFileIdentifierInternal(int fileIndex) override;

private:
    std::map<KorvaStr, int, std::less<KorvaStr>, stl_allocator<std::pair<const KorvaStr, int>, kMemSerializationId> > m_PathToFileIndex;
    std::vector<KorvaStr, stl_allocator<KorvaStr, kMemSerializationId> > m_Paths;
};

void InitPathNamePersistentManager();
// Installs the process-wide manager when none is installed; CleanupPersistentManager frees it.
void InitPersistentManager(PersistentManager* manager);
void CleanupPersistentManager();
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
