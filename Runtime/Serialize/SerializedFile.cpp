// Reading a data file: the header and its accepted ranges, the metadata (type trees, object
// table, external references) parsed within the bounds of its block, and the reading of one
// object on the fast path or through the tolerant reader.
#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

const char* const kKorvaTextMagicString = "%YAML 1.1";
const char* const kKorvaVersion = "4.3.3f1";
const char* const kAssetBundleVersionNumber = "1";

namespace
{
const size_t kMemoryBlockSize = 102400;
const uint32_t kInvalidMetadataSize = 0xFFFFFFFFu;
// Files of this engine version store meshes in a layout that the mesh reads itself.
const char* const kMeshFastPathEngineVersion = "3.5.0f5";
const int kRenumberedClassID = 1012;
const int kRenumberedClassNewID = 1011;
const int kScriptComponentClassID = 114;
const int kAllHideFlags = 0xF;

const int32_t kAcceptedTargetPlatforms[] = { 2, 3, 4, 5, 6, 7, 14, 16, 17, 19, 21, 22, 23, 24, 25, 27 };

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return ((uint32_t)bytes[0] << 24) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 8) | (uint32_t)bytes[3];
}

bool StartsWith(const KorvaStr& text, const char* prefix)
{
    const size_t length = strlen(prefix);
    return text.size() >= length && memcmp(text.data(), prefix, length) == 0;
}

// The running engine wrote the file when the version matches exactly, or when an asset bundle's
// version text carries the current bundle format number after its first line feed.
bool IsRunningEngineVersion(const KorvaStr& version)
{
    if (version == kKorvaVersion)
        return true;
    const size_t lineFeed = version.find('\n');
    return lineFeed != KorvaStr::npos && version.compare(lineFeed + 1, KorvaStr::npos, kAssetBundleVersionNumber) == 0;
}

// Numbers and strings of the metadata block, each checked to lie wholly inside the block.
class MetadataReader
{
public:
    MetadataReader(const uint8_t* begin, const uint8_t* end, bool swapEndian) : m_Cursor(begin), m_End(end), m_Swap(swapEndian) {}

    template<class T>
    bool Read(T& value)
    {
        if ((size_t)(m_End - m_Cursor) < sizeof(T))
            return false;
        memcpy(&value, m_Cursor, sizeof(T));
        if (m_Swap)
            SwapEndianBytes(value);
        m_Cursor += sizeof(T);
        return true;
    }

    // Runs to the zero byte; a string that reaches the end of the block ends there.
    void ReadString(KorvaStr& text)
    {
        if (m_Cursor == m_End)
        {
            text.clear();
            return;
        }
        const uint8_t* terminator = static_cast<const uint8_t*>(memchr(m_Cursor, 0, (size_t)(m_End - m_Cursor)));
        const uint8_t* stop = terminator != nullptr ? terminator : m_End;
        text.assign(reinterpret_cast<const char*>(m_Cursor), (size_t)(stop - m_Cursor));
        m_Cursor = terminator != nullptr ? terminator + 1 : m_End;
    }

    // A stored count is refused when its entries could not fit in the bytes left.
    bool ReadCount(int32_t& count, size_t minimumEntryBytes)
    {
        if (!Read(count))
            return false;
        return count >= 0 && (size_t)count <= BytesLeft() / minimumEntryBytes;
    }

    size_t BytesLeft() const { return (size_t)(m_End - m_Cursor); }
    const uint8_t*& Cursor() { return m_Cursor; }
    const uint8_t* End() const { return m_End; }

private:
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Swap;
};

// The fewest bytes one stored type-tree node takes in a format version: two empty strings and
// its numbers.
size_t MinimumTypeTreeNodeBytes(int version)
{
    if (version == 3)
        return 2 + 4 * 4;
    if (version == 2)
        return 2 + 7 * 4;
    return 2 + 6 * 4;
}

size_t MinimumExternalBytes(int version)
{
    size_t bytes = 1;
    if (version >= 5)
        bytes += 16 + 4;
    if (version >= 6)
        bytes += 1;
    return bytes;
}

void OutOfBoundsReadingError(int classID, uint32_t expected, size_t read)
{
    if (classID == kScriptComponentClassID)
        ErrorString(Format("A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\nDid you #ifdef KORVA_EDITOR a section of your serialized properties in any of your scripts?", (int)read, (int)expected));
    else
        ErrorString(Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)", Object::ClassIDToString(classID), (int)read, (int)expected));
}

