// The persistent manager's identities (file table, paths, the remapper of instance IDs) and the
// activation queue through which objects read on the loading thread reach the object registry.
#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
PersistentManager* gPersistentManager = nullptr;

PROFILER_INFORMATION(gReadObjectProfile, "Loading.ReadObject", 8);
PROFILER_INFORMATION(gFindInActivationQueueProfile, "Loading.FindInThreadedActivationQueue", 8);
PROFILER_INFORMATION(gAwakeFromLoadProfile, "Loading.AwakeFromLoad", 8);
PROFILER_INFORMATION(gMakeObjectUnpersistentProfile, "Loading.MakeObjectUnpersistent", 8);

const int32_t kStoredIDsAfterManagers = 10000;

char ToLowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

class PersistentManagerLock
{
public:
    explicit PersistentManagerLock(PersistentManager& manager) : m_Manager(manager) { m_Manager.Lock(); }
    ~PersistentManagerLock() { m_Manager.Unlock(); }

private:
    PersistentManager& m_Manager;
};
}

// ---- remapper --------------------------------------------------------------------------------

int32_t Remapper::GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    if (identifier.serializedFileIndex == m_BlockFileIndex)
        return identifier.localIdentifierInFile * 2 + m_BlockFirstID;

    std::pair<IdentifierToInstanceIDMap::iterator, bool> inserted = m_IdentifierToInstanceID.insert(std::make_pair(identifier, 0));
    if (!inserted.second)
        return inserted.first->second;
    m_HighestID += 2;
    inserted.first->second = m_HighestID;
    m_InstanceIDToIdentifier[m_HighestID] = identifier;
    return m_HighestID;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const
{
    if (m_BlockFileIndex != -1 && instanceID >= m_BlockFirstID && instanceID <= m_BlockLastID)
    {
        identifier = SerializedObjectIdentifier(m_BlockFileIndex, (instanceID - m_BlockFirstID) / 2);
        return true;
    }
    InstanceIDToIdentifierMap::const_iterator found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
    {
        identifier = SerializedObjectIdentifier();
        return false;
    }
    identifier = found->second;
    return true;
}

void Remapper::Remove(int32_t instanceID)
{
    InstanceIDToIdentifierMap::iterator found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
        return;
    m_IdentifierToInstanceID.erase(found->second);
    m_InstanceIDToIdentifier.erase(found);
}

// ---- manager ---------------------------------------------------------------------------------

PersistentManager::PersistentManager(int readCacheBlockCount)
    : m_ReadCacheBlockCount(readCacheBlockCount)
{
    // Stored data of older layouts is read with the standard conversions from the start.
    InitializeStdConverters();
}

PersistentManager::~PersistentManager()
{
    CleanupStdConverters();
}

void PersistentManager::Lock() { m_Mutex.lock(); }
void PersistentManager::Unlock() { m_Mutex.unlock(); }

void PersistentManager::AddFileTableEntry()
{
    m_FileTable.push_back(StreamNameSpace());
    m_GlobalIndexToFileID.push_back(FileIndexMap());
    m_FileIDToGlobalIndex.push_back(FileIndexMap());
}

SerializedFile* PersistentManager::GetSerializedFileInternal(int fileIndex)
{
    // Files open on demand once the serialized file reader exists; until then none is open.
    if (fileIndex < 0 || (size_t)fileIndex >= m_FileTable.size())
        return nullptr;
    return m_FileTable[(size_t)fileIndex].stream;
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier)
{
    PersistentManagerLock lock(*this);
    return m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
}

int32_t PersistentManager::SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier)
{
    PersistentManagerLock lock(*this);
    return m_Remapper.GetOrGenerateMemoryID(identifier);
}

int32_t PersistentManager::GetInstanceIDFromPathAndFileID(const KorvaStr& path, int32_t localID)
{
    PersistentManagerLock lock(*this);
    const int fileIndex = InsertPathNameInternal(path, true);
    return m_Remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(fileIndex, localID));
}

KorvaStr PersistentManager::GetPathName(int32_t instanceID)
{
    PersistentManagerLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return KorvaStr();
    return PathIDToPathNameInternal(identifier.serializedFileIndex);
}

int32_t PersistentManager::GetLocalFileID(int32_t instanceID)
{
    PersistentManagerLock lock(*this);
    SerializedObjectIdentifier identifier;
    m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
    return identifier.localIdentifierInFile;
}

