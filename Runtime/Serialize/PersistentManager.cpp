// The persistent manager's identities (file table, paths, the remapper of instance IDs), the
// opening and closing of data files, object loading on both threads and the activation queue
// through which objects read on the loading thread reach the object registry.
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>
#include <limits>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/TimeSinceStartup.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/ActivationQueue.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/WakeSignal.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
PersistentManager* gPersistentManager = nullptr;

PROFILER_INFORMATION(gReadObjectProfile, "Loading.ReadObject", 8);
PROFILER_INFORMATION(gFindInActivationQueueProfile, "Loading.FindInThreadedActivationQueue", 8);
PROFILER_INFORMATION(gActivationQueueStalledProfile, "Loading.LoadFromActivationQueue stalled [wait for loading operation to finish]", 8);
PROFILER_INFORMATION(gAwakeFromLoadOneProfile, "Loading.AwakeFromLoad", 8);
PROFILER_INFORMATION(gMakeObjectUnpersistentProfile, "Loading.MakeObjectUnpersistent", 8);
PROFILER_INFORMATION(gLockPersistentManagerProfile, "Loading.LockPersistentManager", 8);
PROFILER_INFORMATION(gIDRemappingProfile, "Loading.IDRemapping", 8);
PROFILER_INFORMATION(gLoadFileHeadersProfile, "Loading.LoadFileHeaders", 8);
PROFILER_INFORMATION(gIsObjectAvailableProfile, "Loading.IsObjectAvailaable", 8);

const int32_t kStoredIDsAfterManagers = 10000;
const size_t kReadCacheBlockSize = 7168;
const int32_t kMemoryOrCachedFileOption = kSerializedFilePlayerData;
const char* const kAlreadyLoadedError = "Tryng to load a stream which is already loaded.";

// Folds just the 26 ASCII letters, independent of the locale. Bytes above 127, such as those of a
// UTF-8 sequence, pass unchanged, so two paths that differ in the case of an accented letter stay
// two different keys.
char ToLowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

// Compares the whole path without regard to case. It is given the path as registered, before
// remapping, because an absolute path would not match these relative names. A match adds
// kSerializedFileBuiltinResources to the options with which the file is opened.
bool IsBuiltinResourcesFile(const KorvaStr& path)
{
    return StrICmp(path.c_str(), "library/korva default resources") == 0 || StrICmp(path.c_str(), "library/korva_web_old") == 0
        || StrICmp(path.c_str(), "library/korva editor resources") == 0;
}

// Scoped hold of the manager's mutex. Public methods take it and then call one another, as
// LoadFileCompletely does with LoadFileCompletelyThreaded, so the same thread must be able to take
// that mutex more than once.
class PersistentManagerLock
{
public:
    explicit PersistentManagerLock(PersistentManager& manager) : m_Manager(manager) { m_Manager.Lock(); }
    ~PersistentManagerLock() { m_Manager.Unlock(); }

private:
    PersistentManager& m_Manager;
};

// Takes the mutex, measuring a contended wait under the given sample.
void LockMeasured(Mutex& mutex, ProfilerInformation& sample)
{
    // The uncontended case returns without opening a profiler sample, so the sample shows real
    // waiting and not the count of locks taken.
    if (mutex.TryLock())
        return;
    PROFILER_BEGIN(sample, nullptr);
    mutex.Lock();
    PROFILER_END;
}

// Releases a mutex that the caller has already taken. It does not lock in its constructor, which
// lets LockMeasured do the locking under a chosen sample while each early return still unlocks.
struct MutexUnlocker
{
    explicit MutexUnlocker(Mutex& mutex) : m_Mutex(mutex) {}
    ~MutexUnlocker() { m_Mutex.Unlock(); }
    Mutex& m_Mutex;
};

// Must be called without the activation mutex: the wake-up can dereference other objects, and
// those look-ups take that mutex themselves.
void AwakeLoadedObject(Object& object, AwakeFromLoadMode mode)
{
    PROFILER_BEGIN(gAwakeFromLoadOneProfile, &object);
    object.AwakeFromLoad(mode);
    PROFILER_END;
}

// Frees an object that was read on the loading thread and never reached the object registry.
void DestroyUnregisteredObject(Object* object)
{
    // The creation lock spans both the registry look-up and the deletion, so no other thread that
    // honours it can register the ID between the test and the call that depends on it.
    LockObjectCreation();
    // The ID may by now belong to a different object. If it is free or belongs to this object the
    // first call is used; if another object holds it, the second one is.
    if (Object::IDToPointerThreadSafe(object->GetInstanceID()) == object || Object::IDToPointerThreadSafe(object->GetInstanceID()) == nullptr)
        delete_object_internal(object);
    else
        delete_object_internal_step2(object);
    UnlockObjectCreation();
}
}

// Counts one object as done, whether it was read or skipped. With totalItems 4 and weight 0.5, the
// third call stores 3 * 0.5 / 4 = 0.375. The count is capped at totalItems, so surplus calls
// cannot push the value past weight, and a total of zero reports 1 instead of dividing by zero.
void LoadProgress::ItemProcessed()
{
    processedItems = std::min(processedItems + 1.0f, totalItems);
    if (progress != nullptr)
        *progress = totalItems == 0.0f ? 1.0f : processedItems * weight / totalItems;
}

// ---- remapper --------------------------------------------------------------------------------

bool Remapper::IsInBlock(const SerializedObjectIdentifier& identifier) const
{
    // Only local IDs inside the block map by arithmetic: others would land on IDs of other files.
    return identifier.serializedFileIndex == m_BlockFileIndex && identifier.localIdentifierInFile >= 0
        && identifier.localIdentifierInFile <= (m_BlockLastID - m_BlockFirstID) / 2;
}

// Returns null for a file that has no table. Tables are made by FindOrGenerate when it first
// assigns an ID, so a registered or even an open file can lack one. The pointer is good until
// m_FileTables is resized.
const FileInstanceIDTable* Remapper::FindFileTable(int32_t fileIndex) const
{
    return fileIndex >= 0 && (size_t)fileIndex < m_FileTables.size() ? &m_FileTables[(size_t)fileIndex] : nullptr;
}

// Returns the ID already stored for the object or assigns the next one, 2 above m_HighestID. With
// m_HighestID at 10000 the new ID is 10002. The file's table and the reverse map are filled
// together and must stay in step, since Remove uses one to find the entry in the other.
int32_t Remapper::FindOrGenerate(const SerializedObjectIdentifier& identifier)
{
    // Looked up before anything is made: every object of a file loaded again already has its ID.
    const size_t fileIndex = (size_t)identifier.serializedFileIndex;
    // The index was cast to an unsigned type, so a negative one would become huge and end in an
    // enormous resize below. GetOrGenerateMemoryID turns negative indices away before they get
    // here.
    if (fileIndex < m_FileTables.size())
    {
        const int32_t found = m_FileTables[fileIndex].Find(identifier.localIdentifierInFile);
        if (found != 0)
            return found;
    }
    // A reserved block may have taken the counter up to the last ID an int can hold.
    if (m_HighestID > std::numeric_limits<int32_t>::max() - 2)
    {
        ErrorString(Format("No instance ID is left for object %d of file %d: every ID up to %d is taken.",
            (int)identifier.localIdentifierInFile, (int)identifier.serializedFileIndex, (int)m_HighestID));
        // Zero is the null reference, so running out of IDs makes the reference read as null
        // instead of letting the counter overflow.
        return 0;
    }
    // The vector grows to the highest file index that was given an ID. Files with lower indices
    // get empty tables, which behave like missing ones in the look-ups.
    if (fileIndex >= m_FileTables.size())
        m_FileTables.resize(fileIndex + 1);
    m_HighestID += 2;
    m_FileTables[fileIndex].Insert(identifier.localIdentifierInFile, m_HighestID);
    // IDs are handed out in ascending order, so each new one goes at the end.
    m_InstanceIDToIdentifier.insert_or_assign(m_InstanceIDToIdentifier.end(), m_HighestID, identifier);
    return m_HighestID;
}