bool EntryLess(const SerializedFile::ObjectEntry& entry, int32_t fileID)
{
    return entry.first < fileID;
}

bool EntryOrder(const SerializedFile::ObjectEntry& a, const SerializedFile::ObjectEntry& b)
{
    return a.first < b.first;
}
}

int RemapClassIDToNewClassID(int classID)
{
    return classID == kRenumberedClassID ? kRenumberedClassNewID : classID;
}

bool IsSerializedFileTextFile(const std::string& path)
{
    const size_t length = strlen(kKorvaTextMagicString);
    char start[16] = {};
    File file;
    if (!file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail))
        return false;
    const int64_t read = file.Read(start, (int64_t)length);
    file.Close();
    return read == (int64_t)length && memcmp(start, kKorvaTextMagicString, length) == 0;
}

bool IsSerializedFileTargetPlatformAccepted(int32_t platform)
{
    for (int32_t accepted : kAcceptedTargetPlatforms)
    {
        if (accepted == platform)
            return true;
    }
    return false;
}

// ---- Type --------------------------------------------------------------------------------------

SerializedFile::Type::~Type()
{
    KORVA_DELETE(m_OldType, kMemTypeTree);
    KORVA_DELETE(m_NewType, kMemTypeTree);
}

void SerializedFile::Type::SetOldType(TypeTree* tree)
{
    if (tree != m_OldType)
        KORVA_DELETE(m_OldType, kMemTypeTree);
    m_OldType = tree;
    m_Equals = m_OldType != nullptr && m_NewType != nullptr && IsStreamedBinaryCompatbile(*m_OldType, *m_NewType);
}

void SerializedFile::Type::SetNewType(TypeTree* tree)
{
    if (tree != m_NewType)
        KORVA_DELETE(m_NewType, kMemTypeTree);
    m_NewType = tree;
    m_Equals = m_OldType != nullptr && m_NewType != nullptr && IsStreamedBinaryCompatbile(*m_OldType, *m_NewType);
}

// ---- opening -----------------------------------------------------------------------------------

SerializedFile::SerializedFile() = default;

SerializedFile::~SerializedFile()
{
    KORVA_DELETE(m_ReadFile, kMemFile);
}

void SerializedFile::SetOptions(int32_t options)
{
    m_Options = options | kSerializedFilePlayerData;
    // Only a seed: the header's endianness byte decides.
    m_FileEndianess = (options & kTransferSwapEndian) != 0;
}

bool SerializedFile::InitializeRead(const std::string& path, const ResourceImageGroup& resourceImages, size_t cacheSize, size_t cacheCount, int32_t options, size_t readOffset)
{
    if (cacheSize == 0 || cacheSize % 4 != 0)
    {
        ErrorString(Format("Data file '%s' cannot be read in blocks of %zu bytes.", path.c_str(), cacheSize));
        return false;
    }
    m_Name = path;
    m_ReadOffset = readOffset;
    KORVA_DELETE(m_ReadFile, kMemFile);
    m_ReadFile = KORVA_NEW(FileCacherRead, kMemFile)(path, cacheSize, cacheCount);
    m_ResourceImageGroup = resourceImages;
    SetOptions(options);
    return ReadHeader();
}

bool SerializedFile::InitializeMemoryBlocks(const std::string& name, uint8_t** blocks, size_t length, size_t readOffset, int32_t options)
{
    m_Name = name;
    m_MemoryStream = true;
    m_ReadOffset = readOffset;
    KORVA_DELETE(m_ReadFile, kMemFile);
    m_ReadFile = KORVA_NEW(MemoryCacherReadBlocks, kMemFile)(blocks, length, kMemoryBlockSize);
    SetOptions(options);
    return ReadHeader();
}

void SerializedFile::AttachReader(CacheReaderBase* reader, size_t readOffset)
{
    KORVA_DELETE(m_ReadFile, kMemFile);
    m_ReadFile = reader;
    m_ReadOffset = readOffset;
}

bool SerializedFile::FinalizeInit(int32_t options)
{
    if (m_ReadFile == nullptr)
        return true;
    SetOptions(options);
    return ReadHeader();
}

