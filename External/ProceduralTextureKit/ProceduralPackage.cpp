// Reading and writing the kit's package binary: every count is bounded by the bytes left and
// every node, source and input reference is checked before the package is handed out.
#include "External/ProceduralTextureKit/ProceduralPackage.h"

#include <cstring>

namespace
{
// Written low byte first, so the stored bytes read K, P, K, G in order.
const uint32_t kPackageMagic = 0x474B504B; // "KPKG"
const uint32_t kPackageVersion = 1;

// Smallest stored sizes: an input with empty identifier and no altered outputs, a node, an output.
const size_t kStoredInputSize = 4 + 4 + 4 + 16 + 4 + 4 + 4;
// These sizes bound the counts before anything is allocated, and must change together with the
// read and write functions. A size set too large would refuse valid packages.
const size_t kStoredNodeSize = 4 + 12 + 4 + 32;
const size_t kStoredOutputSize = 8;
const size_t kStoredGraphSize = 4 + 4 + 4 + 4;

// Fields are read in the order WriteProceduralPackage writes them. On failure the input may be
// partly filled; ReadProceduralPackage then discards all graphs.
bool ReadInput(ProceduralByteReader& reader, ProceduralPackageInput& input)
{
    uint32_t alteredCount = 0;
    if (!reader.ReadU32(input.uid) || !reader.ReadU32(input.type) || !reader.ReadString(input.identifier))
        return false;
    for (float& component : input.defaultValue)
        if (!reader.ReadF32(component))
            return false;
    // The count is checked against the remaining bytes, 4 for each UID, before the resize below
    // relies on it.
    if (!reader.ReadF32(input.minimum) || !reader.ReadF32(input.maximum) || !reader.ReadCount(alteredCount, 4))
        return false;
    input.alteredOutputs.resize(alteredCount);
    for (uint32_t& uid : input.alteredOutputs)
        if (!reader.ReadU32(uid))
            return false;
    return IsProceduralInputTypeValid(input.type);
}

// Checks only the kind. Sources and the input UID can be judged only once the whole graph is read,
// which IsGraphConsistent does.
bool ReadNode(ProceduralByteReader& reader, ProceduralPackageNode& node)
{
    if (!reader.ReadU32(node.kind))
        return false;
    for (int32_t& source : node.sources)
        if (!reader.ReadI32(source))
            return false;
    if (!reader.ReadU32(node.inputUID))
        return false;
    for (float& parameter : node.parameters)
        if (!reader.ReadF32(parameter))
            return false;
    return node.kind < kProceduralNodeKindCount;
}

// Sources name earlier nodes only (so evaluation needs no cycle check), inputs name inputs of the
// same graph (images for image nodes), outputs name nodes, and UIDs are not repeated.
bool IsGraphConsistent(const ProceduralPackageGraph& graph, std::vector<uint32_t>& inputUIDs, std::vector<uint32_t>& outputUIDs)
{
    for (size_t i = 0; i < graph.nodes.size(); ++i)
    {
        const ProceduralPackageNode& node = graph.nodes[i];
        // A source must be below the node's own index, so node 0 can have only -1, meaning no
        // source.
        for (int32_t source : node.sources)
            if (source < -1 || source >= (int32_t)i)
                return false;
        if (node.inputUID != 0)
        {
            const int input = graph.FindInput(node.inputUID);
            if (input < 0)
                return false;
            // Both sides must agree: an image node may not name a numeric input, and any other
            // node may not name an image.
            if ((node.kind == kProceduralNodeImageInput) != (graph.inputs[input].type == kProceduralInputImage))
                return false;
        }
    }
    for (const ProceduralPackageInput& input : graph.inputs)
    {
        // The lists are shared by all graphs of the package, so a UID repeated in a later graph is
        // refused too. Inputs and outputs have separate lists, so an input and an output may share
        // a UID.
        for (uint32_t uid : inputUIDs)
            if (uid == input.uid)
                return false;
        inputUIDs.push_back(input.uid);
    }
    for (const ProceduralPackageOutput& output : graph.outputs)
    {
        // In a graph without nodes this refuses every output.
        if (output.node < 0 || output.node >= (int32_t)graph.nodes.size())
            return false;
        for (uint32_t uid : outputUIDs)
            if (uid == output.uid)
                return false;
        outputUIDs.push_back(output.uid);
    }
    return true;
}

// Reads the parts in stored order, and each count is bounded by the smallest stored element size
// before its resize, so a huge count in a short package fails instead of allocating.
bool ReadGraph(ProceduralByteReader& reader, ProceduralPackageGraph& graph)
{
    uint32_t count = 0;
    if (!reader.ReadString(graph.prototypeName) || !reader.ReadCount(count, kStoredInputSize))
        return false;
    graph.inputs.resize(count);
    for (ProceduralPackageInput& input : graph.inputs)
        if (!ReadInput(reader, input))
            return false;
    if (!reader.ReadCount(count, kStoredNodeSize))
        return false;
    graph.nodes.resize(count);
    for (ProceduralPackageNode& node : graph.nodes)
        if (!ReadNode(reader, node))
            return false;
    if (!reader.ReadCount(count, kStoredOutputSize))
        return false;
    graph.outputs.resize(count);
    for (ProceduralPackageOutput& output : graph.outputs)
        if (!reader.ReadU32(output.uid) || !reader.ReadI32(output.node))
            return false;
    return true;
}
}

