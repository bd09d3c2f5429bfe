// SerializedFile: one opened data file. It reads and checks the header and metadata once (the
// type trees, the object table and the external references), and produces and fills one stored
// object on request, with the fast streamed reader or, when the stored layout differs from the
// class's, with the tolerant reader. Every number read from the file is checked before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Utilities/GUID.h"

class CacheReaderBase;
class Object;
class TypeTree;

// The text serialization that the player does not read begins with this.
extern const char* const kKorvaTextMagicString;
// The engine version a file without type trees must have been written by, and the bundle format
// number that follows the first line feed of an asset bundle's version text.
extern const char* const kKorvaVersion;
extern const char* const kAssetBundleVersionNumber;

enum
{
    // The oldest and newest format versions that are read; version 1 never was.
    kOldestSerializedFileFormat = 0,
    kCurrentSerializedFileFormat = 9,
    kSerializedFileHeaderSize = 20
};

// Option bits that the data file reader itself sets or acts on; all of them are handed on to the
// transfer functions as instruction flags.
enum SerializedFileOptions : int32_t
{
    // Meshes are read on the fast path whatever the type trees say (files of one old engine).
    kSerializedFileMeshesOnFastPath = 0x80,
    // Always added by initialisation.
    kSerializedFilePlayerData = 0x100,
    // Added while the running class's type tree is generated for comparison.
    kSerializedFileGenerateTypeTreeForComparison = 0x2000,
    // Added to the reads of objects produced on the loading thread.
    kSerializedFileLoadedOnLoadingThread = 0x800000,
    // A built-in resource file: no engine-version check, and every object gets all hide flags.
    kSerializedFileBuiltinResources = 0x1000000
};

// A reference of the file to another file.
struct FileIdentifier
{
    enum
    {
        kNonAssetType = 0,
        kDeprecatedCachedAssetType = 1,
        kSerializedAssetType = 2,
        kMetaAssetType = 3
    };

    KorvaStr pathName;
    KorvaGUID guid;
    int32_t type = kNonAssetType;
};

// Stored class IDs of the one renumbered class are read as its current ID.
int RemapClassIDToNewClassID(int classID);
// True when the file begins with the text serialization's magic string.
bool IsSerializedFileTextFile(const std::string& path);
// True for the build targets whose data this player reads.
bool IsSerializedFileTargetPlatformAccepted(int32_t platform);

class SerializedFile
{
public:
    struct ObjectInfo
    {
        // The stored data start plus the header's data offset, not yet plus the start offset.
        uint32_t byteStart = 0;
        uint32_t byteSize = 0;
        int32_t typeID = 0;
        int16_t classID = 0;
        uint16_t isDestroyed = 0;
    };

    // The stored and the current type tree of one type key; both are owned.
    class Type
    {
    public:
        Type() = default;
        ~Type();
        Type(const Type&) = delete;
        Type& operator=(const Type&) = delete;

        // Each deletes the tree held so far in that role and recomputes the compatible flag.
        void SetOldType(TypeTree* tree);
        void SetNewType(TypeTree* tree);
        const TypeTree* GetOldType() const { return m_OldType; }
        TypeTree* GetOldType() { return m_OldType; }
        const TypeTree* GetNewType() const { return m_NewType; }
        bool IsStreamedBinaryCompatible() const { return m_Equals; }

    private:
        TypeTree* m_OldType = nullptr;
        TypeTree* m_NewType = nullptr;
        bool m_Equals = false;
    };

    typedef std::map<int32_t, Type, std::less<int32_t>, stl_allocator<std::pair<const int32_t, Type>, kMemSerializationId> > TypeMap;
    typedef std::pair<int32_t, ObjectInfo> ObjectEntry;
    typedef std::vector<ObjectEntry, stl_allocator<ObjectEntry, kMemSerializationId> > ObjectMap;
    typedef std::vector<FileIdentifier, stl_allocator<FileIdentifier, kMemSerializationId> > FileIdentifiers;

    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // By path; the persistent manager passes 7168-byte blocks, two of them.
    bool InitializeRead(const std::string& path, const ResourceImageGroup& resourceImages, size_t cacheSize, size_t cacheCount, int32_t options, size_t readOffset = 0);
    // Over memory blocks of 102400 bytes; length counts from the first block's first byte.
    bool InitializeMemoryBlocks(const std::string& name, uint8_t** blocks, size_t length, size_t readOffset, int32_t options);
    // Takes ownership of an already made block source (allocated under kMemFile); FinalizeInit
    // then reads the header and metadata.
    void AttachReader(CacheReaderBase* reader, size_t readOffset);
    bool FinalizeInit(int32_t options);