bool SerializedFile::ReportBadHeader(const char* problem, const char* cause) const
{
    ErrorString(Format("The data file '%s' is %s: %s.", GetNicePath(*m_ReadFile).c_str(), problem, cause));
    return false;
}

bool SerializedFile::ReadHeader()
{
    const size_t available = m_ReadFile->GetFileLength();
    if (m_ReadOffset > available || available - m_ReadOffset < kSerializedFileHeaderSize)
        return ReportBadHeader("truncated", "it is shorter than a data file's header");
    const size_t fileBytes = available - m_ReadOffset;

    uint8_t header[kSerializedFileHeaderSize];
    ReadFileCache(*m_ReadFile, header, m_ReadOffset, sizeof(header));
    const uint32_t metadataSize = ReadBigEndian32(header + 0);
    const uint32_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    const uint32_t dataOffset = ReadBigEndian32(header + 12);

    if (metadataSize == kInvalidMetadataSize)
        return ReportBadHeader("corrupt", "its header marks it as unfinished");
    if (version == 1 || version > kCurrentSerializedFileFormat)
        return ReportBadHeader("corrupt", Format("its format version %u is not one this player reads", version).c_str());
    // The header states the file's size: fewer bytes on disk means the file was cut short.
    if (fileSize > fileBytes)
        return ReportBadHeader("truncated", Format("its header states %u bytes but %zu are present", fileSize, fileBytes).c_str());

    size_t metadataStart;
    size_t metadataLength;
    size_t endOfObjectData;
    uint32_t usedDataOffset;
    uint8_t endianess;
    if (version == kCurrentSerializedFileFormat)
    {
        if (dataOffset > fileSize)
            return ReportBadHeader("corrupt", "its object data starts past its end");
        // The metadata block follows the header inside the file.
        if (fileSize < kSerializedFileHeaderSize || metadataSize > fileSize - kSerializedFileHeaderSize)
            return ReportBadHeader("corrupt", "its metadata does not fit inside it");
        endianess = header[16];
        metadataStart = kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        endOfObjectData = fileSize;
        usedDataOffset = dataOffset;
    }
    else
    {
        if (metadataSize == 0 || metadataSize > fileSize)
            return ReportBadHeader("corrupt", "its metadata does not fit inside it");
        ReadFileCache(*m_ReadFile, &endianess, m_ReadOffset + fileSize - metadataSize, 1);
        // The metadata size counts the endianness byte at its head.
        metadataStart = (size_t)fileSize - metadataSize + 1;
        metadataLength = (size_t)metadataSize - 1;
        endOfObjectData = (size_t)fileSize - metadataSize;
        usedDataOffset = 0;
    }
    if (endianess > 1)
        return ReportBadHeader("corrupt", Format("its byte order mark %u is neither 0 nor 1", (unsigned)endianess).c_str());
    m_FileEndianess = endianess != 0;
    m_FormatVersion = (int)version;

    dynamic_array<uint8_t> metadata(kMemTempAlloc);
    metadata.resize_uninitialized(metadataLength);
    if (metadataLength > 0)
        ReadFileCache(*m_ReadFile, metadata.data(), m_ReadOffset + metadataStart, metadataLength);
    const bool success = ReadMetadata(metadata.data(), metadata.data() + metadataLength, endOfObjectData, usedDataOffset);
    if (!success)
        ErrorString(Format("Failed to read file '%s' because it is corrupted.", GetNicePath(*m_ReadFile).c_str()));
    return success;
}

