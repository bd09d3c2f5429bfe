// The persistent manager: the one owner of the data files and the one place that knows which
// instance ID stands for which stored object (file, local ID). It hands out the positive
// instance IDs of stored objects and brings objects that the loading thread has read into the
// object registry when the main thread first needs them.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Serialize/InstanceIDConversion.h"

class Object;
class SerializedFile;
class TypeTree;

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

// The instance IDs of stored objects: positive and even, handed out in steps of 2.
class Remapper
{
public:
    int32_t GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier);
    bool InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const;
    void Remove(int32_t instanceID);

    typedef std::map<SerializedObjectIdentifier, int32_t, std::less<SerializedObjectIdentifier>, stl_allocator<std::pair<const SerializedObjectIdentifier, int32_t>, kMemSerializationId> > IdentifierToInstanceIDMap;
    typedef std::map<int32_t, SerializedObjectIdentifier, std::less<int32_t>, stl_allocator<std::pair<const int32_t, SerializedObjectIdentifier>, kMemSerializationId> > InstanceIDToIdentifierMap;

    IdentifierToInstanceIDMap m_IdentifierToInstanceID;
    InstanceIDToIdentifierMap m_InstanceIDToIdentifier;
    int32_t m_HighestID = 0;
    // While a whole file loads, its IDs are a block computed from local IDs, with no map entries.
    int32_t m_BlockFirstID = 0;
    int32_t m_BlockLastID = 0;
    int32_t m_BlockFileIndex = -1;
};

// One entry of the file table; the file is opened on demand and may be closed again.
struct StreamNameSpace
{
    SerializedFile* stream = nullptr;
    int32_t highestID = 0;
};

// An object read on the loading thread, waiting for the main thread to register and wake it.
struct ThreadedAwakeData
{
    int32_t instanceID = 0;
    TypeTree* oldType = nullptr;
    Object* object = nullptr;
    bool safeLoaded = false;
    bool completed = false;
};

// While it exists, the manager is the converter of stored references (InstanceIDConversion.h).
class PersistentManager : public InstanceIDConverter
{
public:
    explicit PersistentManager(int readCacheBlockCount);
    ~PersistentManager() override;

    // File identities: the concrete manager names files by path.
    virtual int InsertPathNameInternal(const KorvaStr& path, bool create) = 0;
    virtual KorvaStr PathIDToPathNameInternal(int fileIndex) = 0;

    // The main lock, recursive; the operations below take it for their whole run.
    void Lock();
    void Unlock();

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
    // or an ID with no file. The caller holds the lock.
    void InstanceIDToLocalSerializedObjectIdentifierInternal(int32_t instanceID, LocalSerializedObjectIdentifier& identifier);

    // Reading or writing an object's data brackets it with these, so that the references in it
    // resolve relative to its file; reads nest. The caller holds the lock.
    void PushReadingFileInternal(int fileIndex);
    void PopReadingFileInternal();

    // InstanceIDConverter: the conversions of every reference read or written with file
    // references; they run inside a read or write that holds the lock.
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID) override;
    void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier) override;

    // Main thread: the object taken from the activation queue, or read from its file.
    Object* ReadObject(int32_t instanceID);
    // Other threads: the object read earlier and not yet integrated, or read now.
    Object* ReadObjectThreaded(int32_t instanceID);
    bool IsObjectAvailable(int32_t instanceID);
    // The object table of the file at path (opened on demand): the local IDs of its objects of
    // registered classes in stored order, and the stored class ID of one. Nothing and -1 while
    // the file cannot be opened. Virtual so that tests can serve a stored file's table.
    virtual void GetAllFileIDs(const KorvaStr& path, std::vector<int32_t>& localIDs);
    virtual int GetClassIDFromPathAndFileID(const KorvaStr& path, int32_t localID);
    void MakeObjectUnpersistent(int32_t instanceID, int mode);
    // After the global managers: stored objects continue from 10002, run-time ones from -10002.
    void DoneLoadingManagers();

    // Activation queue (loading thread creates and completes, main thread integrates).
    ThreadedAwakeData* CreateThreadActivationQueueEntry(int32_t instanceID);
    void SetupThreadActivationQueueObject(ThreadedAwakeData& data, TypeTree* oldType, bool safeLoaded);
    bool FindInActivationQueue(int32_t instanceID);
    Object* LoadFromActivationQueue(int32_t instanceID);
    bool HasThreadedObjectsToIntegrate();

protected:
    // Registers the file table entry and its two reference maps for a new file index.
    void AddFileTableEntry();

private:
    SerializedFile* GetSerializedFileInternal(int fileIndex);

    typedef std::map<int32_t, int32_t, std::less<int32_t>, stl_allocator<std::pair<const int32_t, int32_t>, kMemSerializationId> > FileIndexMap;
    typedef std::list<ThreadedAwakeData, stl_allocator<ThreadedAwakeData, kMemSerializationId> > ActivationQueue;
    typedef std::map<int32_t, ActivationQueue::iterator, std::less<int32_t>, stl_allocator<std::pair<const int32_t, ActivationQueue::iterator>, kMemSerializationId> > ActivationIndex;

    std::vector<StreamNameSpace, stl_allocator<StreamNameSpace, kMemSerializationId> > m_FileTable;
    std::vector<FileIndexMap, stl_allocator<FileIndexMap, kMemSerializationId> > m_GlobalIndexToFileID;
    std::vector<FileIndexMap, stl_allocator<FileIndexMap, kMemSerializationId> > m_FileIDToGlobalIndex;
    Remapper m_Remapper;
    int m_ReadCacheBlockCount;
    std::deque<int32_t, stl_allocator<int32_t, kMemSerializationId> > m_ReadingFileStack;
    std::recursive_mutex m_Mutex;

    std::mutex m_ActivationMutex;
    bool m_IntegrationAllowed = false;
    ActivationQueue m_ActivationQueue;
    ActivationIndex m_ActivationIndex;
    std::set<int32_t, std::less<int32_t>, stl_allocator<int32_t, kMemSerializationId> > m_OnDemandThreadLoadedObjects;
};

// Names data files by path; paths that differ only in the case of A-Z name the same file.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int readCacheBlockCount);

    int InsertPathNameInternal(const KorvaStr& path, bool create) override;
    KorvaStr PathIDToPathNameInternal(int fileIndex) override;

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