// Maps an object to its instance ID, assigning one if needed, without checking that the object
// exists in the file. A negative file index yields 0.
int32_t Remapper::GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex < 0)
        return 0;
    // While a block is active, its file's IDs are computed and not stored. With m_BlockFirstID
    // 10002, local ID 3 gives 3 * 2 + 10002 = 10008. Nothing enters the tables, so these IDs stop
    // resolving once the block is closed.
    if (IsInBlock(identifier))
        return identifier.localIdentifierInFile * 2 + m_BlockFirstID;
    return FindOrGenerate(identifier);
}

void Remapper::GetOrGenerateMemoryIDs(int32_t fileIndex, const int32_t* localIDs, int32_t* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
        instanceIDs[i] = GetOrGenerateMemoryID(SerializedObjectIdentifier(fileIndex, localIDs[i]));
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const
{
    // Inverse of the block arithmetic. For a block from 10002 to 10012, ID 10008 gives (10008 -
    // 10002) / 2 = local ID 3. An odd distance such as 10007 is not one of the block's IDs and
    // goes on to the map.
    if (m_BlockFileIndex != -1 && instanceID >= m_BlockFirstID && instanceID <= m_BlockLastID && (instanceID - m_BlockFirstID) % 2 == 0)
    {
        identifier = SerializedObjectIdentifier(m_BlockFileIndex, (instanceID - m_BlockFirstID) / 2);
        return true;
    }
    InstanceIDToIdentifierMap::const_iterator found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
    {
        // The output is reset on failure, so a caller that ignores the result, as GetLocalFileID
        // does, reads a default identifier and not a leftover value.
        identifier = SerializedObjectIdentifier();
        return false;
    }
    identifier = found->second;
    return true;
}

// Forgets both directions of one mapping. Unknown IDs are ignored, and so are IDs of an active
// block, which have no entry in the map. The table must be updated first, because its key is read
// from the map entry that is erased next.
void Remapper::Remove(int32_t instanceID)
{
    InstanceIDToIdentifierMap::iterator found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
        return;
    m_FileTables[(size_t)found->second.serializedFileIndex].Erase(found->second.localIdentifierInFile);
    m_InstanceIDToIdentifier.erase(found);
}

// Reports the IDs of this file that have an object in the registry at this moment. Objects still
// waiting in the activation queue are not registered yet and do not appear unless their ID is
// found there by other means.
void Remapper::GetAllLoadedObjectsAtPath(int32_t fileIndex, InstanceIDSet& instanceIDs) const
{
    if (const FileInstanceIDTable* table = FindFileTable(fileIndex))
        table->ForEach([&instanceIDs](int32_t, int32_t instanceID) {
            if (Object::IDToPointerThreadSafe(instanceID) != nullptr)
                instanceIDs.insert(instanceID);
        });
}

void Remapper::GetAllIDsAtPath(int32_t fileIndex, InstanceIDSet& instanceIDs) const
{
    if (const FileInstanceIDTable* table = FindFileTable(fileIndex))
        table->ForEach([&instanceIDs](int32_t, int32_t instanceID) { instanceIDs.insert(instanceID); });
}

// Drops the mappings of a whole file and appends the dropped IDs to removed. The reverse map is
// changed during the walk, but the table itself is cleared only afterwards, so the iteration is
// not disturbed. m_HighestID stays, so dropped IDs are not handed out again.
void Remapper::RemoveCompletePathID(int32_t fileIndex, InstanceIDVector& removed)
{
    if (fileIndex < 0 || (size_t)fileIndex >= m_FileTables.size())
        return;
    FileInstanceIDTable& table = m_FileTables[(size_t)fileIndex];
    table.ForEach([this, &removed](int32_t, int32_t instanceID) {
        m_InstanceIDToIdentifier.erase(instanceID);
        removed.push_back(instanceID);
    });
    table.Clear();
}

// ---- manager ---------------------------------------------------------------------------------

PersistentManager::PersistentManager(int readCacheBlockCount)
    : m_ReadCacheBlockCount(readCacheBlockCount)
    , m_ActivationQueue(KORVA_NEW(ActivationQueue, kMemSerialization)())
{
    // Stored data of older layouts is read with the standard conversions from the start.
    InitializeStdConverters();
}

// Objects still in the activation queue are not in the registry and can be reached just through
// the queue. They have to be destroyed before the queue is deleted, or they would leak.
PersistentManager::~PersistentManager()
{
    UnloadStreams();
    DestroyQueuedObjects();
    KORVA_DELETE(m_ActivationQueue, kMemSerialization);
    CleanupStdConverters();
}

void PersistentManager::Lock() { LockMeasured(m_Mutex, gLockPersistentManagerProfile); }
void PersistentManager::Unlock() { m_Mutex.Unlock(); }

// Keeps three vectors the same length, so that one file index is valid in each of them. The
// push_back can move the entries: a reference into m_FileTable must not be used after a path may
// have been registered.
void PersistentManager::AddFileTableEntry()
{
    m_FileTable.push_back(StreamNameSpace());
    m_GlobalIndexToFileID.push_back(FileIndexMap());
    m_FileIDToGlobalIndex.push_back(FileIndexMap());
}

// ---- identities ------------------------------------------------------------------------------

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier)
{
    PROFILER_AUTO(gIDRemappingProfile, nullptr);
    PersistentManagerLock lock(*this);
    return m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
}

int32_t PersistentManager::SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier)
{
    PROFILER_AUTO(gIDRemappingProfile, nullptr);
    PersistentManagerLock lock(*this);
    return m_Remapper.GetOrGenerateMemoryID(identifier);
}

// Registers the path if it is new and assigns an ID if there is none. The file is not opened, so a
// returned ID does not prove that the object exists.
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