bool SerializedFile::ReadMetadata(const uint8_t* begin, const uint8_t* end, size_t endOfObjectData, uint32_t dataOffset)
{
    const int version = m_FormatVersion;
    MetadataReader reader(begin, end, m_FileEndianess);

    if (version >= 7)
        reader.ReadString(m_EngineVersion);

    if (version >= 8)
    {
        if (!reader.Read(m_TargetPlatform))
            return false;
        if (!IsSerializedFileTargetPlatformAccepted(m_TargetPlatform))
        {
            ErrorString(Format("The file can not be loaded because it was created for another build target that is not compatible with this platform.\nPlease make sure to build asset bundles using the build target platform that it is used by.\nFile's Build target is: %d\n", m_TargetPlatform));
            return false;
        }
    }

    int32_t typeCount;
    if (!reader.ReadCount(typeCount, 4 + MinimumTypeTreeNodeBytes(version)))
        return false;
    for (int32_t i = 0; i < typeCount; ++i)
    {
        int32_t typeKey;
        if (!reader.Read(typeKey))
            return false;
        typeKey = RemapClassIDToNewClassID(typeKey);
        TypeTree* tree = KORVA_NEW(TypeTree, kMemTypeTree)();
        if (!ReadTypeTree(*tree, reader.Cursor(), reader.End(), version, m_FileEndianess))
        {
            KORVA_DELETE(tree, kMemTypeTree);
            return false;
        }
        m_Type[typeKey].SetOldType(tree);
    }
    m_HasTypeTrees = typeCount > 0;

    int32_t longPathIDs = 0;
    if (version >= 7 && !reader.Read(longPathIDs))
        return false;

    const size_t pathIDBytes = longPathIDs != 0 ? 8 : 4;
    int32_t objectCount;
    if (!reader.ReadCount(objectCount, pathIDBytes + 16))
        return false;
    m_Object.reserve((size_t)objectCount);
    for (int32_t i = 0; i < objectCount; ++i)
    {
        int32_t pathID;
        if (longPathIDs != 0)
        {
            // Only the low 32 bits of a long path ID count.
            int64_t longPathID;
            if (!reader.Read(longPathID))
                return false;
            pathID = (int32_t)(uint32_t)(uint64_t)longPathID;
        }
        else if (!reader.Read(pathID))
            return false;

        uint32_t byteStart;
        uint32_t byteSize;
        int32_t typeKey;
        int16_t classID;
        uint16_t isDestroyed;
        if (!reader.Read(byteStart) || !reader.Read(byteSize) || !reader.Read(typeKey) || !reader.Read(classID) || !reader.Read(isDestroyed))
            return false;

        const uint64_t start = (uint64_t)byteStart + dataOffset;
        const uint64_t objectEnd = start + byteSize;
        if ((int32_t)(uint32_t)start < 0 || start > 0xFFFFFFFFu || (int32_t)byteSize < 0 || objectEnd > 0xFFFFFFFFu || objectEnd > endOfObjectData)
            return false;

        ObjectInfo info;
        info.byteStart = (uint32_t)start;
        info.byteSize = byteSize;
        info.typeID = RemapClassIDToNewClassID(typeKey);
        info.classID = (int16_t)RemapClassIDToNewClassID(classID);
        info.isDestroyed = isDestroyed;
        m_Object.push_back(ObjectEntry(pathID, info));
    }
    // Lookups are binary searches; a table stored out of order is put in order first.
    if (!std::is_sorted(m_Object.begin(), m_Object.end(), EntryOrder))
        std::stable_sort(m_Object.begin(), m_Object.end(), EntryOrder);
    // Two entries of one path ID would make two objects of one identity.
    ObjectMap::const_iterator repeated = std::adjacent_find(m_Object.begin(), m_Object.end(),
        [](const ObjectEntry& a, const ObjectEntry& b) { return a.first == b.first; });
    if (repeated != m_Object.end())
    {
        ErrorString(Format("The data file '%s' lists the object path ID %d more than once.", GetNicePath(*m_ReadFile).c_str(), (int)repeated->first));
        return false;
    }

    if (!m_Object.empty() && typeCount == 0 && (m_Options & kSerializedFileBuiltinResources) == 0 && !IsRunningEngineVersion(m_EngineVersion))
    {
        ErrorString(Format("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.", GetNicePath(*m_ReadFile).c_str(), kKorvaVersion, m_EngineVersion.c_str()));
        return false;
    }
    if (StartsWith(m_EngineVersion, kMeshFastPathEngineVersion))
        m_Options |= kSerializedFileMeshesOnFastPath;

    int32_t externalCount;
    if (!reader.ReadCount(externalCount, MinimumExternalBytes(version)))
        return false;
    m_Externals.resize((size_t)externalCount);
    for (int32_t i = 0; i < externalCount; ++i)
    {
        FileIdentifier& external = m_Externals[(size_t)i];
        if (version >= 6)
        {
            KorvaStr unused;
            reader.ReadString(unused);
        }
        if (version >= 5)
        {
            for (int word = 0; word < 4; ++word)
            {
                if (!reader.Read(external.guid.data[word]))
                    return false;
            }
            if (!reader.Read(external.type))
                return false;
        }
        reader.ReadString(external.pathName);
    }

    if (version >= 5)
    {
        KorvaStr unused;
        reader.ReadString(unused);
    }
    return true;
}

