// Laying out a data file: the big-endian header, the metadata in the layout of the chosen format
// version and byte order, and the objects' bytes placed on 8-byte boundaries of the file, so that
// the alignment the writer applied within each object holds in the file as well.
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const uint32_t kObjectAlignment = 8;
// A multiple of kObjectAlignment, so a start that is aligned relative to the data offset is also
// aligned in the file.
const uint32_t kDataOffsetAlignment = 16;

// Rounds up by whole division, so the alignment must not be zero but need not be a power of two.
// With alignment 8, 20 becomes 27 / 8 * 8 = 24, while 24 gives 31 / 8 * 8 and stays 24.
uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Appends packed fields, without padding, to a vector it only borrows. Positions come from the
// vector's current size, so other code may append to the same vector between calls, as Build does
// with the type trees.
class ByteWriter
{
public:
    ByteWriter(std::vector<uint8_t>& bytes, bool swapEndian) : m_Bytes(bytes), m_Swap(swapEndian) {}

    // Callers name T explicitly because its size is the field's width in the file.
    template<class T>
    void Write(T value)
    {
        // Swaps the by-value copy, so the caller's variable keeps its byte order.
        if (m_Swap)
            SwapEndianBytes(value);
        const size_t at = m_Bytes.size();
        m_Bytes.resize(at + sizeof(T));
        // Copied bytewise because a field that follows a string can start at any position.
        memcpy(m_Bytes.data() + at, &value, sizeof(T));
    }

    // The length is not stored; the closing zero marks the end. An empty string therefore takes
    // one zero byte.
    void WriteString(const char* text, size_t length)
    {
        m_Bytes.insert(m_Bytes.end(), text, text + length);
        m_Bytes.push_back(0);
    }
    void WriteString(const std::string& text) { WriteString(text.data(), text.size()); }

    // Shifts give the same bytes on any machine and ignore m_Swap: 9 is written as 0, 0, 0, 9. The
    // header needs this because its order does not follow the bigEndian option.
    void WriteBigEndian32(uint32_t value)
    {
        m_Bytes.push_back((uint8_t)(value >> 24));
        m_Bytes.push_back((uint8_t)(value >> 16));
        m_Bytes.push_back((uint8_t)(value >> 8));
        m_Bytes.push_back((uint8_t)value);
    }

    size_t Size() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t>& m_Bytes;
    bool m_Swap;
};

// Format versions 2 and 3 store a node differently from all the others; the others are what
// the engine's own type-tree writer produces.
void WriteTypeTreeForVersion(const TypeTree& tree, int version, bool swapEndian, std::vector<uint8_t>& output)
{
    if (version != 2 && version != 3)
    {
        // The engine's writer fills a dynamic_array, so the tree goes through a temporary before
        // it joins the output vector.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteTypeTree(tree, bytes, swapEndian);
        output.insert(output.end(), bytes.begin(), bytes.end());
        return;
    }
    ByteWriter writer(output, swapEndian);
    writer.WriteString(tree.m_Type.data(), tree.m_Type.size());
    writer.WriteString(tree.m_Name.data(), tree.m_Name.size());
    writer.Write<int32_t>(tree.m_ByteSize);
    // Version 2 nodes carry three words that version 3 nodes lack: a zero and the index here, and
    // the meta flag further down.
    if (version == 2)
    {
        writer.Write<int32_t>(0);
        writer.Write<int32_t>(tree.m_Index);
    }
    writer.Write<int32_t>(tree.m_IsArray);
    writer.Write<int32_t>(tree.m_Version);
    if (version == 2)
        writer.Write<int32_t>(tree.m_MetaFlag);
    // Nodes are written depth first, each parent before its children. The count is what tells a
    // reader where one node's children end and its next sibling begins.
    writer.Write<int32_t>((int32_t)tree.m_Children.size());
    for (TypeTree::const_iterator i = tree.m_Children.begin(); i != tree.m_Children.end(); ++i)
        WriteTypeTreeForVersion(*i, version, swapEndian, output);
}
}

DataFileBuilder::DataFileBuilder(const DataFileOptions& options)
    : m_Options(options)
{
}

// Installs itself as the global converter for its own lifetime. The previous converter is fetched
// in the initialiser list, before the body replaces it; fetched later, it would be this object and
// could not be restored.
DataFileBuilder::ReferenceWriter::ReferenceWriter(const DataFileBuilder& builder)
    : m_Builder(builder), m_Previous(GetInstanceIDConverter())
{
    SetInstanceIDConverter(this);
}