int32_t PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(int fileIndex, int32_t fileID, int32_t localID)
{
    if (localID == 0 || fileIndex < 0 || (size_t)fileIndex >= m_FileTable.size())
        return 0;
    int32_t globalIndex = fileIndex;
    if (fileID != 0)
    {
        const FileIndexMap& fileIDToGlobal = m_FileIDToGlobalIndex[(size_t)fileIndex];
        FileIndexMap::const_iterator found = fileIDToGlobal.find(fileID);
        if (found == fileIDToGlobal.end())
            return 0;
        globalIndex = found->second;
    }
    return m_Remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(globalIndex, localID));
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    if (m_ReadingFileStack.empty())
    {
        ErrorString("A file reference was read outside the reading of a file; it reads as a null reference.");
        instanceID = 0;
        return;
    }
    instanceID = LocalSerializedObjectIdentifierToInstanceIDInternal(m_ReadingFileStack.back(), identifier.localSerializedFileIndex, identifier.localIdentifierInFile);
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifierInternal(int32_t instanceID, LocalSerializedObjectIdentifier& identifier)
{
    identifier = LocalSerializedObjectIdentifier();
    SerializedObjectIdentifier global;
    if (instanceID == 0 || !m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, global))
        return;
    if (m_ReadingFileStack.empty())
    {
        ErrorString("A file reference was written outside the writing of a file; it is written as a null reference.");
        return;
    }
    const int32_t currentFile = m_ReadingFileStack.back();
    if (currentFile < 0 || (size_t)currentFile >= m_GlobalIndexToFileID.size())
        return;
    // The file itself is file ID 0, also before its reference table has been read.
    if (global.serializedFileIndex == currentFile)
    {
        identifier.localIdentifierInFile = global.localIdentifierInFile;
        return;
    }
    const FileIndexMap& globalToFileID = m_GlobalIndexToFileID[(size_t)currentFile];
    FileIndexMap::const_iterator found = globalToFileID.find(global.serializedFileIndex);
    if (found != globalToFileID.end())
    {
        identifier.localSerializedFileIndex = found->second;
        identifier.localIdentifierInFile = global.localIdentifierInFile;
        return;
    }
    // A file the current one does not list yet becomes a new external reference of the open file;
    // without an open file there is no reference table to add it to.
    if (GetSerializedFileInternal(currentFile) == nullptr)
    {
        ErrorString("A reference to an object of another file was written while the file is not open; it is written as a null reference.");
        return;
    }
}

void PersistentManager::PushReadingFileInternal(int fileIndex)
{
    m_ReadingFileStack.push_back(fileIndex);
}

void PersistentManager::PopReadingFileInternal()
{
    if (!m_ReadingFileStack.empty())
        m_ReadingFileStack.pop_back();
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    LocalSerializedObjectIdentifierToInstanceIDInternal(identifier, instanceID);
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier)
{
    InstanceIDToLocalSerializedObjectIdentifierInternal(instanceID, identifier);
}

Object* PersistentManager::ReadObject(int32_t instanceID)
{
    PROFILER_AUTO(gReadObjectProfile, nullptr);
    PersistentManagerLock lock(*this);
    Object* object = LoadFromActivationQueue(instanceID);
    if (object != nullptr)
        return object;

    // An object that does not wait in the queue is read from its file (mapped ID, file opens);
    // until the serialized file reader exists no file opens, so there is nothing to read.
    return nullptr;
}

Object* PersistentManager::ReadObjectThreaded(int32_t instanceID)
{
    PersistentManagerLock lock(*this);
    {
        std::lock_guard<std::mutex> activation(m_ActivationMutex);
        ActivationIndex::iterator found = m_ActivationIndex.find(instanceID);
        if (found != m_ActivationIndex.end() && found->second->object != nullptr)
            return found->second->object;
    }
    // Otherwise it is read from its file on this thread and queued for activation; no file
    // opens before the serialized file reader exists.
    return nullptr;
}

bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    PersistentManagerLock lock(*this);
    if (FindInActivationQueue(instanceID))
        return true;
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return false;
    // Available once its file opens and lists the local ID with a registered, concrete class.
    return GetSerializedFileInternal(identifier.serializedFileIndex) != nullptr;
}

void PersistentManager::GetAllFileIDs(const KorvaStr& path, std::vector<int32_t>& localIDs)
{
    PersistentManagerLock lock(*this);
    // The list comes from the open file's object table; no file opens before the serialized
    // file reader exists, so there is nothing to append.
    InsertPathNameInternal(path, true);
    (void)localIDs;
}

int PersistentManager::GetClassIDFromPathAndFileID(const KorvaStr& path, int32_t localID)
{
    PersistentManagerLock lock(*this);
    InsertPathNameInternal(path, true);
    (void)localID;
    return -1;
}

void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    PROFILER_AUTO(gMakeObjectUnpersistentProfile, nullptr);
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;

    PersistentManagerLock lock(*this);
    // With kDestroyFromFile the object is also flagged as removed in its open file; no file is
    // open before the serialized file reader exists.
    (void)mode;
    m_Remapper.Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::DoneLoadingManagers()
{
    if (m_Remapper.m_HighestID <= kStoredIDsAfterManagers - 1)
        m_Remapper.m_HighestID = kStoredIDsAfterManagers;
    Object::DoneLoadingManagers();
}