// ---- objects -----------------------------------------------------------------------------------

SerializedFile::ObjectMap::iterator SerializedFile::Find(int32_t fileID)
{
    ObjectMap::iterator found = std::lower_bound(m_Object.begin(), m_Object.end(), fileID, EntryLess);
    return (found != m_Object.end() && found->first == fileID) ? found : m_Object.end();
}

SerializedFile::ObjectMap::const_iterator SerializedFile::Find(int32_t fileID) const
{
    ObjectMap::const_iterator found = std::lower_bound(m_Object.begin(), m_Object.end(), fileID, EntryLess);
    return (found != m_Object.end() && found->first == fileID) ? found : m_Object.end();
}

void SerializedFile::ReadObject(int32_t fileID, int32_t instanceID, ObjectCreationMode mode, bool isPersistent,
    TypeTree** oldTypeTree, bool* didTypeTreeChange, Object** outObject)
{
    const ObjectInfo* info = FindAvailableObject(fileID);
    if (info != nullptr)
        ReadObject(*info, instanceID, mode, isPersistent, oldTypeTree, didTypeTreeChange, outObject);
}

const SerializedFile::ObjectInfo* SerializedFile::FindAvailableObject(int32_t fileID) const
{
    ObjectMap::const_iterator found = Find(fileID);
    return found != m_Object.end() && found->second.isDestroyed == 0 ? &found->second : nullptr;
}

void SerializedFile::ReadObject(const ObjectInfo info, int32_t instanceID, ObjectCreationMode mode, bool isPersistent,
    TypeTree** oldTypeTree, bool* didTypeTreeChange, Object** outObject)
{
    if (m_ReadFile == nullptr)
        return;
    Object* object = *outObject;
    if (object == nullptr)
    {
        object = Object::Produce(info.classID, instanceID, kMemBaseObject, mode);
        *outObject = object;
        if (object == nullptr)
        {
            ErrorString(Format("Could not produce class with ID %d", (int)info.classID));
            return;
        }
    }

    const bool pushedRoot = push_allocation_root(this, false);

    Type* type = nullptr;
    bool safeLoaded = false;
    if (m_HasTypeTrees)
    {
        type = &m_Type[info.typeID];
        if (!object->GetNeedsPerObjectTypeTree() && type->GetNewType() == nullptr)
        {
            TypeTree* tree = KORVA_NEW(TypeTree, kMemTypeTree)();
            GenerateTypeTree(*object, tree, m_Options | kSerializedFileGenerateTypeTreeForComparison);
            type->SetNewType(tree);
        }
        safeLoaded = !object->GetNeedsPerObjectTypeTree();
    }

    object->SetIsPersistent(isPersistent);

    int32_t flags = m_Options | kTransferFileReferences;
    if (m_FileEndianess)
        flags |= kTransferSwapEndian;
    if (mode == kCreateOnLoadingThread)
        flags |= kSerializedFileLoadedOnLoadingThread;
    const size_t start = m_ReadOffset + info.byteStart;
    const size_t size = info.byteSize;

    // A type key without a stored tree in a file that stores trees has nothing to read tolerantly
    // against, so it is read as stored by the running class.
    const bool fastPath = type == nullptr || type->GetOldType() == nullptr || type->IsStreamedBinaryCompatible()
        || ((flags & kSerializedFileMeshesOnFastPath) != 0 && info.classID == kMeshClassID);
    if (fastPath)
    {
        size_t end;
        if (m_FileEndianess)
        {
            StreamedBinaryRead<true> read;
            read.Init(flags);
            read.GetCache().InitRead(*m_ReadFile, start, size);
            object->VirtualRedirectTransfer(read);
            end = read.GetCache().End();
        }
        else
        {
            StreamedBinaryRead<false> read;
            read.Init(flags);
            read.GetCache().InitRead(*m_ReadFile, start, size);
            read.GetCache().InitResourceImages(m_ResourceImageGroup);
            object->VirtualRedirectTransfer(read);
            end = read.GetCache().End();
        }
        if (end - start != size)
            OutOfBoundsReadingError(info.classID, info.byteSize, end - start);
        *didTypeTreeChange = false;
    }
    else
    {
        SafeBinaryRead read;
        CachedReader& cache = read.Init(*type->GetOldType(), (int64_t)start, (int64_t)size, flags);
        cache.InitRead(*m_ReadFile, start, size);
        object->Reset();
        object->VirtualRedirectTransfer(read);
        const size_t end = cache.End();
        if (end > start + size)
            OutOfBoundsReadingError(info.classID, info.byteSize, end - start);
        *didTypeTreeChange = safeLoaded;
    }
    *oldTypeTree = type != nullptr ? type->GetOldType() : nullptr;

    if ((m_Options & kSerializedFileBuiltinResources) != 0)
        object->SetHideFlags(kAllHideFlags);
    if (pushedRoot)
        pop_allocation_root();
}