int ProceduralPackageGraph::FindInput(uint32_t uid) const
{
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].uid == uid)
            return (int)i;
    return -1;
}

// Compares the whole identifier, case included. Identifiers are not checked for repeats on
// reading, so the first match wins. The pointer must not be null.
int ProceduralPackageGraph::FindInput(const char* identifier) const
{
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].identifier == identifier)
            return (int)i;
    return -1;
}

int GetProceduralInputComponentCount(uint32_t type)
{
    switch (type)
    {
        case kProceduralInputFloat1: case kProceduralInputInteger1: return 1;
        case kProceduralInputFloat2: case kProceduralInputInteger2: return 2;
        case kProceduralInputFloat3: case kProceduralInputInteger3: return 3;
        case kProceduralInputFloat4: case kProceduralInputInteger4: return 4;
        // Images land here as well as unknown types, so 0 alone does not mean that a type is
        // invalid.
        default: return 0;
    }
}

bool IsProceduralInputTypeValid(uint32_t type)
{
    return type == kProceduralInputImage || GetProceduralInputComponentCount(type) > 0;
}

bool ReadProceduralPackage(const uint8_t* bytes, size_t size, ProceduralPackage& package)
{
    package.graphs.clear();
    if (bytes == nullptr)
        return false;
    ProceduralByteReader reader(bytes, size);
    uint32_t magic = 0, version = 0, graphCount = 0;
    // The checks run left to right, so the version is read only after the magic has matched.
    if (!reader.ReadU32(magic) || magic != kPackageMagic || !reader.ReadU32(version) || version != kPackageVersion)
        return false;
    if (!reader.ReadCount(graphCount, kStoredGraphSize))
        return false;
    package.graphs.resize(graphCount);
    // Declared outside the loop so that UIDs gather across graphs.
    std::vector<uint32_t> inputUIDs, outputUIDs;
    for (ProceduralPackageGraph& graph : package.graphs)
    {
        // The consistency check needs complete nodes, inputs and outputs, so it follows a full
        // read of the graph.
        if (!ReadGraph(reader, graph) || !IsGraphConsistent(graph, inputUIDs, outputUIDs))
        {
            package.graphs.clear();
            return false;
        }
    }
    // Bytes left over after the last graph make the package malformed. A package with a graph
    // count of 0 and nothing after it is accepted.
    if (reader.Remaining() != 0)
    {
        package.graphs.clear();
        return false;
    }
    return true;
}