// Turns a reference as stored in a file into an instance ID. File ID 0 means the file itself; a
// higher one is looked up in the file's own reference table. If file 4 maps file ID 1 to global
// index 7, the reference (1, 25) becomes object 25 of file 7. Local ID 0 and an unlisted file ID
// both give 0, the null reference.
int32_t PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(int fileIndex, int32_t fileID, int32_t localID)
{
    if (localID == 0 || fileIndex < 0 || (size_t)fileIndex >= m_FileTable.size())
        return 0;
    int32_t globalIndex = fileIndex;
    // File ID 0 skips the table, so references inside the same file resolve even when the table is
    // empty, as it is after CloseFileInternal.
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

// Stored file IDs have a meaning only relative to the file being read, which is the top of
// m_ReadingFileStack. The stack is used because reading one object can start a read from another
// file, after which the outer file has to be current again.
void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    PROFILER_AUTO(gIDRemappingProfile, nullptr);
    if (m_ReadingFileStack.empty())
    {
        // Every reference of every object read this way has the one cause: said once.
        if (!m_ReportedReferenceOutsideFile)
            ErrorString("A file reference was read outside the reading of a file; it reads as a null reference.");
        m_ReportedReferenceOutsideFile = true;
        instanceID = 0;
        return;
    }
    instanceID = LocalSerializedObjectIdentifierToInstanceIDInternal(m_ReadingFileStack.back(), identifier.localSerializedFileIndex, identifier.localIdentifierInFile);
}

// The opposite direction, used while writing. The output starts as a null reference and each early
// return leaves it so; the two fields are filled in only once the target file has a file ID in the
// current file.
void PersistentManager::InstanceIDToLocalSerializedObjectIdentifierInternal(int32_t instanceID, LocalSerializedObjectIdentifier& identifier)
{
    PROFILER_AUTO(gIDRemappingProfile, nullptr);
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
    FileIndexMap& globalToFileID = m_GlobalIndexToFileID[(size_t)currentFile];
    FileIndexMap::const_iterator found = globalToFileID.find(global.serializedFileIndex);
    if (found != globalToFileID.end())
    {
        identifier.localSerializedFileIndex = found->second;
        identifier.localIdentifierInFile = global.localIdentifierInFile;
        return;
    }
    // A file the current one does not list yet becomes a new external reference of the open file;
    // without an open file there is no reference table to add it to.
    SerializedFile* file = m_FileTable[(size_t)currentFile].stream;
    if (file == nullptr)
    {
        ErrorString("A reference to an object of another file was written while the file is not open; it is written as a null reference.");
        return;
    }
    // External references are numbered from 1 in list order. A file that listed two gets a third
    // here, and the new size, 3, is its file ID. PostLoadStreamNameSpace numbers them the same
    // way, so the two must change together. Both maps are updated so that a second reference to
    // the same file reuses the ID.
    file->AddExternalRef(PathIDToFileIdentifierInternal(global.serializedFileIndex));
    const int32_t fileID = (int32_t)file->GetExternalRefs().size();
    globalToFileID[global.serializedFileIndex] = fileID;
    m_FileIDToGlobalIndex[(size_t)currentFile][fileID] = global.serializedFileIndex;
    identifier.localSerializedFileIndex = fileID;
    identifier.localIdentifierInFile = global.localIdentifierInFile;
}

// An ID counts as foreign if it is 0, has no mapping, or no file is being read. No lock is taken;
// the reading stack is meaningful to the thread that is inside the read.
bool PersistentManager::IsInstanceIDFromCurrentFileInternal(int32_t instanceID)
{
    SerializedObjectIdentifier identifier;
    if (instanceID == 0 || m_ReadingFileStack.empty() || !m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return false;
    return identifier.serializedFileIndex == m_ReadingFileStack.back();
}

// Must be paired with PopReadingFileInternal around each read. A missing pop would leave later
// references to be resolved against the wrong file.
void PersistentManager::PushReadingFileInternal(int fileIndex)
{
    m_ReadingFileStack.push_back(fileIndex);
}

void PersistentManager::PopReadingFileInternal()
{
    if (!m_ReadingFileStack.empty())
        m_ReadingFileStack.pop_back();
}

// Entry points of the instance ID converter, which the Init functions install for the process.
// They forward without locking, since the reads in this code that need them run with the manager's
// mutex already held.
void PersistentManager::LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    LocalSerializedObjectIdentifierToInstanceIDInternal(identifier, instanceID);
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier)
{
    InstanceIDToLocalSerializedObjectIdentifierInternal(instanceID, identifier);
}

// Raises the counter to 10000 unless it is already there or higher, so the next assigned ID is
// 10002. Lower IDs stay set apart for what was loaded before this call. A counter above 10000 is
// left alone, because lowering it would hand out IDs twice.
void PersistentManager::DoneLoadingManagers()
{
    if (m_Remapper.m_HighestID <= kStoredIDsAfterManagers - 1)
        m_Remapper.m_HighestID = kStoredIDsAfterManagers;
    Object::DoneLoadingManagers();
}

// ---- files -----------------------------------------------------------------------------------

bool PersistentManager::RemapToAbsolutePathInternal(const KorvaStr& path, KorvaStr& remapped)
{
    // The remaps have a mutex of their own, so a path can be translated without the manager's
    // mutex, which a long background load may be holding.
    Mutex::AutoLock lock(m_PathRemapsMutex);
    for (const PathRemap& remap : m_PathRemaps)
    {
        if (StrICmp(remap.first.c_str(), path.c_str()) == 0)
        {
            remapped = remap.second;
            return true;
        }
    }
    return false;
}

// An explicit remap wins over the general conversion to an absolute path. The remap target is
// returned as it was given, without further conversion.
KorvaStr PersistentManager::RemapToAbsolutePath(const KorvaStr& path)
{
    KorvaStr remapped;
    if (RemapToAbsolutePathInternal(path, remapped))
        return remapped;
    const std::string absolute = PathToAbsolutePath(std::string(path.c_str(), path.size()));
    return KorvaStr(absolute.c_str(), absolute.size());
}

void PersistentManager::SetPathRemap(const KorvaStr& source, const KorvaStr& target)
{
    Mutex::AutoLock lock(m_PathRemapsMutex);
    std::vector<PathRemap, stl_allocator<PathRemap, kMemSerializationId> >::iterator at = m_PathRemaps.begin();
    // The list is kept sorted without regard to case. This finds the first entry that is not less
    // than source, which is either the existing entry or the place to insert a new one.
    while (at != m_PathRemaps.end() && StrICmp(at->first.c_str(), source.c_str()) < 0)
        ++at;
    const bool present = at != m_PathRemaps.end() && StrICmp(at->first.c_str(), source.c_str()) == 0;
    // An empty target means removal. Removing a source that has no remap does nothing.
    if (target.empty())
    {
        if (present)
            m_PathRemaps.erase(at);
        return;
    }
    if (!present)
        m_PathRemaps.insert(at, PathRemap(source, target));
}