bool SerializedFile::IsAvailable(int32_t fileID) const
{
    return FindAvailableObject(fileID) != nullptr;
}

bool SerializedFile::IsEmpty() const
{
    for (ObjectMap::const_iterator i = m_Object.begin(); i != m_Object.end(); ++i)
    {
        if (i->second.isDestroyed == 0)
            return false;
    }
    return true;
}

int32_t SerializedFile::GetHighestID() const
{
    return m_Object.empty() ? 0 : m_Object.back().first;
}

uint32_t SerializedFile::GetByteStart(int32_t fileID) const
{
    ObjectMap::const_iterator found = Find(fileID);
    AssertMsg(found != m_Object.end(), "GetByteStart of an object that is not in the file");
    return found != m_Object.end() ? found->second.byteStart : 0;
}

uint32_t SerializedFile::GetByteSize(int32_t fileID) const
{
    ObjectMap::const_iterator found = Find(fileID);
    AssertMsg(found != m_Object.end(), "GetByteSize of an object that is not in the file");
    return found != m_Object.end() ? found->second.byteSize : 0;
}

int SerializedFile::GetClassID(int32_t fileID) const
{
    ObjectMap::const_iterator found = Find(fileID);
    AssertMsg(found != m_Object.end(), "GetClassID of an object that is not in the file");
    return found != m_Object.end() ? found->second.classID : 0;
}

const TypeTree* SerializedFile::GetTypeTree(int32_t fileID) const
{
    ObjectMap::const_iterator found = Find(fileID);
    if (found == m_Object.end())
        return nullptr;
    TypeMap::const_iterator type = m_Type.find(found->second.typeID);
    return type != m_Type.end() ? type->second.GetOldType() : nullptr;
}

void SerializedFile::GetAllFileIDs(std::vector<int32_t>* fileIDs) const
{
    fileIDs->reserve(fileIDs->size() + m_Object.size());
    // A file holds long runs of objects of one class: the class is looked up once per run.
    int lastClassID = -1;
    bool lastProducible = false;
    for (ObjectMap::const_iterator i = m_Object.begin(); i != m_Object.end(); ++i)
    {
        if (i->second.isDestroyed != 0)
            continue;
        if (i->second.classID != lastClassID)
        {
            const Object::RTTI* rtti = Object::ClassIDToRTTI(i->second.classID);
            lastClassID = i->second.classID;
            lastProducible = rtti != nullptr && rtti->factory != nullptr && !rtti->isAbstract;
        }
        if (lastProducible)
            fileIDs->push_back(i->first);
    }
}

void SerializedFile::GetAllFileIDsUnchecked(std::vector<int32_t>* fileIDs) const
{
    for (ObjectMap::const_iterator i = m_Object.begin(); i != m_Object.end(); ++i)
    {
        if (i->second.isDestroyed == 0)
            fileIDs->push_back(i->first);
    }
}

bool SerializedFile::DestroyObject(int32_t fileID)
{
    m_IsDirty = true;
    ObjectMap::iterator found = std::lower_bound(m_Object.begin(), m_Object.end(), fileID, EntryLess);
    if (found != m_Object.end() && found->first == fileID)
    {
        found->second.isDestroyed = 1;
        return true;
    }
    ObjectInfo removed;
    removed.isDestroyed = 1;
    m_Object.insert(found, ObjectEntry(fileID, removed));
    return false;
}

void SerializedFile::AddExternalRef(const FileIdentifier& identifier)
{
    m_Externals.push_back(identifier);
}