DataFileBuilder::ReferenceWriter::~ReferenceWriter()
{
    SetInstanceIDConverter(m_Previous);
}

// The reverse lookup, a linear search over the table. It does not stop at the first match, so when
// several instance IDs map to one identifier the highest one is returned; 0 means none matched.
void DataFileBuilder::ReferenceWriter::LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    instanceID = 0;
    for (std::map<int32_t, LocalSerializedObjectIdentifier>::const_iterator i = m_Builder.m_References.begin(); i != m_Builder.m_References.end(); ++i)
    {
        if (i->second.localSerializedFileIndex == identifier.localSerializedFileIndex && i->second.localIdentifierInFile == identifier.localIdentifierInFile)
            instanceID = i->first;
    }
}

void DataFileBuilder::ReferenceWriter::InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier)
{
    // Reset first, so that both early returns leave the default identifier. Instance ID 0 is an
    // ordinary null reference and gives no warning.
    identifier = LocalSerializedObjectIdentifier();
    if (instanceID == 0)
        return;
    std::map<int32_t, LocalSerializedObjectIdentifier>::const_iterator found = m_Builder.m_References.find(instanceID);
    if (found == m_Builder.m_References.end())
    {
        WarningString(Format("A reference to instance ID %d that the data file does not map is written as a null reference.", instanceID));
        return;
    }
    identifier = found->second;
}

// The table is consulted while an object is being written, so a mapping must be made before the
// object that refers to it is added. Mapping the same instance ID again replaces the earlier
// entry, without changing bytes already stored.
void DataFileBuilder::MapInstanceID(int32_t instanceID, int32_t fileID, int32_t pathID)
{
    LocalSerializedObjectIdentifier identifier;
    identifier.localSerializedFileIndex = fileID;
    identifier.localIdentifierInFile = pathID;
    m_References[instanceID] = identifier;
}

// The first tree stored for a key stays and later ones are ignored, so objects that share a key
// must share one layout.
void DataFileBuilder::StoreTypeTree(int32_t typeKey, const TypeTree& tree)
{
    if (m_TypeTrees.find(typeKey) == m_TypeTrees.end())
        m_TypeTrees[typeKey] = tree;
}

// Finds the first added object with the path ID. An object without a stored type tree also gives
// null, since its bytes could not be interpreted. The returned pointer refers into m_Objects, so
// adding another object can invalidate it.
std::vector<uint8_t>* DataFileBuilder::GetStoredBytes(int64_t pathID, const TypeTree*& tree)
{
    for (StoredObject& stored : m_Objects)
    {
        if (stored.pathID != pathID)
            continue;
        const std::map<int32_t, TypeTree>::const_iterator found = m_TypeTrees.find(stored.typeKey);
        tree = found != m_TypeTrees.end() ? &found->second : nullptr;
        return tree != nullptr ? &stored.bytes : nullptr;
    }
    return nullptr;
}

void DataFileBuilder::AddObject(int64_t pathID, Object& object)
{
    // Mapped before writing, so that the object can refer to itself and later objects can refer to
    // it. An object added later is not yet known here, unless MapInstanceID was called for it.
    if (object.GetInstanceID() != 0)
        MapInstanceID(object.GetInstanceID(), 0, (int32_t)pathID);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        // The inner block limits how long the global converter is replaced: it is restored before
        // the type tree is generated.
        ReferenceWriter references(*this);
        MemoryCacheWriter sink(bytes);
        if (m_Options.bigEndian)
        {
            // Byte order is a template argument of the writer, so the run-time option has to
            // choose between two instantiations.
            StreamedBinaryWrite<true> write;
            write.Init(WriteFlags(), BuildTargetSelection::NoTarget());
            write.GetCache().InitWrite(sink);
            object.VirtualRedirectTransfer(write);
            write.GetCache().CompleteWriting();
        }
        else
        {
            StreamedBinaryWrite<false> write;
            write.Init(WriteFlags(), BuildTargetSelection::NoTarget());
            write.GetCache().InitWrite(sink);
            object.VirtualRedirectTransfer(write);
            write.GetCache().CompleteWriting();
        }
    }
    TypeTree tree;
    GenerateTypeTree(object, &tree, WriteFlags());
    // The class ID doubles as the type key, so objects of one class share the first tree stored
    // for it.
    AddRawObject(pathID, object.GetClassID(), object.GetClassID(), &tree, bytes.data(), bytes.size());
}