// Returns the file's entry and opens the file on first use. If the path is empty, the file is
// missing or its header cannot be read, stream stays null and the next call tries again, so
// callers must test it. The index must be valid, and the returned reference holds only until
// another path is registered.
StreamNameSpace& PersistentManager::GetStreamNameSpaceInternal(int fileIndex)
{
    StreamNameSpace& nameSpace = m_FileTable[(size_t)fileIndex];
    if (nameSpace.stream != nullptr)
        return nameSpace;

    PROFILER_AUTO(gLoadFileHeadersProfile, nullptr);
    const KorvaStr path = PathIDToPathNameInternal(fileIndex);
    if (path.empty())
        return nameSpace;
    const std::string absolute(RemapToAbsolutePath(path).c_str());
    if (!IsFileCreated(absolute))
        return nameSpace;

    SerializedFile* file = KORVA_NEW(SerializedFile, kMemSerialization)();
    const int32_t options = IsBuiltinResourcesFile(path) ? kSerializedFileBuiltinResources : 0;
    // Resource data lies beside the file under its full name plus an extension: for "level0" the
    // code looks for "level0.resG", "level0.res" and "level0.resS". Those that exist get an image,
    // the others keep an empty slot. The order of the extensions is the order of the image
    // indices.
    static const char* const kResourceExtensions[kNbResourceImages] = { "resG", "res", "resS" };
    ResourceImageGroup images;
    for (int i = 0; i < kNbResourceImages; ++i)
    {
        const std::string imagePath = absolute + "." + kResourceExtensions[i];
        if (IsFileCreated(imagePath))
            images.resourceImages[i] = KORVA_NEW(ResourceImage, kMemSerialization)(imagePath.c_str(), i == kStreamingResourceImage);
    }
    // Until the table entry takes them over, the file and its images belong to this function, so a
    // failed open has to free them here.
    if (!file->InitializeRead(absolute, images, kReadCacheBlockSize, (size_t)m_ReadCacheBlockCount, options, 0))
    {
        KORVA_DELETE(file, kMemSerialization);
        for (int i = 0; i < kNbResourceImages; ++i)
            KORVA_DELETE(images.resourceImages[i], kMemSerialization);
        return m_FileTable[(size_t)fileIndex];
    }
    // Registering the file's references may append entries, so the entry is found again.
    m_FileTable[(size_t)fileIndex].stream = file;
    m_FileTable[(size_t)fileIndex].resourceImages = images;
    PostLoadStreamNameSpace(m_FileTable[(size_t)fileIndex], fileIndex);
    return m_FileTable[(size_t)fileIndex];
}

// Gives a newly opened file its tables between stored file IDs and global indices. Referenced
// files are registered by path but not opened; that happens when one of their objects is needed.
void PersistentManager::PostLoadStreamNameSpace(StreamNameSpace& nameSpace, int fileIndex)
{
    SerializedFile* file = nameSpace.stream;
    // The value is raised and not replaced, so local IDs counted earlier under this path are not
    // forgotten when the file is opened again.
    nameSpace.highestID = std::max(nameSpace.highestID, file->GetHighestID());
    // Copied: registering a referenced path appends to the table that nameSpace lies in.
    const SerializedFile::FileIdentifiers externals = file->GetExternalRefs();
    for (size_t k = 0; k < externals.size(); ++k)
    {
        const int32_t global = InsertFileIdentifierInternal(externals[k], true);
        // List position k becomes file ID k + 1, as 0 is the file itself. If the first listed file
        // has global index 7, then file ID 1 maps to 7 and 7 maps back to 1.
        m_GlobalIndexToFileID[(size_t)fileIndex][global] = (int32_t)k + 1;
        m_FileIDToGlobalIndex[(size_t)fileIndex][(int32_t)k + 1] = global;
    }
    // Written after the loop on purpose: should the file list itself as an external, the loop has
    // stored k + 1 for it, and this restores 0 as the ID to write.
    m_GlobalIndexToFileID[(size_t)fileIndex][fileIndex] = 0;
    m_FileIDToGlobalIndex[(size_t)fileIndex][0] = fileIndex;
}

// Opens the file if needed. Null stands for an index out of range as well as for a file that
// cannot be opened, so callers need one check for both.
SerializedFile* PersistentManager::GetSerializedFileInternal(int fileIndex)
{
    if (fileIndex < 0 || (size_t)fileIndex >= m_FileTable.size())
        return nullptr;
    return GetStreamNameSpaceInternal(fileIndex).stream;
}

// Registers the path even if there is no such file, so asking about a missing file still uses up a
// file index.
SerializedFile* PersistentManager::GetSerializedFileInternal(const KorvaStr& path)
{
    return GetSerializedFileInternal(InsertPathNameInternal(path, true));
}

// Frees the file with its resource images and clears its reference tables, which are built anew on
// the next open. The path, its index and the instance IDs in the remapper stay, so objects of a
// file opened again keep the IDs they had.
void PersistentManager::CloseFileInternal(int fileIndex)
{
    StreamNameSpace& nameSpace = m_FileTable[(size_t)fileIndex];
    KORVA_DELETE(nameSpace.stream, kMemSerialization);
    for (int i = 0; i < kNbResourceImages; ++i)
        KORVA_DELETE(nameSpace.resourceImages.resourceImages[i], kMemSerialization);
    m_FileIDToGlobalIndex[(size_t)fileIndex].clear();
    m_GlobalIndexToFileID[(size_t)fileIndex].clear();
}

// Reports the current state without opening the file or registering the path.
bool PersistentManager::IsStreamLoaded(const KorvaStr& path)
{
    PersistentManagerLock lock(*this);
    const int fileIndex = InsertPathNameInternal(path, false);
    return fileIndex != -1 && m_FileTable[(size_t)fileIndex].stream != nullptr;
}

// Unlike IsStreamLoaded this opens the file to look inside. A file that is missing or unreadable
// counts as empty.
bool PersistentManager::IsFileEmpty(const KorvaStr& path)
{
    PersistentManagerLock lock(*this);
    SerializedFile* file = GetSerializedFileInternal(path);
    return file == nullptr || file->IsEmpty();
}

void PersistentManager::ResetHighestFileIDAtPath(const KorvaStr& path)
{
    PersistentManagerLock lock(*this);
    m_FileTable[(size_t)InsertPathNameInternal(path, true)].highestID = 0;
}

// Shared end of the three explicit loads. It takes ownership of file: a failed one is deleted, a
// good one goes into the table. The caller holds the manager's mutex and the path mutex is taken
// inside it; the unload methods use the same order, which must be kept to avoid a deadlock.
bool PersistentManager::RegisterLoadedFile(const KorvaStr& path, int fileIndex, SerializedFile* file, bool loaded)
{
    if (!loaded)
    {
        KORVA_DELETE(file, kMemSerialization);
        return false;
    }
    m_FileTable[(size_t)fileIndex].stream = file;
    PostLoadStreamNameSpace(m_FileTable[(size_t)fileIndex], fileIndex);
    Mutex::AutoLock paths(m_MemoryAndCachedPathsMutex);
    m_MemoryAndCachedPaths.insert(path);
    return true;
}