    // Produces (when *object is null) and fills the object stored under fileID. A removed or
    // unknown ID leaves every output untouched.
    void ReadObject(int32_t fileID, int32_t instanceID, ObjectCreationMode mode, bool isPersistent,
        TypeTree** oldTypeTree, bool* didTypeTreeChange, Object** object);
    // The same for a table entry found with FindAvailableObject; taken by value, so that the read
    // does not depend on the table staying as it was.
    void ReadObject(ObjectInfo info, int32_t instanceID, ObjectCreationMode mode, bool isPersistent,
        TypeTree** oldTypeTree, bool* didTypeTreeChange, Object** object);
    // The table entry of an object that is stored and not removed, or null: one search serves the
    // class and the read of an object that is loaded.
    const ObjectInfo* FindAvailableObject(int32_t fileID) const;

    bool IsAvailable(int32_t fileID) const;
    bool IsEmpty() const;
    int32_t GetHighestID() const;
    // These three require an ID that is in the table.
    uint32_t GetByteStart(int32_t fileID) const;
    uint32_t GetByteSize(int32_t fileID) const;
    int GetClassID(int32_t fileID) const;
    const TypeTree* GetTypeTree(int32_t fileID) const;

    // Entries not removed whose class has a factory, in table order.
    void GetAllFileIDs(std::vector<int32_t>* fileIDs) const;
    void GetAllFileIDsUnchecked(std::vector<int32_t>* fileIDs) const;

    bool DestroyObject(int32_t fileID);
    void AddExternalRef(const FileIdentifier& identifier);
    const FileIdentifiers& GetExternalRefs() const { return m_Externals; }

    bool ShouldSwapEndian() const { return m_FileEndianess; }
    bool IsMemoryStream() const { return m_MemoryStream; }
    bool IsModified() const { return m_IsDirty; }
    // Files kept loaded when ordinary files are unloaded.
    void SetIsKept(bool kept) { m_IsKept = kept; }
    bool IsKept() const { return m_IsKept; }
    int32_t GetOptions() const { return m_Options; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    int GetFormatVersion() const { return m_FormatVersion; }
    const KorvaStr& GetEngineVersion() const { return m_EngineVersion; }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    const ObjectMap& GetObjects() const { return m_Object; }
    const TypeMap& GetTypes() const { return m_Type; }
    const std::string& GetName() const { return m_Name; }
    CacheReaderBase* GetReader() const { return m_ReadFile; }

private:
    // Logs why the header is refused, naming the file; answers false.
    bool ReportBadHeader(const char* problem, const char* cause) const;
    bool ReadHeader();
    bool ReadMetadata(const uint8_t* begin, const uint8_t* end, size_t endOfObjectData, uint32_t dataOffset);
    ObjectMap::iterator Find(int32_t fileID);
    ObjectMap::const_iterator Find(int32_t fileID) const;
    void SetOptions(int32_t options);

    size_t m_ReadOffset = 0;
    TypeMap m_Type;
    ObjectMap m_Object;
    bool m_FileEndianess = false;
    bool m_IsDirty = false;
    bool m_MemoryStream = false;
    bool m_IsKept = false;
    bool m_HasTypeTrees = false;
    int32_t m_Options = 0;
    int32_t m_TargetPlatform = -2;
    int m_FormatVersion = 0;
    KorvaStr m_EngineVersion;
    FileIdentifiers m_Externals;
    CacheReaderBase* m_ReadFile = nullptr;
    ResourceImageGroup m_ResourceImageGroup;
    std::string m_Name;
};