// Writes without checking, so a package that breaks the rules of IsGraphConsistent is written but
// refused on reading. The field order must match the readers above.
std::vector<uint8_t> WriteProceduralPackage(const ProceduralPackage& package)
{
    ProceduralByteWriter writer;
    writer.WriteU32(kPackageMagic);
    writer.WriteU32(kPackageVersion);
    writer.WriteU32((uint32_t)package.graphs.size());
    for (const ProceduralPackageGraph& graph : package.graphs)
    {
        writer.WriteString(graph.prototypeName);
        writer.WriteU32((uint32_t)graph.inputs.size());
        for (const ProceduralPackageInput& input : graph.inputs)
        {
            writer.WriteU32(input.uid);
            writer.WriteU32(input.type);
            writer.WriteString(input.identifier);
            for (float component : input.defaultValue)
                writer.WriteF32(component);
            writer.WriteF32(input.minimum);
            writer.WriteF32(input.maximum);
            writer.WriteU32((uint32_t)input.alteredOutputs.size());
            for (uint32_t uid : input.alteredOutputs)
                writer.WriteU32(uid);
        }
        writer.WriteU32((uint32_t)graph.nodes.size());
        for (const ProceduralPackageNode& node : graph.nodes)
        {
            writer.WriteU32(node.kind);
            for (int32_t source : node.sources)
                writer.WriteI32(source);
            writer.WriteU32(node.inputUID);
            for (float parameter : node.parameters)
                writer.WriteF32(parameter);
        }
        writer.WriteU32((uint32_t)graph.outputs.size());
        for (const ProceduralPackageOutput& output : graph.outputs)
        {
            writer.WriteU32(output.uid);
            writer.WriteI32(output.node);
        }
    }
    // Bytes returns a reference to a member, so without the move the whole buffer would be copied.
    return std::move(writer.Bytes());
}

// Builds the value from single bytes, which works for any alignment and host byte order. On
// failure neither the value nor the position changes.
bool ProceduralByteReader::ReadU32(uint32_t& value)
{
    if (Remaining() < 4)
        return false;
    const uint8_t* p = m_Bytes + m_Position;
    value = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
    m_Position += 4;
    return true;
}

bool ProceduralByteReader::ReadI32(int32_t& value)
{
    uint32_t bits = 0;
    if (!ReadU32(bits))
        return false;
    // Keeps the bit pattern, so 0xFFFFFFFF becomes -1, the mark for no source.
    value = (int32_t)bits;
    return true;
}

bool ProceduralByteReader::ReadF32(float& value)
{
    uint32_t bits = 0;
    if (!ReadU32(bits))
        return false;
    // Copying the bits restores the float exactly, without a numeric conversion.
    memcpy(&value, &bits, 4);
    return true;
}

bool ProceduralByteReader::ReadString(std::string& value)
{
    uint32_t length = 0;
    const uint8_t* bytes = nullptr;
    if (!ReadCount(length, 1) || !ReadBytes(bytes, length))
        return false;
    // The length comes from the stored count, so zero bytes inside the string are kept.
    value.assign(reinterpret_cast<const char*>(bytes), length);
    return true;
}

// Hands out a pointer into the reader's own input instead of a copy, so it is valid only while
// that buffer lives.
bool ProceduralByteReader::ReadBytes(const uint8_t*& bytes, size_t count)
{
    // Comparing with the bytes left avoids adding count to the position, which could wrap.
    if (Remaining() < count)
        return false;
    bytes = m_Bytes + m_Position;
    m_Position += count;
    return true;
}

bool ProceduralByteReader::ReadCount(uint32_t& count, size_t elementSize)
{
    if (!ReadU32(count))
        return false;
    // Dividing avoids the overflow that count * elementSize could cause. With 100 bytes left and
    // elements of 40, a count of 2 passes and 3 is refused. The position has moved past the count
    // either way.
    return elementSize == 0 || (size_t)count <= Remaining() / elementSize;
}

void ProceduralByteWriter::WriteU32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_Bytes.push_back((uint8_t)(value >> (8 * i)));
}

void ProceduralByteWriter::WriteF32(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    WriteU32(bits);
}

// Stores the length in bytes and no terminator, as ReadString expects.
void ProceduralByteWriter::WriteString(const std::string& value)
{
    WriteU32((uint32_t)value.size());
    WriteBytes(reinterpret_cast<const uint8_t*>(value.data()), value.size());
}

void ProceduralByteWriter::WriteBytes(const uint8_t* bytes, size_t count)
{
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
}

// Overwrites four bytes that were already written, for a value known only later. The caller must
// ensure that offset + 4 does not exceed the bytes written so far; the buffer does not grow here.
void ProceduralByteWriter::PatchU32(size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_Bytes[offset + i] = (uint8_t)(value >> (8 * i));
}