bool PersistentManager::LoadMemoryBlockStream(const KorvaStr& path, uint8_t** blocks, int startOffset, int endOffset, const char* debugName)
{
    PROFILER_AUTO(gLoadFileHeadersProfile, nullptr);
    PersistentManagerLock lock(*this);
    const int fileIndex = InsertPathNameInternal(path, true);
    // Replacing an open file would free the file its loaded objects and queued reads still use.
    if (m_FileTable[(size_t)fileIndex].stream != nullptr)
    {
        ErrorString(kAlreadyLoadedError);
        return false;
    }
    // The bytes used run from startOffset up to endOffset. An end before the start is refused
    // before the casts to size_t below, where a negative offset would turn into a huge one.
    if (blocks == nullptr || startOffset < 0 || endOffset < startOffset)
    {
        ErrorString(Format("The memory file '%s' has no valid byte range; it is not loaded.", path.c_str()));
        return false;
    }
    SerializedFile* file = KORVA_NEW(SerializedFile, kMemSerialization)();
    // The name falls back to the path the file would have on disk, so a memory file without a
    // debug name can still be recognised.
    const std::string name(debugName != nullptr ? debugName : RemapToAbsolutePath(path).c_str());
    const int32_t options = kMemoryOrCachedFileOption | (IsBuiltinResourcesFile(path) ? kSerializedFileBuiltinResources : 0);
    const bool loaded = file->InitializeMemoryBlocks(name, blocks, (size_t)endOffset, (size_t)startOffset, options);
    return RegisterLoadedFile(path, fileIndex, file, loaded);
}

bool PersistentManager::LoadCachedFile(const KorvaStr& path, const KorvaStr& cachedPath)
{
    PROFILER_AUTO(gLoadFileHeadersProfile, nullptr);
    PersistentManagerLock lock(*this);
    const int fileIndex = InsertPathNameInternal(path, true);
    if (m_FileTable[(size_t)fileIndex].stream != nullptr)
    {
        ErrorString(kAlreadyLoadedError);
        return false;
    }
    const std::string cached(cachedPath.c_str(), cachedPath.size());
    // A cached file that does not exist is an ordinary failure and returns false without an error
    // message, unlike the case of a path that is already loaded.
    if (!IsFileCreated(cached))
        return false;
    SerializedFile* file = KORVA_NEW(SerializedFile, kMemSerialization)();
    const bool loaded = file->InitializeRead(cached, ResourceImageGroup(), kReadCacheBlockSize, (size_t)m_ReadCacheBlockCount, kMemoryOrCachedFileOption, 0);
    // IsMemoryStream need not hold for a file read from disk, so this mark is what makes
    // UnloadNonDirtyStreams leave it open. If it were closed there, the next access would look for
    // a file under path and not under cachedPath.
    if (loaded)
        file->SetIsKept(true);
    return RegisterLoadedFile(path, fileIndex, file, loaded);
}

// Opens the file at externalPath under the identity of path, starting readOffset into it. Its
// refusals are silent: a path that is already open, a negative offset and a missing file each
// return false without a message.
bool PersistentManager::LoadExternalStream(const KorvaStr& path, const KorvaStr& externalPath, int options, int readOffset)
{
    PROFILER_AUTO(gLoadFileHeadersProfile, nullptr);
    PersistentManagerLock lock(*this);
    const int fileIndex = InsertPathNameInternal(path, true);
    const std::string external(externalPath.c_str(), externalPath.size());
    if (m_FileTable[(size_t)fileIndex].stream != nullptr || readOffset < 0 || !IsFileCreated(external))
        return false;
    SerializedFile* file = KORVA_NEW(SerializedFile, kMemSerialization)();
    const bool loaded = file->InitializeRead(external, ResourceImageGroup(), kReadCacheBlockSize, (size_t)m_ReadCacheBlockCount, options, (size_t)readOffset);
    if (loaded)
        file->SetIsKept(true);
    return RegisterLoadedFile(path, fileIndex, file, loaded);
}

// Takes the path mutex alone, so the question can be answered while another thread holds the
// manager's mutex for a long load.
bool PersistentManager::HasMemoryOrCachedSerializedFile(const KorvaStr& path)
{
    Mutex::AutoLock paths(m_MemoryAndCachedPathsMutex);
    return m_MemoryAndCachedPaths.count(path) != 0;
}

// Closes one file and takes it off the list of explicitly loaded paths. Loaded objects and their
// IDs are not touched. A path that is unknown or not open is left as it is.
void PersistentManager::UnloadStream(const KorvaStr& path)
{
    PersistentManagerLock lock(*this);
    const int fileIndex = InsertPathNameInternal(path, false);
    if (fileIndex == -1 || m_FileTable[(size_t)fileIndex].stream == nullptr)
        return;
    CloseFileInternal(fileIndex);
    Mutex::AutoLock paths(m_MemoryAndCachedPathsMutex);
    m_MemoryAndCachedPaths.erase(path);
}

void PersistentManager::UnloadStreams()
{
    PersistentManagerLock lock(*this);
    for (size_t i = 0; i < m_FileTable.size(); ++i)
    {
        if (m_FileTable[i].stream != nullptr)
            CloseFileInternal((int)i);
    }
}

// Closes the files that were supplied explicitly, from memory or marked as kept, and leaves the
// ones opened on demand. It is the counterpart of UnloadNonDirtyStreams, which closes exactly the
// others.
void PersistentManager::UnloadMemoryStreams()
{
    PersistentManagerLock lock(*this);
    for (size_t i = 0; i < m_FileTable.size(); ++i)
    {
        SerializedFile* file = m_FileTable[i].stream;
        if (file != nullptr && (file->IsMemoryStream() || file->IsKept()))
            CloseFileInternal((int)i);
    }
    Mutex::AutoLock paths(m_MemoryAndCachedPathsMutex);
    m_MemoryAndCachedPaths.clear();
}

// Closes files that can be opened again from their own path when next needed. Memory and kept
// files are passed over, since closing them would lose data or a source that the path alone does
// not lead back to.
void PersistentManager::UnloadNonDirtyStreams()
{
    PersistentManagerLock lock(*this);
    int closed = 0;
    int kept = 0;
    for (size_t i = 0; i < m_FileTable.size(); ++i)
    {
        SerializedFile* file = m_FileTable[i].stream;
        if (file == nullptr)
            continue;
        if (file->IsMemoryStream() || file->IsKept())
        {
            ++kept;
            continue;
        }
        CloseFileInternal((int)i);
        ++closed;
    }
    printf_console("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n", closed, kept, 0);
}

// ---- objects of a file -----------------------------------------------------------------------

int PersistentManager::GetSerializedClassID(int32_t instanceID)
{
    PersistentManagerLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return -1;
    SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex);
    if (file == nullptr || !file->IsAvailable(identifier.localIdentifierInFile))
        return -1;
    return file->GetClassID(identifier.localIdentifierInFile);
}

void PersistentManager::GetAllFileIDs(const KorvaStr& path, std::vector<int32_t>& localIDs)
{
    PersistentManagerLock lock(*this);
    SerializedFile* file = GetSerializedFileInternal(path);
    if (file != nullptr)
        file->GetAllFileIDs(&localIDs);
}

int PersistentManager::GetClassIDFromPathAndFileID(const KorvaStr& path, int32_t localID)
{
    PersistentManagerLock lock(*this);
    SerializedFile* file = GetSerializedFileInternal(path);
    if (file == nullptr || !file->IsAvailable(localID))
        return -1;
    return file->GetClassID(localID);
}

