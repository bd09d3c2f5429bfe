// The procedural texture kit's package: compiled generator graphs in our own documented binary
// form, read with every count and index checked against the bytes, and written by the same
// module (tests and tools make packages with it).
//
// Layout, all little-endian, strings as a u32 byte count then the bytes:
//   "KPKG", u32 version (1), u32 graph count, graphs
//   graph:  string prototype name, u32 input count, inputs, u32 node count, nodes,
//           u32 output count, outputs
//   input:  u32 UID, u32 type, string identifier, f32 default[4], f32 minimum, f32 maximum,
//           u32 altered count, u32 altered output UIDs
//   node:   u32 kind, i32 sources[3] (earlier node indices or -1), u32 input UID (0: none),
//           f32 parameters[8]
//   output: u32 UID, i32 node index
// UIDs are unique within a package; an input type is one of the kit's value types (0-3 one to
// four floats, 4 and 8-10 one to four integers, 5 an image).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum ProceduralInputType : uint32_t
{
    kProceduralInputFloat1 = 0,
    kProceduralInputFloat2 = 1,
    kProceduralInputFloat3 = 2,
    kProceduralInputFloat4 = 3,
    kProceduralInputInteger1 = 4,
    kProceduralInputImage = 5,
    kProceduralInputInteger2 = 8,
    kProceduralInputInteger3 = 9,
    kProceduralInputInteger4 = 10
};

// What each node computes is defined in ProceduralTextureGenerator.h.
enum ProceduralNodeKind : uint32_t
{
    kProceduralNodeConstantColor = 0,
    kProceduralNodeLinearGradient = 1,
    kProceduralNodeChecker = 2,
    kProceduralNodeValueNoise = 3,
    kProceduralNodeBlend = 4,
    kProceduralNodeImageInput = 5,
    kProceduralNodeLevels = 6,
    kProceduralNodeKindCount = 7
};

struct ProceduralPackageInput
{
    uint32_t uid = 0;
    uint32_t type = kProceduralInputFloat1;
    std::string identifier;
    float defaultValue[4] = {};
    float minimum = 0.0f;
    float maximum = 1.0f;
    std::vector<uint32_t> alteredOutputs;
};

struct ProceduralPackageNode
{
    uint32_t kind = kProceduralNodeConstantColor;
    int32_t sources[3] = { -1, -1, -1 };
    uint32_t inputUID = 0;
    float parameters[8] = {};
};

struct ProceduralPackageOutput
{
    uint32_t uid = 0;
    int32_t node = 0;
};

struct ProceduralPackageGraph
{
    std::string prototypeName;
    std::vector<ProceduralPackageInput> inputs;
    std::vector<ProceduralPackageNode> nodes;
    std::vector<ProceduralPackageOutput> outputs;

    // Index of the input with that UID or identifier, -1 when there is none.
    int FindInput(uint32_t uid) const;
    int FindInput(const char* identifier) const;
};

struct ProceduralPackage
{
    std::vector<ProceduralPackageGraph> graphs;
};

// Number of components a value of the input type holds (0 for images and unknown types).
int GetProceduralInputComponentCount(uint32_t type);
bool IsProceduralInputTypeValid(uint32_t type);

// False, with the package left empty, when the bytes are not one well-formed package that ends
// exactly at size.
bool ReadProceduralPackage(const uint8_t* bytes, size_t size, ProceduralPackage& package);
std::vector<uint8_t> WriteProceduralPackage(const ProceduralPackage& package);

// A bounded little-endian reader and a writer of the kit's binary forms.
class ProceduralByteReader
{
public:
    ProceduralByteReader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}

    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    bool ReadF32(float& value);
    bool ReadString(std::string& value);
    bool ReadBytes(const uint8_t*& bytes, size_t count);
    // A stored count, refused when that many elements of at least elementSize bytes cannot fit.
    bool ReadCount(uint32_t& count, size_t elementSize);
    size_t Remaining() const { return m_Size - m_Position; }
    size_t Position() const { return m_Position; }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Position = 0;
};

class ProceduralByteWriter
{
public:
    void WriteU32(uint32_t value);
    void WriteI32(int32_t value) { WriteU32((uint32_t)value); }
    void WriteF32(float value);
    void WriteString(const std::string& value);
    void WriteBytes(const uint8_t* bytes, size_t count);
    void PatchU32(size_t offset, uint32_t value);
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};
