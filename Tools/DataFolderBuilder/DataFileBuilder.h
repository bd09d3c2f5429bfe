// DataFileBuilder: writes a data file from a list of objects, each written with the engine's own
// streamed writer and described by the engine's own type-tree generator, in any format version
// the player reads, either byte order, with or without type trees, external references and long
// object IDs. Tests and the data-folder tools build their data files with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Serialize/InstanceIDConversion.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"

class Object;

struct DataFileOptions
{
    int formatVersion = kCurrentSerializedFileFormat;
    bool bigEndian = false;
    bool typeTrees = true;
    // Format 7 and later: path IDs take 8 bytes in the object table.
    bool longPathIDs = false;
    int32_t targetPlatform = 2;
    std::string engineVersion = kKorvaVersion;
};

// Where the parts of a built file lie, for tests that corrupt one of them.
struct DataFileLayout
{
    uint32_t metadataStart = 0;
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t dataOffset = 0;
    // Positions in the file of the object table's first entry and of the external count.
    uint32_t objectTableStart = 0;
    uint32_t externalsStart = 0;
    // The objects' data starts in the file, in table order.
    std::vector<uint32_t> objectStarts;
};

class DataFileBuilder
{
public:
    explicit DataFileBuilder(const DataFileOptions& options = DataFileOptions());

    const DataFileOptions& GetOptions() const { return m_Options; }

    // An engine object through its transfer redirects, stored under its class ID; references to
    // it are written as (0, pathID).
    void AddObject(int64_t pathID, Object& object);

    // A value with a Transfer template stored as an object of the given class: its type tree's
    // root is "Base" of className, as an object's redirect opens it.
    template<class T>
    void AddValue(int64_t pathID, int classID, const char* className, T& value, int32_t typeKey = kTypeKeyIsClassID);

    // Bytes written elsewhere with their type tree (null: none stored for the key).
    void AddRawObject(int64_t pathID, int classID, int32_t typeKey, const TypeTree* typeTree, const uint8_t* bytes, size_t size, bool removed = false);

    void AddExternal(const std::string& pathName, const KorvaGUID& guid = KorvaGUID(), int32_t type = FileIdentifier::kSerializedAssetType);

    // A reference to this instance ID is written as (fileID, pathID).
    void MapInstanceID(int32_t instanceID, int32_t fileID, int32_t pathID);

    // The stored bytes of an object added before, and the type tree they follow, for a writer
    // that changes a field in place; null when no object has the path ID.
    std::vector<uint8_t>* GetStoredBytes(int64_t pathID, const TypeTree*& tree);

    // False (logged) when nothing sensible can be written.
    bool Build(dynamic_array<uint8_t>& output, DataFileLayout* layout = nullptr) const;
    bool WriteToFile(const std::string& path) const;

    static const int32_t kTypeKeyIsClassID = 0x7FFFFFFF;

private:
    struct StoredObject
    {
        int64_t pathID;
        int32_t typeKey;
        int16_t classID;
        bool removed;
        std::vector<uint8_t> bytes;
    };

    // Answers the builder's instance-ID table while objects are written.
    class ReferenceWriter : public InstanceIDConverter
    {
    public:
        explicit ReferenceWriter(const DataFileBuilder& builder);
        ~ReferenceWriter() override;
        void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID) override;
        void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier) override;

    private:
        const DataFileBuilder& m_Builder;
        InstanceIDConverter* m_Previous;
    };

    int32_t WriteFlags() const { return kTransferFileReferences; }
    void StoreTypeTree(int32_t typeKey, const TypeTree& tree);

    template<bool kSwap, class T>
    void WriteValue(T& value, dynamic_array<uint8_t>& bytes) const;

    DataFileOptions m_Options;
    std::vector<StoredObject> m_Objects;
    std::map<int32_t, TypeTree> m_TypeTrees;
    std::vector<FileIdentifier> m_Externals;
    std::map<int32_t, LocalSerializedObjectIdentifier> m_References;
};

template<bool kSwap, class T>
void DataFileBuilder::WriteValue(T& value, dynamic_array<uint8_t>& bytes) const
{
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(WriteFlags(), BuildTargetSelection::NoTarget());
    write.GetCache().InitWrite(sink);
    value.Transfer(write);
    write.GetCache().CompleteWriting();
}

template<class T>
void DataFileBuilder::AddValue(int64_t pathID, int classID, const char* className, T& value, int32_t typeKey)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        ReferenceWriter references(*this);
        if (m_Options.bigEndian)
            WriteValue<true>(value, bytes);
        else
            WriteValue<false>(value, bytes);
    }
    if (typeKey == kTypeKeyIsClassID)
        typeKey = classID;
    TypeTree tree;
    ProxyTransfer proxy(tree, WriteFlags(), &value, (int)sizeof(T));
    proxy.BeginTransfer("Base", className, reinterpret_cast<char*>(&value), kNoTransferFlags);
    value.Transfer(proxy);
    proxy.EndTransfer();
    AddRawObject(pathID, classID, typeKey, &tree, bytes.data(), bytes.size());
}