// Tells whether ReadObject could be expected to deliver the object. The activation queue is asked
// first because an object read from an active block loses its mapping when the block closes and
// would otherwise be reported as missing.
bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    PROFILER_AUTO(gIsObjectAvailableProfile, nullptr);
    PersistentManagerLock lock(*this);
    if (FindInActivationQueue(instanceID))
        return true;
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return false;
    SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex);
    if (file == nullptr || !file->IsAvailable(identifier.localIdentifierInFile))
        return false;
    const Object::RTTI* rtti = Object::ClassIDToRTTI(file->GetClassID(identifier.localIdentifierInFile));
    // An unknown class or an abstract one cannot be produced as an object, so its stored data does
    // not count as available.
    return rtti != nullptr && !rtti->isAbstract;
}

// The cheap form: a mapping is enough. It does not open the file, so it can return true for an
// object that is no longer stored there.
bool PersistentManager::IsObjectAvailableDontCheckActualFile(int32_t instanceID)
{
    PROFILER_AUTO(gIsObjectAvailableProfile, nullptr);
    PersistentManagerLock lock(*this);
    SerializedObjectIdentifier identifier;
    return m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
}

// Collects the IDs of the objects stored in the file, assigning new ones where needed, and adds
// the loaded objects mapped to it. The second part finds objects that are in memory without being
// in the file. The set removes the overlap.
void PersistentManager::GetInstanceIDsAtPath(const KorvaStr& path, InstanceIDSet& instanceIDs)
{
    PersistentManagerLock lock(*this);
    const int fileIndex = InsertPathNameInternal(path, true);
    SerializedFile* file = GetSerializedFileInternal(fileIndex);
    if (file != nullptr)
    {
        std::vector<int32_t> localIDs;
        file->GetAllFileIDs(&localIDs);
        for (int32_t localID : localIDs)
        {
            const int32_t instanceID = m_Remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(fileIndex, localID));
            if (instanceID != 0)
                instanceIDs.insert(instanceID);
        }
    }
    m_Remapper.GetAllLoadedObjectsAtPath(fileIndex, instanceIDs);
}

void PersistentManager::GetInstanceIDsAtPath(const KorvaStr& path, InstanceIDVector& instanceIDs)
{
    InstanceIDSet found;
    GetInstanceIDsAtPath(path, found);
    instanceIDs.insert(instanceIDs.end(), found.begin(), found.end());
}

int PersistentManager::CountInstanceIDsAtPath(const KorvaStr& path)
{
    InstanceIDSet found;
    GetInstanceIDsAtPath(path, found);
    return (int)found.size();
}

// Looks up the path without registering it and does not open the file, so an unknown path adds
// nothing.
void PersistentManager::GetLoadedInstanceIDsAtPath(const KorvaStr& path, InstanceIDSet& instanceIDs)
{
    PersistentManagerLock lock(*this);
    const int fileIndex = InsertPathNameInternal(path, false);
    if (fileIndex != -1)
        m_Remapper.GetAllLoadedObjectsAtPath(fileIndex, instanceIDs);
}

// Lists the IDs that the remapper has stored for the file, loaded or not. Objects whose ID has not
// been asked for yet are absent, as the file is not consulted.
void PersistentManager::GetPersistentInstanceIDsAtPath(const KorvaStr& path, InstanceIDSet& instanceIDs)
{
    PersistentManagerLock lock(*this);
    const int fileIndex = InsertPathNameInternal(path, true);
    m_Remapper.GetAllIDsAtPath(fileIndex, instanceIDs);
}

// Cuts the link between the file and its IDs; the stored data and the loaded objects remain. False
// means the path is unknown, while a known path without IDs still returns true.
bool PersistentManager::RemoveObjectsFromPath(const KorvaStr& path)
{
    PersistentManagerLock lock(*this);
    const int fileIndex = InsertPathNameInternal(path, false);
    if (fileIndex == -1)
        return false;
    InstanceIDVector removed;
    m_Remapper.RemoveCompletePathID(fileIndex, removed);
    return true;
}

// Detaches an object from its file. An object that is loaded but not persistent has nothing to
// detach and returns early; one that is not loaded still has its mapping removed.
void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    PROFILER_AUTO(gMakeObjectUnpersistentProfile, nullptr);
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;

    PersistentManagerLock lock(*this);
    // The stored data must go before the mapping does, because the mapping is what leads from the
    // instance ID to the file and the local ID.
    if (mode == kDestroyFromFile)
    {
        SerializedObjectIdentifier identifier;
        if (m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        {
            SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex);
            if (file != nullptr)
                file->DestroyObject(identifier.localIdentifierInFile);
        }
    }
    m_Remapper.Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

// Works on a file that is already open and does not open one for the purpose, unlike
// MakeObjectUnpersistent. The mapping is kept.
void PersistentManager::DestroyFromFileInternal(int32_t instanceID)
{
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    SerializedFile* file = m_FileTable[(size_t)identifier.serializedFileIndex].stream;
    if (file != nullptr)
        file->DestroyObject(identifier.localIdentifierInFile);
}

// ---- object loading --------------------------------------------------------------------------

void PersistentManager::ReadObjectFromFileInternal(int fileIndex, int32_t localID, int32_t instanceID, int mode, bool persistent, TypeTree** oldType, bool* safeLoaded, Object** object)
{
    SerializedFile* file = GetSerializedFileInternal(fileIndex);
    if (file == nullptr)
        return;
    PushReadingFileInternal(fileIndex);
    file->ReadObject(localID, instanceID, (ObjectCreationMode)mode, persistent, oldType, safeLoaded, object);
    PopReadingFileInternal();
}

Object* PersistentManager::ReadObject(int32_t instanceID)
{
    PROFILER_AUTO(gReadObjectProfile, nullptr);
    PersistentManagerLock lock(*this);
    Object* object = LoadFromActivationQueue(instanceID);
    if (object != nullptr)
        return object;

    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    TypeTree* oldType = nullptr;
    bool safeLoaded = false;
    ReadObjectFromFileInternal(identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, kCreateOnMainThread, true, &oldType, &safeLoaded, &object);
    if (object != nullptr)
        AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, oldType, kAwakeLoadedFromDisk, safeLoaded, nullptr);
    return object;
}

bool PersistentManager::IsInOnDemandSet(int32_t instanceID) const
{
    return !m_OnDemandThreadLoadedObjects.empty() && m_OnDemandThreadLoadedObjects.count(instanceID) != 0;
}

Object* PersistentManager::ReadObjectIntoActivationEntry(int fileIndex, int32_t localID, int32_t instanceID, bool persistent, bool onDemand, LoadProgress* progress)
{
    // The object's one look-up in its file serves the class, the check and the read.
    SerializedFile* file = GetSerializedFileInternal(fileIndex);
    const SerializedFile::ObjectInfo* info = file != nullptr && file->GetReader() != nullptr ? file->FindAvailableObject(localID) : nullptr;
    Object* object = nullptr;
    if (info != nullptr)
    {
        object = Object::Produce(info->classID, instanceID, kMemBaseObject, kCreateOnLoadingThread);
        if (object == nullptr)
            ErrorString(Format("Could not produce class with ID %d", (int)info->classID));
    }
    ThreadedAwakeData* data;
    {
        Mutex::AutoLock activation(m_ActivationMutex);
        data = &m_ActivationQueue->Add(instanceID);
        data->object = object;
        if (onDemand)
            m_OnDemandThreadLoadedObjects.insert(instanceID);
    }
    TypeTree* oldType = nullptr;
    bool safeLoaded = false;
    if (object != nullptr)
    {
        PushReadingFileInternal(fileIndex);
        file->ReadObject(*info, instanceID, kCreateOnLoadingThread, persistent, &oldType, &safeLoaded, &object);
        PopReadingFileInternal();
    }
    if (progress != nullptr)
        progress->ItemProcessed();
    SetupThreadActivationQueueObject(*data, oldType, safeLoaded);
    return object;
}