// Copies the bytes, so the caller's buffer may be temporary. Build writes them unchanged, so they
// must already be in the byte order of the options.
void DataFileBuilder::AddRawObject(int64_t pathID, int classID, int32_t typeKey, const TypeTree* typeTree, const uint8_t* bytes, size_t size, bool removed)
{
    StoredObject stored;
    stored.pathID = pathID;
    stored.typeKey = typeKey;
    stored.classID = (int16_t)classID;
    stored.removed = removed;
    stored.bytes.assign(bytes, bytes + size);
    m_Objects.push_back(stored);
    if (typeTree != nullptr)
        StoreTypeTree(typeKey, *typeTree);
}

void DataFileBuilder::AddExternal(const std::string& pathName, const KorvaGUID& guid, int32_t type)
{
    FileIdentifier external;
    external.pathName = pathName.c_str();
    external.guid = guid;
    external.type = type;
    m_Externals.push_back(external);
}

// Metadata is built first in its own buffer, because its size goes into the header and, in the
// current format, decides where object data starts. The builder is not changed, and a failure
// leaves output and layout untouched.
bool DataFileBuilder::Build(dynamic_array<uint8_t>& output, DataFileLayout* layout) const
{
    const int version = m_Options.formatVersion;
    if (version < 0)
    {
        ErrorString(Format("A data file of format version %d cannot be written.", version));
        return false;
    }
    const bool swap = m_Options.bigEndian;
    // Below format 7 the option is ignored, because the flag that announces 8-byte path IDs is not
    // written there.
    const bool longPathIDs = m_Options.longPathIDs && version >= 7;

    std::vector<const StoredObject*> objects;
    for (const StoredObject& object : m_Objects)
        objects.push_back(&object);
    // Only the pointers are sorted, by path ID; equal IDs keep the order in which they were added.
    std::stable_sort(objects.begin(), objects.end(), [](const StoredObject* a, const StoredObject* b) { return a->pathID < b->pathID; });

    // Object positions relative to the start of object data.
    std::vector<uint32_t> relativeStarts;
    uint32_t dataBytes = 0;
    for (const StoredObject* object : objects)
    {
        // Padding goes before an object, not after the last one. Sizes 5, 12 and 3 give starts 0,
        // 8 and 24 and a total of 27.
        dataBytes = AlignUp(dataBytes, kObjectAlignment);
        relativeStarts.push_back(dataBytes);
        dataBytes += (uint32_t)object->bytes.size();
    }
    // Below format 9 positions count from the start of the file, where object data begins after
    // the header.
    const uint32_t oldFormatDataStart = AlignUp(kSerializedFileHeaderSize, kObjectAlignment);

    std::vector<uint8_t> metadata;
    ByteWriter writer(metadata, swap);
    if (version >= 7)
        writer.WriteString(m_Options.engineVersion);
    if (version >= 8)
        writer.Write<int32_t>(m_Options.targetPlatform);

    const bool storeTypeTrees = m_Options.typeTrees;
    // The count is written even without type trees, as 0.
    writer.Write<int32_t>(storeTypeTrees ? (int32_t)m_TypeTrees.size() : 0);
    if (storeTypeTrees)
    {
        for (std::map<int32_t, TypeTree>::const_iterator i = m_TypeTrees.begin(); i != m_TypeTrees.end(); ++i)
        {
            writer.Write<int32_t>(i->first);
            WriteTypeTreeForVersion(i->second, version, swap, metadata);
        }
    }
    if (version >= 7)
        writer.Write<int32_t>(longPathIDs ? 1 : 0);

    writer.Write<int32_t>((int32_t)objects.size());
    // Taken after the count, so it points at the first entry. An entry takes 20 bytes, or 24 with
    // long path IDs.
    const size_t objectTableInMetadata = metadata.size();
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const StoredObject& object = *objects[i];
        if (longPathIDs)
            writer.Write<int64_t>(object.pathID);
        else
            writer.Write<int32_t>((int32_t)object.pathID);
        writer.Write<uint32_t>(version >= kCurrentSerializedFileFormat ? relativeStarts[i] : oldFormatDataStart + relativeStarts[i]);
        writer.Write<uint32_t>((uint32_t)object.bytes.size());
        writer.Write<int32_t>(object.typeKey);
        writer.Write<int16_t>(object.classID);
        writer.Write<uint16_t>(object.removed ? 1 : 0);
    }

    // Taken before the count, unlike the object table's position.
    const size_t externalsInMetadata = metadata.size();
    writer.Write<int32_t>((int32_t)m_Externals.size());
    for (const FileIdentifier& external : m_Externals)
    {
        if (version >= 6)
            writer.WriteString("", 0);
        if (version >= 5)
        {
            for (int word = 0; word < 4; ++word)
                writer.Write<uint32_t>(external.guid.data[word]);
            writer.Write<int32_t>(external.type);
        }
        writer.WriteString(external.pathName.data(), external.pathName.size());
    }
    if (version >= 5)
        writer.WriteString("", 0);

    std::vector<uint8_t> file;
    ByteWriter header(file, false);
    DataFileLayout built;
    if (version >= kCurrentSerializedFileFormat)
    {
        const uint32_t metadataSize = (uint32_t)metadata.size();
        // With a 20-byte header and 100 bytes of metadata, 120 is rounded up to 128.
        const uint32_t dataOffset = AlignUp(kSerializedFileHeaderSize + metadataSize, kDataOffsetAlignment);
        const uint32_t fileSize = dataOffset + dataBytes;
        header.WriteBigEndian32(metadataSize);
        header.WriteBigEndian32(fileSize);
        header.WriteBigEndian32((uint32_t)version);
        header.WriteBigEndian32(dataOffset);
        file.push_back(swap ? 1 : 0);
        // Completes the header at 16 + 1 + 3 = 20 bytes. Metadata follows directly, so
        // kSerializedFileHeaderSize has to equal that sum.
        file.insert(file.end(), 3, 0);
        file.insert(file.end(), metadata.begin(), metadata.end());
        // Must precede the copies, which overwrite existing bytes. It also zeroes the gaps before
        // and between objects.
        file.resize(fileSize, 0);
        for (size_t i = 0; i < objects.size(); ++i)
            std::copy(objects[i]->bytes.begin(), objects[i]->bytes.end(), file.begin() + dataOffset + relativeStarts[i]);
        built.metadataStart = kSerializedFileHeaderSize;
        built.metadataSize = metadataSize;
        built.fileSize = fileSize;
        built.dataOffset = dataOffset;
        for (uint32_t start : relativeStarts)
            built.objectStarts.push_back(dataOffset + start);
    }
    else
    {
        // The endianness byte heads the trailing metadata and is counted in its size.
        const uint32_t endianessPosition = oldFormatDataStart + dataBytes;
        const uint32_t metadataSize = (uint32_t)metadata.size() + 1;
        const uint32_t fileSize = endianessPosition + metadataSize;
        header.WriteBigEndian32(metadataSize);
        header.WriteBigEndian32(fileSize);
        header.WriteBigEndian32((uint32_t)version);
        header.WriteBigEndian32(0);
        // Fills the place that the byte order flag and its padding take in the current format,
        // which keeps the header the same length.
        file.insert(file.end(), 4, 0);
        file.resize(endianessPosition, 0);
        for (size_t i = 0; i < objects.size(); ++i)
            std::copy(objects[i]->bytes.begin(), objects[i]->bytes.end(), file.begin() + oldFormatDataStart + relativeStarts[i]);
        file.push_back(swap ? 1 : 0);
        file.insert(file.end(), metadata.begin(), metadata.end());
        // The recorded table offsets count from the start of the metadata buffer, which does not
        // hold the endianness byte, so that byte is skipped.
        built.metadataStart = endianessPosition + 1;
        built.metadataSize = metadataSize;
        built.fileSize = fileSize;
        for (uint32_t start : relativeStarts)
            built.objectStarts.push_back(oldFormatDataStart + start);
    }
    built.objectTableStart = built.metadataStart + (uint32_t)objectTableInMetadata;
    built.externalsStart = built.metadataStart + (uint32_t)externalsInMetadata;
    if (layout != nullptr)
        *layout = built;

    output.assign(file.data(), file.data() + file.size());
    return true;
}

bool DataFileBuilder::WriteToFile(const std::string& path) const
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Build logs its own failure; only a failed write is logged here.
    if (!Build(bytes))
        return false;
    if (!WriteBytesToFile(bytes.data(), (int64_t)bytes.size(), path))
    {
        ErrorString(Format("Could not write the data file '%s'.", path.c_str()));
        return false;
    }
    return true;
}