// ---- activation queue ------------------------------------------------------------------------

ThreadedAwakeData* PersistentManager::CreateThreadActivationQueueEntry(int32_t instanceID)
{
    std::lock_guard<std::mutex> activation(m_ActivationMutex);
    ThreadedAwakeData data;
    data.instanceID = instanceID;
    m_ActivationQueue.push_back(data);
    ActivationQueue::iterator entry = --m_ActivationQueue.end();
    m_ActivationIndex[instanceID] = entry;
    return &*entry;
}

void PersistentManager::SetupThreadActivationQueueObject(ThreadedAwakeData& data, TypeTree* oldType, bool safeLoaded)
{
    if (data.object != nullptr)
    {
        data.oldType = oldType;
        data.safeLoaded = safeLoaded;
        data.object->AwakeFromLoadThreaded();
    }
    std::lock_guard<std::mutex> activation(m_ActivationMutex);
    data.completed = true;
}

bool PersistentManager::FindInActivationQueue(int32_t instanceID)
{
    std::lock_guard<std::mutex> activation(m_ActivationMutex);
    return m_ActivationIndex.find(instanceID) != m_ActivationIndex.end() || m_OnDemandThreadLoadedObjects.count(instanceID) != 0;
}

bool PersistentManager::HasThreadedObjectsToIntegrate()
{
    std::lock_guard<std::mutex> activation(m_ActivationMutex);
    return !m_ActivationQueue.empty();
}

Object* PersistentManager::LoadFromActivationQueue(int32_t instanceID)
{
    PROFILER_AUTO(gFindInActivationQueueProfile, nullptr);
    std::unique_lock<std::mutex> activation(m_ActivationMutex);
    ActivationIndex::iterator found = m_ActivationIndex.find(instanceID);
    if (found == m_ActivationIndex.end())
        return nullptr;
    ActivationQueue::iterator entry = found->second;
    if (!entry->completed)
    {
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        return nullptr;
    }
    Object* object = entry->object;
    m_ActivationQueue.erase(entry);
    m_ActivationIndex.erase(found);
    if (object == nullptr)
        return nullptr;

    Object::RegisterInstanceID(object);
    // The wake-up may dereference further objects and come back here.
    activation.unlock();
    PROFILER_BEGIN(gAwakeFromLoadProfile, object);
    object->AwakeFromLoad(kAwakeLoadedThreaded);
    PROFILER_END;
    return object;
}

// ---- path names ------------------------------------------------------------------------------

PathNamePersistentManager::PathNamePersistentManager(int readCacheBlockCount)
    : PersistentManager(readCacheBlockCount)
{
}

int PathNamePersistentManager::InsertPathNameInternal(const KorvaStr& path, bool create)
{
    KorvaStr key(path);
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = ToLowerASCII(key[i]);

    std::map<KorvaStr, int, std::less<KorvaStr>, stl_allocator<std::pair<const KorvaStr, int>, kMemSerializationId> >::const_iterator found = m_PathToFileIndex.find(key);
    if (found != m_PathToFileIndex.end())
        return found->second;
    if (!create)
        return -1;

    const int fileIndex = (int)m_Paths.size();
    m_PathToFileIndex[key] = fileIndex;
    m_Paths.push_back(path);
    AddFileTableEntry();
    return fileIndex;
}

KorvaStr PathNamePersistentManager::PathIDToPathNameInternal(int fileIndex)
{
    if (fileIndex < 0 || (size_t)fileIndex >= m_Paths.size())
        return KorvaStr();
    return m_Paths[(size_t)fileIndex];
}

// ---- the process-wide manager ----------------------------------------------------------------

void InitPathNamePersistentManager()
{
    if (gPersistentManager == nullptr)
        gPersistentManager = KORVA_NEW(PathNamePersistentManager, MemLabelId(kMemManagerId))(2);
    SetInstanceIDConverter(gPersistentManager);
}

void InitPersistentManager(PersistentManager* manager)
{
    if (gPersistentManager == nullptr)
        gPersistentManager = manager;
    SetInstanceIDConverter(gPersistentManager);
}

void CleanupPersistentManager()
{
    if (GetInstanceIDConverter() == gPersistentManager)
        SetInstanceIDConverter(nullptr);
    KORVA_DELETE(gPersistentManager, MemLabelId(kMemManagerId));
}

PersistentManager& GetPersistentManager() { return *gPersistentManager; }
PersistentManager* GetPersistentManagerPtr() { return gPersistentManager; }