Object* PersistentManager::ReadObjectThreaded(int32_t instanceID)
{
    PersistentManagerLock lock(*this);
    {
        Mutex::AutoLock activation(m_ActivationMutex);
        const ThreadedAwakeData* found = m_ActivationQueue->Find(instanceID);
        if (found != nullptr && found->object != nullptr)
            return found->object;
    }
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier) || GetSerializedFileInternal(identifier.serializedFileIndex) == nullptr)
        return nullptr;
    // IDs of the active block stop mapping to their file when its load ends.
    const bool inBlock = identifier.serializedFileIndex == m_Remapper.m_BlockFileIndex;
    return ReadObjectIntoActivationEntry(identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, !inBlock, true, nullptr);
}

void PersistentManager::CheckInstanceIDsLoaded(int32_t* instanceIDs, int count)
{
    {
        Mutex::AutoLock activation(m_ActivationMutex);
        for (int i = 0; i < count && !m_ActivationQueue->IsEmpty(); ++i)
        {
            if (m_ActivationQueue->Find(instanceIDs[i]) != nullptr)
                instanceIDs[i] = 0;
        }
    }
    // The activation mutex is released first: the creation lock comes after it in lock order.
    LockObjectCreation();
    Object::CheckInstanceIDsLoaded(instanceIDs, count);
    UnlockObjectCreation();
}

void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress* progress)
{
    if (count <= 0)
        return;
    PersistentManagerLock lock(*this);
    InstanceIDVector ids(instanceIDs, instanceIDs + count);
    CheckInstanceIDsLoaded(ids.data(), count);
    for (int i = 0; i < count; ++i)
    {
        const int32_t instanceID = ids[(size_t)i];
        SerializedObjectIdentifier identifier;
        if (instanceID == 0 || IsInOnDemandSet(instanceID) || !m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier)
            || GetSerializedFileInternal(identifier.serializedFileIndex) == nullptr)
        {
            if (progress != nullptr)
                progress->ItemProcessed();
            continue;
        }
        ReadObjectIntoActivationEntry(identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, true, false, progress);
    }
    Mutex::AutoLock activation(m_ActivationMutex);
    m_OnDemandThreadLoadedObjects.clear();
}

int PersistentManager::LoadFileCompletelyThreaded(const KorvaStr& path, int32_t* localIDs, int32_t* instanceIDs, int count, bool reserveBlock, LoadProgress* progress)
{
    LockMeasured(m_Mutex, gActivationQueueStalledProfile);
    MutexUnlocker unlock(m_Mutex);

    const int fileIndex = InsertPathNameInternal(path, true);
    SerializedFile* file = GetSerializedFileInternal(fileIndex);
    if (file == nullptr)
        return 1;

    std::vector<int32_t> ownLocalIDs;
    InstanceIDVector ownInstanceIDs;
    if (count == -1)
    {
        file->GetAllFileIDs(&ownLocalIDs);
        count = (int)ownLocalIDs.size();
        ownInstanceIDs.assign((size_t)count, 0);
        localIDs = ownLocalIDs.data();
        instanceIDs = ownInstanceIDs.data();
        if (progress != nullptr)
            progress->totalItems += (float)count;
    }
    if (count < 0 || (count > 0 && (localIDs == nullptr || instanceIDs == nullptr)))
    {
        ErrorString(Format("Loading '%s' was asked for %d objects without their IDs.", path.c_str(), count));
        return 1;
    }

    if (reserveBlock)
    {
        // Every local ID must map into the block, and the block must fit above the IDs handed out.
        int64_t largest = 0;
        for (int i = 0; i < count; ++i)
        {
            if (localIDs[i] < 0)
            {
                ErrorString(Format("The data file '%s' holds the object path ID %d, which cannot be given an instance ID; the file is not loaded.", path.c_str(), (int)localIDs[i]));
                return 1;
            }
            largest = std::max(largest, (int64_t)localIDs[i]);
        }
        const int64_t lastID = (int64_t)m_Remapper.m_HighestID + 2 + 2 * largest;
        if (lastID > std::numeric_limits<int32_t>::max() - 2)
        {
            ErrorString(Format("The data file '%s' holds object path IDs up to %lld, more than instance IDs can be given for; the file is not loaded.", path.c_str(), (long long)largest));
            return 1;
        }
        m_Remapper.m_BlockFirstID = m_Remapper.m_HighestID + 2;
        m_Remapper.m_BlockLastID = m_Remapper.m_HighestID = (int32_t)lastID;
        m_Remapper.m_BlockFileIndex = fileIndex;
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = localIDs[i] * 2 + m_Remapper.m_BlockFirstID;
    }
    else
    {
        m_Remapper.GetOrGenerateMemoryIDs(fileIndex, localIDs, instanceIDs, count);
        CheckInstanceIDsLoaded(instanceIDs, count);
    }

    PushReadingFileInternal(fileIndex);
    for (int i = 0; i < count; ++i)
    {
        if (instanceIDs[i] == 0 || IsInOnDemandSet(instanceIDs[i]))
        {
            if (progress != nullptr)
                progress->ItemProcessed();
            continue;
        }
        // A reference read inside may have opened further files; the file stays where it is.
        ReadObjectIntoActivationEntry(fileIndex, localIDs[i], instanceIDs[i], !reserveBlock, false, progress);
    }
    PopReadingFileInternal();
    {
        Mutex::AutoLock activation(m_ActivationMutex);
        m_OnDemandThreadLoadedObjects.clear();
    }
    if (reserveBlock)
    {
        m_Remapper.m_BlockFirstID = m_Remapper.m_BlockLastID = 0;
        m_Remapper.m_BlockFileIndex = -1;
    }
    return 0;
}

int PersistentManager::LoadFileCompletely(const KorvaStr& path)
{
    PersistentManagerLock lock(*this);
    const int result = LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, nullptr);
    IntegrateAllThreadedObjects();
    return result;
}

bool PersistentManager::ReloadFromDisk(Object* object)
{
    PROFILER_AUTO(gReadObjectProfile, object);
    PersistentManagerLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (object == nullptr || !m_Remapper.InstanceIDToSerializedObjectIdentifier(object->GetInstanceID(), identifier))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    if (GetSerializedFileInternal(identifier.serializedFileIndex) == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    TypeTree* oldType = nullptr;
    bool safeLoaded = false;
    Object* target = object;
    ReadObjectFromFileInternal(identifier.serializedFileIndex, identifier.localIdentifierInFile, object->GetInstanceID(), kCreateOnMainThread, true, &oldType, &safeLoaded, &target);
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, oldType, kAwakeLoadedFromDisk, safeLoaded, nullptr);
    return true;
}

// ---- activation queue ------------------------------------------------------------------------

ThreadedAwakeData* PersistentManager::CreateThreadActivationQueueEntry(int32_t instanceID)
{
    Mutex::AutoLock activation(m_ActivationMutex);
    return &m_ActivationQueue->Add(instanceID);
}

void PersistentManager::SetupThreadActivationQueueObject(ThreadedAwakeData& data, TypeTree* oldType, bool safeLoaded)
{
    // Only the thread that made the entry sets its object, so it reads it without the mutex;
    // other threads look at entries under the mutex, so the results are stored under it, in the
    // one hold that completes the entry.
    if (data.object != nullptr)
        data.object->AwakeFromLoadThreaded();
    Mutex::AutoLock activation(m_ActivationMutex);
    if (data.object != nullptr)
    {
        data.oldType = oldType;
        data.safeLoaded = safeLoaded;
    }
    data.completed = true;
}

bool PersistentManager::FindInActivationQueue(int32_t instanceID)
{
    Mutex::AutoLock activation(m_ActivationMutex);
    return m_ActivationQueue->Find(instanceID) != nullptr || m_OnDemandThreadLoadedObjects.count(instanceID) != 0;
}

Object* PersistentManager::GetFromActivationQueue(int32_t instanceID)
{
    Mutex::AutoLock activation(m_ActivationMutex);
    const ThreadedAwakeData* found = m_ActivationQueue->Find(instanceID);
    return found != nullptr ? found->object : nullptr;
}

bool PersistentManager::HasThreadedObjectsToIntegrate()
{
    Mutex::AutoLock activation(m_ActivationMutex);
    return !m_ActivationQueue->IsEmpty();
}

void PersistentManager::RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutex(ThreadedAwakeData& entry)
{
    // Taken before the entry goes: it must not be read after Remove.
    Object* object = entry.object;
    m_ActivationQueue->Remove(entry);
    NotifyIfActivationQueueEmptied();
    if (object == nullptr)
    {
        m_ActivationMutex.Unlock();
        return;
    }
    Object::RegisterInstanceID(object);
    // The wake-up may dereference further objects and come back to the queue.
    m_ActivationMutex.Unlock();
    AwakeLoadedObject(*object, kAwakeLoadedThreaded);
}

Object* PersistentManager::LoadFromActivationQueue(int32_t instanceID)
{
    PROFILER_AUTO(gFindInActivationQueueProfile, nullptr);
    LockMeasured(m_ActivationMutex, gActivationQueueStalledProfile);
    ThreadedAwakeData* found = m_ActivationQueue->Find(instanceID);
    if (found == nullptr)
    {
        m_ActivationMutex.Unlock();
        return nullptr;
    }
    if (!found->completed)
    {
        m_ActivationMutex.Unlock();
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        return nullptr;
    }
    Object* object = found->object;
    RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutex(*found);
    return object;
}

void PersistentManager::NotifyIfActivationQueueEmptied()
{
    if (m_ActivationQueue->IsEmpty() && m_IntegrationAllowed.load())
        m_ActivationQueueEmptied.Signal();
}

void PersistentManager::AllowIntegrationWithTimeoutAndWait()
{
    {
        Mutex::AutoLock activation(m_ActivationMutex);
        m_IntegrationAllowed.store(true);
    }
    if (WakeSignal* allowed = m_IntegrationAllowedSignal.load())
        allowed->Signal();
    // Woken when the main thread has integrated the last object, not on a polling period that
    // would hold every background load for up to a tenth of a second after its work is done.
    for (;;)
    {
        {
            Mutex::AutoLock activation(m_ActivationMutex);
            if (m_ActivationQueue->IsEmpty())
                break;
        }
        m_ActivationQueueEmptied.WaitForSignal();
    }
    Mutex::AutoLock activation(m_ActivationMutex);
    m_IntegrationAllowed.store(false);
}

void PersistentManager::IntegrateThreadedObjects(float budgetSeconds)
{
    if (!m_IntegrationAllowed.load() || !m_ActivationMutex.TryLock())
        return;
    if (m_ActivationQueue->IsEmpty() || !m_IntegrationAllowed.load())
    {
        m_ActivationMutex.Unlock();
        return;
    }
    // Room for the whole queue at once: registering one by one would rebuild the map at every
    // doubling. The creation lock comes after the activation mutex in lock order.
    LockObjectCreation();
    Object::ReserveInstanceIDsNoLock(m_ActivationQueue->Size());
    UnlockObjectCreation();
    const double start = GetTimeSinceStartup();
    for (;;)
    {
        ThreadedAwakeData& front = *m_ActivationQueue->Front();
        if (!front.completed)
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            break;
        }
        RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutex(front);
        if (!m_IntegrationAllowed.load() || !m_ActivationMutex.TryLock())
            return;
        if (m_ActivationQueue->IsEmpty() || GetTimeSinceStartup() - start > (double)budgetSeconds)
            break;
    }
    m_ActivationMutex.Unlock();
}

void PersistentManager::PrepareAllThreadedObjectsStep1(AwakeFromLoadQueue& queue)
{
    LockMeasured(m_ActivationMutex, gActivationQueueStalledProfile);
    queue.Reserve(m_ActivationQueue->Size());
    m_ActivationQueue->ForEach([&queue](ThreadedAwakeData& data) {
        if (data.object != nullptr)
            queue.Add(*data.object, data.oldType, data.safeLoaded);
    });
    m_ActivationQueue->Clear();
    NotifyIfActivationQueueEmptied();
    m_ActivationMutex.Unlock();
}

void PersistentManager::IntegrateAllThreadedObjectsStep2(AwakeFromLoadQueue& queue)
{
    queue.PersistentManagerAwakeFromLoad(kAwakeLoadedThreaded);
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    PrepareAllThreadedObjectsStep1(queue);
    queue.RegisterObjectInstanceIDs();
    IntegrateAllThreadedObjectsStep2(queue);
}

void PersistentManager::DestroyQueuedObjects()
{
    Mutex::AutoLock activation(m_ActivationMutex);
    m_ActivationQueue->ForEach([](ThreadedAwakeData& data) {
        if (data.object != nullptr)
            DestroyUnregisteredObject(data.object);
    });
    m_ActivationQueue->Clear();
    NotifyIfActivationQueueEmptied();
    m_OnDemandThreadLoadedObjects.clear();
}

// ---- path names ------------------------------------------------------------------------------

PathNamePersistentManager::PathNamePersistentManager(int readCacheBlockCount)
    : PersistentManager(readCacheBlockCount)
{
}

int PathNamePersistentManager::InsertFileIdentifierInternal(FileIdentifier identifier, bool create)
{
    return InsertPathNameInternal(identifier.pathName, create);
}

FileIdentifier PathNamePersistentManager::PathIDToFileIdentifierInternal(int fileIndex)
{
    FileIdentifier identifier;
    identifier.pathName = PathIDToPathNameInternal(fileIndex);
    identifier.type = FileIdentifier::kNonAssetType;
    return identifier;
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
