// The structural check of an assembly file: the PE/COFF headers and sections, the CLI header, the
// metadata root and its streams, every table row's heap, table and coded indexes, the heaps' own
// layout, and each method body's header, exception clauses and instruction stream.
#include "Runtime/Mono/AssemblyValidator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace AssemblyValidation
{
namespace
{
// Walks an assembly image once, front to back, and stops at the first rule it breaks, leaving a
// sentence about it in the caller's string. Headers give the sections, the sections turn addresses
// into file offsets, the metadata root gives the heaps and the table stream, and the row counts
// give the layout of each row. The later checks read cells, blobs and code through what the
// earlier ones established, so their order is part of the design. The format itself is described
// by constant tables, which the checks interpret with a few generic loops.
const int kTableCount = 0x2D;  // Module .. GenericParamConstraint
const uint32_t kMaximumRows = 0x00FFFFFF;  // a token keeps 24 bits for the row

enum TableId : uint8_t
{
    // The values are the metadata table numbers. They index kTables and m_Rows and are also the
    // top byte of a token: 0x06000003 is row 3 of MethodDef. kNoTable marks a tag that no table
    // uses.
    kModule = 0x00, kTypeRef = 0x01, kTypeDef = 0x02, kFieldPtr = 0x03, kField = 0x04, kMethodPtr = 0x05, kMethodDef = 0x06,
    kParamPtr = 0x07, kParam = 0x08, kInterfaceImpl = 0x09, kMemberRef = 0x0A, kDeclSecurity = 0x0E, kStandAloneSig = 0x11,
    kEventPtr = 0x13, kEvent = 0x14, kPropertyPtr = 0x16, kProperty = 0x17, kModuleRef = 0x1A, kTypeSpec = 0x1B,
    kAssembly = 0x20, kAssemblyRef = 0x23, kFile = 0x26, kExportedType = 0x27, kManifestResource = 0x28,
    kGenericParam = 0x2A, kMethodSpec = 0x2B, kGenericParamConstraint = 0x2C, kNoTable = 0xFF
};

enum CodedKind : uint8_t
{
    // The order must match the rows of kCodedIndexes, which is indexed by these values.
    kTypeDefOrRef, kHasConstant, kHasCustomAttribute, kHasFieldMarshal, kHasDeclSecurity, kMemberRefParent, kHasSemantics,
    kMethodDefOrRef, kMemberForwarded, kImplementation, kCustomAttributeType, kResolutionScope, kTypeOrMethodDef, kCodedKindCount
};

// Describes a column that can point into one of several tables: the low tagBits bits choose the
// table and the remaining bits hold the row.
struct CodedIndexSpec
{
    uint8_t tagBits;
    uint8_t tableCount;
    // Indexed by the tag. Custom attribute parents need the full 22 places.
    uint8_t tables[22];
};

// The position inside a row is the tag value, so reordering the tables would change what a stored
// index means. The gaps in kCustomAttributeType keep MethodDef at tag 2 and MemberRef at tag 3.
const CodedIndexSpec kCodedIndexes[kCodedKindCount] = {
    { 2, 3, { kTypeDef, kTypeRef, kTypeSpec } },
    { 2, 3, { kField, kParam, kProperty } },
    { 5, 22, { kMethodDef, kField, kTypeRef, kTypeDef, kParam, kInterfaceImpl, kMemberRef, kModule, kDeclSecurity, kProperty, kEvent,
                 kStandAloneSig, kModuleRef, kTypeSpec, kAssembly, kAssemblyRef, kFile, kExportedType, kManifestResource, kGenericParam,
                 kGenericParamConstraint, kMethodSpec } },
    { 1, 2, { kField, kParam } },
    { 2, 3, { kTypeDef, kMethodDef, kAssembly } },
    { 3, 5, { kTypeDef, kTypeRef, kModuleRef, kMethodDef, kTypeSpec } },
    { 1, 2, { kEvent, kProperty } },
    { 1, 2, { kMethodDef, kMemberRef } },
    { 1, 2, { kField, kMethodDef } },
    { 2, 3, { kFile, kAssemblyRef, kExportedType } },
    { 3, 5, { kNoTable, kNoTable, kMethodDef, kMemberRef, kNoTable } },
    { 2, 4, { kModule, kModuleRef, kAssemblyRef, kTypeRef } },
    { 1, 2, { kTypeDef, kMethodDef } },
};

enum ColumnKind : uint8_t
{
    // The first two are plain numbers of fixed width; the width of the others depends on heap
    // sizes or row counts and is worked out in CheckTables.
    kU16, kU32, kString, kGuid, kBlob, kTable, kList, kCoded
};

struct ColumnSpec
{
    ColumnKind kind;
    uint8_t target;  // the table of kTable/kList, the coded kind of kCoded
};

// The columns stand in stored order, because CheckTables adds up their widths to get each column's
// offset.
struct TableSpec
{
    const char* name;
    uint8_t columnCount;
    // Nine is the width of the largest rows, Assembly and AssemblyRef; m_ColumnWidth and
    // m_ColumnOffset use the same bound.
    ColumnSpec columns[9];
};

// Short names that keep the table below readable; they are undefined right after it so that they
// cannot clash with other code.
#define U16 { kU16, 0 }
#define U32 { kU32, 0 }
#define STR { kString, 0 }
#define GUID { kGuid, 0 }
#define BLOB { kBlob, 0 }
#define TAB(t) { kTable, t }
#define LIST(t) { kList, t }
#define CODED(k) { kCoded, k }

// Indexed by table number, so tables without a TableId constant still need their place. Constant
// is entry 0x0B, for example, and leaving it out would shift every later table by one.
const TableSpec kTables[kTableCount] = {
    { "Module", 5, { U16, STR, GUID, GUID, GUID } },
    { "TypeRef", 3, { CODED(kResolutionScope), STR, STR } },
    { "TypeDef", 6, { U32, STR, STR, CODED(kTypeDefOrRef), LIST(kField), LIST(kMethodDef) } },
    { "FieldPtr", 1, { TAB(kField) } },
    { "Field", 3, { U16, STR, BLOB } },
    { "MethodPtr", 1, { TAB(kMethodDef) } },
    { "MethodDef", 6, { U32, U16, U16, STR, BLOB, LIST(kParam) } },
    { "ParamPtr", 1, { TAB(kParam) } },
    { "Param", 3, { U16, U16, STR } },
    { "InterfaceImpl", 2, { TAB(kTypeDef), CODED(kTypeDefOrRef) } },
    { "MemberRef", 3, { CODED(kMemberRefParent), STR, BLOB } },
    { "Constant", 3, { U16, CODED(kHasConstant), BLOB } },
    { "CustomAttribute", 3, { CODED(kHasCustomAttribute), CODED(kCustomAttributeType), BLOB } },
    { "FieldMarshal", 2, { CODED(kHasFieldMarshal), BLOB } },
    { "DeclSecurity", 3, { U16, CODED(kHasDeclSecurity), BLOB } },
    { "ClassLayout", 3, { U16, U32, TAB(kTypeDef) } },
    { "FieldLayout", 2, { U32, TAB(kField) } },
    { "StandAloneSig", 1, { BLOB } },
    { "EventMap", 2, { TAB(kTypeDef), LIST(kEvent) } },
    { "EventPtr", 1, { TAB(kEvent) } },
    { "Event", 3, { U16, STR, CODED(kTypeDefOrRef) } },
    { "PropertyMap", 2, { TAB(kTypeDef), LIST(kProperty) } },
    { "PropertyPtr", 1, { TAB(kProperty) } },
    { "Property", 3, { U16, STR, BLOB } },
    { "MethodSemantics", 3, { U16, TAB(kMethodDef), CODED(kHasSemantics) } },
    { "MethodImpl", 3, { TAB(kTypeDef), CODED(kMethodDefOrRef), CODED(kMethodDefOrRef) } },
    { "ModuleRef", 1, { STR } },
    { "TypeSpec", 1, { BLOB } },
    { "ImplMap", 4, { U16, CODED(kMemberForwarded), STR, TAB(kModuleRef) } },
    { "FieldRVA", 2, { U32, TAB(kField) } },
    { "ENCLog", 2, { U32, U32 } },
    { "ENCMap", 1, { U32 } },
    { "Assembly", 9, { U32, U16, U16, U16, U16, U32, BLOB, STR, STR } },
    { "AssemblyProcessor", 1, { U32 } },
    { "AssemblyOS", 3, { U32, U32, U32 } },
    { "AssemblyRef", 9, { U16, U16, U16, U16, U32, BLOB, STR, STR, BLOB } },
    { "AssemblyRefProcessor", 2, { U32, TAB(kAssemblyRef) } },
    { "AssemblyRefOS", 4, { U32, U32, U32, TAB(kAssemblyRef) } },
    { "File", 3, { U32, STR, BLOB } },
    { "ExportedType", 5, { U32, U32, STR, STR, CODED(kImplementation) } },
    { "ManifestResource", 4, { U32, U32, STR, CODED(kImplementation) } },
    { "NestedClass", 2, { TAB(kTypeDef), TAB(kTypeDef) } },
    { "GenericParam", 4, { U16, U16, CODED(kTypeOrMethodDef), STR } },
    { "MethodSpec", 2, { CODED(kMethodDefOrRef), BLOB } },
    { "GenericParamConstraint", 2, { TAB(kGenericParam), CODED(kTypeDefOrRef) } },
};

#undef U16
#undef U32
#undef STR
#undef GUID
#undef BLOB
#undef TAB
#undef LIST
#undef CODED

// Operand forms of the instruction set.
enum OperandKind : uint8_t
{
    // The order matters: CheckInstructions treats everything from kMethodToken on as a metadata
    // token. kStringToken stays before it because it points into the user-string heap instead of a
    // table.
    kBadOpcode, kNoOperand, kOperand1, kOperand2, kOperand4, kOperand8, kBranch1, kBranch4, kSwitch, kStringToken,
    kMethodToken, kFieldToken, kTypeToken, kSignatureToken, kAnyToken
};

// Sorts an opcode by the operand that follows it. Ranges cover the long runs of like opcodes and
// the switch picks out the rest; an opcode that no test claims is reported as unknown. 0xFE never
// gets here, since the caller takes it as the prefix of a two-byte opcode.
OperandKind OneByteOperand(uint8_t opcode)
{
    if (opcode <= 0x0D)
        return kNoOperand;
    if (opcode <= 0x13)
        return kOperand1;  // ldarg.s .. stloc.s
    if (opcode <= 0x1E)
        return kNoOperand;  // ldnull, ldc.i4.m1 .. ldc.i4.8
    switch (opcode)
    {
        case 0x1F: return kOperand1;
        case 0x20: return kOperand4;
        case 0x21: return kOperand8;
        case 0x22: return kOperand4;
        case 0x23: return kOperand8;
        case 0x25: case 0x26: case 0x2A: return kNoOperand;
        case 0x27: case 0x28: case 0x6F: case 0x73: return kMethodToken;  // jmp, call, callvirt, newobj
        case 0x29: return kSignatureToken;  // calli
        case 0xD0: return kAnyToken;  // ldtoken
        case 0x45: return kSwitch;
        case 0x72: return kStringToken;
        case 0x76: case 0x7A: case 0x8E: case 0xC3: return kNoOperand;
        case 0x70: case 0x71: case 0x74: case 0x75: case 0x79: case 0x81: case 0x8C: case 0x8D: case 0x8F:
        case 0xA3: case 0xA4: case 0xA5: case 0xC2: case 0xC6:
            return kTypeToken;
        case 0xDD: return kBranch4;  // leave
        case 0xDE: return kBranch1;  // leave.s
        case 0xDF: case 0xE0: return kNoOperand;
        default: break;
    }
    // The short branches 0x2B to 0x37 and the long ones 0x38 to 0x44 are the same thirteen
    // instructions, with a 1-byte and a 4-byte offset.
    if (opcode >= 0x2B && opcode <= 0x37)
        return kBranch1;
    if (opcode >= 0x38 && opcode <= 0x44)
        return kBranch4;
    if ((opcode >= 0x46 && opcode <= 0x6E) || (opcode >= 0x82 && opcode <= 0x8B) || (opcode >= 0x90 && opcode <= 0xA2) ||
        (opcode >= 0xB3 && opcode <= 0xBA) || (opcode >= 0xD1 && opcode <= 0xDC))
        return kNoOperand;
    if (opcode >= 0x7B && opcode <= 0x80)
        return kFieldToken;  // ldfld .. stsfld
    return kBadOpcode;
}

// Takes the byte after the 0xFE prefix. Prefix instructions such as volatile. and constrained.
// count as instructions of their own here, so the walk gives them their own start.
OperandKind TwoByteOperand(uint8_t opcode)
{
    switch (opcode)
    {
        case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x0F: case 0x11: case 0x13: case 0x14:
        case 0x17: case 0x18: case 0x1A: case 0x1D: case 0x1E:
            return kNoOperand;
        case 0x06: case 0x07: return kMethodToken;  // ldftn, ldvirtftn
        case 0x15: case 0x16: case 0x1C: return kTypeToken;  // initobj, constrained., sizeof
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: return kOperand2;
        case 0x12: case 0x19: return kOperand1;
        default: return kBadOpcode;
    }
}

// Built byte by byte, so it gives the little-endian value at odd addresses too. The caller must
// have checked that both bytes exist; the same holds for Read32 and its four.
uint32_t Read16(const uint8_t* at)
{
    return (uint32_t)at[0] | ((uint32_t)at[1] << 8);
}

uint32_t Read32(const uint8_t* at)
{
    return (uint32_t)at[0] | ((uint32_t)at[1] << 8) | ((uint32_t)at[2] << 16) | ((uint32_t)at[3] << 24);
}

// The part of a section header that MapRva needs. The size is that of the bytes stored in the
// file, so memory that exists only after loading does not count as mapped.
struct Section
{
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawOffset;
};

// A view into the image that owns nothing. A stream that the file lacks keeps null data and size
// 0, which makes each ReadHeapEntry on it fail.
struct Heap
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Decodes a compressed length at `offset` of a blob-like heap: false when it runs past the heap.
bool ReadHeapEntry(const Heap& heap, uint32_t offset, uint32_t& headerSize, uint32_t& length)
{
    // Ensures one readable byte, and keeps the subtraction below from wrapping.
    if (offset >= heap.size)
        return false;
    const uint8_t* at = heap.data + offset;
    const uint32_t left = heap.size - offset;
    if ((at[0] & 0x80) == 0)
    {
        headerSize = 1;
        length = at[0];
    }
    else if ((at[0] & 0xC0) == 0x80)
    {
        if (left < 2)
            return false;
        headerSize = 2;
        // The top bits 10 mark a 14-bit length, high byte first: 0x85 0x10 gives (0x05 << 8) |
        // 0x10 = 1296.
        length = ((uint32_t)(at[0] & 0x3F) << 8) | at[1];
    }
    else if ((at[0] & 0xE0) == 0xC0)
    {
        if (left < 4)
            return false;
        headerSize = 4;
        // The top bits 110 mark a 29-bit length in four bytes. A first byte that starts with 111
        // has no meaning and is refused below.
        length = ((uint32_t)(at[0] & 0x1F) << 24) | ((uint32_t)at[1] << 16) | ((uint32_t)at[2] << 8) | at[3];
    }
    else
        return false;
    // The content must fit as well, so a caller may read length bytes after the header once this
    // returns true.
    return (uint64_t)headerSize + length <= left;
}

// One byte per code offset, used as a flag. The memory is charged to the Mono label like the
// section list.
typedef std::vector<uint8_t, stl_allocator<uint8_t, kMemMonoId> > ByteFlags;

// Holds the image and what has been learnt about it so far. An instance serves a single Run: the
// section list and heap views are filled once and not reset.
class ImageCheck
{
public:
    ImageCheck(const uint8_t* bytes, size_t size, std::string& cause) : m_Bytes(bytes), m_Size(size), m_Cause(cause) {}

    bool Run()
    {
        // The && chain ends at the first failure, so later steps never see members that an earlier
        // step did not fill. CheckTables needs the heaps' stream, CheckRows needs the row layout,
        // and the method bodies need checked rows for their tokens.
        return CheckHeaders() && CheckMetadataRoot() && CheckHeaps() && CheckTables() && CheckRows() && CheckBlobKinds() && CheckCliReferences() &&
            CheckMethodBodies();
    }

private:
    // The image is borrowed and must outlive this object, as must the string behind m_Cause; the
    // heap and table pointers below point into it.
    const uint8_t* m_Bytes;
    size_t m_Size;
    std::string& m_Cause;

    std::vector<Section, stl_allocator<Section, kMemMonoId> > m_Sections;
    uint32_t m_MetadataOffset = 0;
    uint32_t m_MetadataSize = 0;
    uint32_t m_EntryPointToken = 0;
    uint32_t m_ResourcesRva = 0;
    uint32_t m_ResourcesSize = 0;

    Heap m_Strings, m_UserStrings, m_Blobs, m_Guids, m_TablesStream;
    // One slot for each bit of the table stream's 64-bit mask. Tables that are not present keep 0
    // rows, so loops over them do nothing.
    uint32_t m_Rows[64] = {};
    uint8_t m_HeapSizes = 0;
    uint32_t m_RowSize[kTableCount] = {};
    const uint8_t* m_TableData[kTableCount] = {};
    // Width and offset of each column in bytes, filled by CheckTables and read by Cell. Widths are
    // 2 or 4.
    uint8_t m_ColumnWidth[kTableCount][9] = {};
    uint32_t m_ColumnOffset[kTableCount][9] = {};

    // Returns false so that a check can record its cause and leave in one statement.
    bool Fail(const std::string& cause)
    {
        m_Cause = cause;
        return false;
    }

    // Comparing with m_Size - offset avoids the sum offset + length, which could wrap; the first
    // test keeps that subtraction from going below zero.
    bool InFile(uint64_t offset, uint64_t length) const { return offset <= m_Size && length <= m_Size - offset; }

    // The file offset of `length` bytes at `rva`, all inside one section's stored bytes.
    bool MapRva(uint32_t rva, uint32_t length, uint32_t& offset) const
    {
        for (const Section& section : m_Sections)
        {
            // The sum is taken in 64 bits, so a huge length cannot wrap back into the section.
            // With an address of 0x2000 and 0x400 stored bytes, 0x23FC with length 4 fits and with
            // length 5 does not.
            if (rva >= section.virtualAddress && (uint64_t)rva - section.virtualAddress + length <= section.rawSize)
            {
                offset = section.rawOffset + (rva - section.virtualAddress);
                return true;
            }
        }
        return false;
    }

    // Goes from the DOS header to the PE header, the sections, the data directories and finally
    // the CLI header. It fills m_Sections before the first MapRva, which would find nothing in an
    // empty list.
    bool CheckHeaders()
    {
        // The DOS header is 0x40 bytes long, and the offset of the PE header is its last field, at
        // 0x3C.
        if (m_Size < 0x40 || m_Bytes[0] != 'M' || m_Bytes[1] != 'Z')
            return Fail("it has no executable header");
        const uint32_t peOffset = Read32(m_Bytes + 0x3C);
        // Covers the 4-byte signature and the 20-byte COFF header together, so the reads from coff
        // need no test of their own.
        if (!InFile(peOffset, 4 + 20) || memcmp(m_Bytes + peOffset, "PE\0\0", 4) != 0)
            return Fail(Format("the PE signature at 0x%X is missing or past the end", peOffset));
        const uint8_t* coff = m_Bytes + peOffset + 4;
        const uint32_t sectionCount = Read16(coff + 2);
        const uint32_t optionalSize = Read16(coff + 16);
        const uint64_t optionalOffset = (uint64_t)peOffset + 24;
        // The two bytes asked for are the magic, which decides how the rest is laid out.
        if (!InFile(optionalOffset, optionalSize) || optionalSize < 2)
            return Fail("the optional header runs past the end of the file");
        const uint8_t* optional = m_Bytes + optionalOffset;
        const uint32_t magic = Read16(optional);
        uint32_t directoriesAt;
        // The 32-bit and the 64-bit optional header place the data directories at different
        // offsets; the entries themselves are the same.
        if (magic == 0x10B)
            directoriesAt = 96;
        else if (magic == 0x20B)
            directoriesAt = 112;
        else
            return Fail(Format("the optional header's magic 0x%X is unknown", magic));
        // Room for sixteen 8-byte entries is required even when only fifteen are declared: 96 +
        // 128 = 224 bytes for the first layout and 240 for the second.
        if (optionalSize < directoriesAt + 16 * 8)
            return Fail(Format("the optional header's size %u leaves out the data directories", optionalSize));
        // The count is the field just before the directories in both layouts. The CLI header is
        // entry 14, so 15 is the least that reaches it, and directoryNames has 16 names.
        const uint32_t directoryCount = Read32(optional + directoriesAt - 4);
        if (directoryCount < 15 || directoryCount > 16)
            return Fail(Format("the optional header holds %u data directories", directoryCount));

        if (sectionCount == 0 || sectionCount > 96)
            return Fail(Format("the file has %u sections", sectionCount));
        const uint64_t sectionsAt = optionalOffset + optionalSize;
        // The section table starts right after the optional header, at 40 bytes a section.
        if (!InFile(sectionsAt, (uint64_t)sectionCount * 40))
            return Fail("the section table runs past the end of the file");
        for (uint32_t i = 0; i < sectionCount; ++i)
        {
            const uint8_t* header = m_Bytes + sectionsAt + i * 40;
            Section section;
            section.virtualAddress = Read32(header + 12);
            section.rawSize = Read32(header + 16);
            section.rawOffset = Read32(header + 20);
            // The second test keeps a section's addresses within 32 bits, so that address sums
            // inside a mapped range do not wrap.
            if (!InFile(section.rawOffset, section.rawSize) || (uint64_t)section.virtualAddress + section.rawSize > 0xFFFFFFFFu)
                return Fail(Format("section %u's stored bytes (0x%X, %u bytes) lie past the end of the file", i, section.rawOffset, section.rawSize));
            m_Sections.push_back(section);
        }

        // The runtime reads some directories itself (the debug directory for its symbols): each one
        // given lies inside a section, the certificates (a file offset) inside the file.
        const char* const directoryNames[16] = { "export", "import", "resource", "exception", "certificate", "relocation", "debug",
            "architecture", "global pointer", "thread storage", "load configuration", "bound import", "import address", "delay import",
            "CLI", "reserved" };
        for (uint32_t i = 0; i < directoryCount; ++i)
        {
            const uint32_t rva = Read32(optional + directoriesAt + i * 8);
            const uint32_t length = Read32(optional + directoriesAt + i * 8 + 4);
            uint32_t mapped = 0;
            // An entry of zeros means that the file has no such directory.
            if (rva == 0 && length == 0)
                continue;
            if (i == 4 ? !InFile(rva, length) : !MapRva(rva, length, mapped))
                return Fail(Format("the %s directory (0x%X, %u bytes) lies outside the %s", directoryNames[i], rva, length, i == 4 ? "file" : "sections"));
        }
        // The loop above has mapped this directory as a whole; this step looks at the entries
        // inside it.
        if (!CheckDebugDirectory(optional + directoriesAt + 6 * 8))
            return false;

        const uint8_t* cliDirectory = optional + directoriesAt + 14 * 8;
        uint32_t cliOffset = 0;
        // 72 bytes is the size of the CLI header. The directory must be large enough and the
        // header must map, so the fields up to offset 36 can be read directly.
        if (Read32(cliDirectory) == 0 || Read32(cliDirectory + 4) < 72 || !MapRva(Read32(cliDirectory), 72, cliOffset))
            return Fail("the CLI header is missing or lies outside the sections");
        const uint8_t* cli = m_Bytes + cliOffset;
        if (Read32(cli) < 72)
            return Fail(Format("the CLI header's size %u is too small", Read32(cli)));
        const uint32_t metadataRva = Read32(cli + 8);
        m_MetadataSize = Read32(cli + 12);
        // 20 bytes cover the fixed part of the metadata root, which CheckMetadataRoot reads before
        // its own length tests. The whole block must lie in one section, so offsets into it can
        // later be added to one pointer.
        if (m_MetadataSize < 20 || !MapRva(metadataRva, m_MetadataSize, m_MetadataOffset))
            return Fail(Format("the metadata (0x%X, %u bytes) lies outside the sections", metadataRva, m_MetadataSize));
        m_EntryPointToken = Read32(cli + 20);
        m_ResourcesRva = Read32(cli + 24);
        m_ResourcesSize = Read32(cli + 28);
        uint32_t ignored;
        // Only a non-zero size is mapped. With size 0, CheckCliReferences refuses any resource
        // that claims to be stored here.
        if (m_ResourcesSize != 0 && !MapRva(m_ResourcesRva, m_ResourcesSize, ignored))
            return Fail("the resources lie outside the sections");
        const uint32_t strongNameRva = Read32(cli + 32);
        const uint32_t strongNameSize = Read32(cli + 36);
        if (strongNameRva != 0 && !MapRva(strongNameRva, strongNameSize, ignored))
            return Fail("the strong-name signature lies outside the sections");
        return true;
    }

    // Each debug entry's data lies inside the file, and inside a section where it gives an address.
    bool CheckDebugDirectory(const uint8_t* directory)
    {
        const uint32_t rva = Read32(directory);
        const uint32_t length = Read32(directory + 4);
        if (rva == 0)
            return true;
        uint32_t at = 0;
        // Entries are 28 bytes each, so 56 bytes hold two and 60 are refused.
        if (length % 28 != 0 || !MapRva(rva, length, at))
            return Fail(Format("the debug directory's size %u is not a whole number of entries", length));
        for (uint32_t i = 0; i < length / 28; ++i)
        {
            const uint8_t* entry = m_Bytes + at + i * 28;
            const uint32_t dataSize = Read32(entry + 16);
            const uint32_t dataRva = Read32(entry + 20);
            const uint32_t dataOffset = Read32(entry + 24);
            uint32_t mapped = 0;
            // An entry can give its data a file offset, an address or both. Zero means not given,
            // and each one given is tested by its own rule.
            if ((dataOffset != 0 && !InFile(dataOffset, dataSize)) || (dataRva != 0 && !MapRva(dataRva, dataSize, mapped)))
                return Fail(Format("debug entry %u's data (0x%X, %u bytes) lies outside the file", i, dataOffset, dataSize));
        }
        return true;
    }

    // Finds the streams by name and stores a view of each known one. Stream offsets count from the
    // metadata root, not from the start of the file.
    bool CheckMetadataRoot()
    {
        const uint8_t* root = m_Bytes + m_MetadataOffset;
        // The bytes B, S, J, B read as a little-endian number.
        if (Read32(root) != 0x424A5342)
            return Fail("the metadata signature is wrong");
        const uint32_t versionLength = Read32(root + 12);
        if (versionLength > 255 || (uint64_t)16 + versionLength + 4 > m_MetadataSize)
            return Fail(Format("the metadata version's length %u is out of range", versionLength));
        // The version text is padded to a multiple of 4: a length of 10 takes 12 bytes, so the
        // flags lie at 28, the stream count at 30 and the first stream header at 32.
        uint32_t at = 16 + ((versionLength + 3) & ~3u);
        if ((uint64_t)at + 4 > m_MetadataSize)
            return Fail("the metadata stream count lies past the metadata");
        const uint32_t streamCount = Read16(root + at + 2);
        at += 4;
        bool haveTables = false;
        for (uint32_t i = 0; i < streamCount; ++i)
        {
            if ((uint64_t)at + 8 > m_MetadataSize)
                return Fail("a metadata stream header lies past the metadata");
            const uint32_t offset = Read32(root + at);
            const uint32_t size = Read32(root + at + 4);
            const char* name = reinterpret_cast<const char*>(root + at + 8);
            // A name has at most 32 bytes with its terminator, and fewer near the end of the
            // metadata, so strnlen cannot run past it. This precedes the first use of name as a C
            // string.
            const uint32_t nameRoom = std::min<uint32_t>(32, m_MetadataSize - (at + 8));
            const size_t nameLength = strnlen(name, nameRoom);
            if (nameLength == nameRoom)
                return Fail("a metadata stream's name is not terminated");
            // Steps over offset, size and the name with its terminator, padded to 4 bytes: "#~"
            // takes 4 and "#Strings" takes 12.
            at += 8 + (uint32_t)((nameLength + 4) & ~(size_t)3);
            if ((uint64_t)offset + size > m_MetadataSize)
                return Fail(Format("the metadata stream '%s' (0x%X, %u bytes) runs past the metadata", name, offset, size));
            Heap* heap = nullptr;
            if (strcmp(name, "#Strings") == 0)
                heap = &m_Strings;
            else if (strcmp(name, "#US") == 0)
                heap = &m_UserStrings;
            else if (strcmp(name, "#Blob") == 0)
                heap = &m_Blobs;
            else if (strcmp(name, "#GUID") == 0)
                heap = &m_Guids;
            else if (strcmp(name, "#~") == 0 || strcmp(name, "#-") == 0)
            {
                heap = &m_TablesStream;
                haveTables = true;
            }
            // Streams with other names are skipped; their bounds have been tested already.
            if (heap == nullptr)
                continue;
            // Without this a second stream would replace the first. The two spellings of the table
            // stream share one slot, so a file with both is refused too.
            if (heap->data != nullptr)
                return Fail(Format("the metadata stream '%s' appears twice", name));
            heap->data = root + offset;
            heap->size = size;
        }
        if (!haveTables)
            return Fail("the metadata has no table stream");
        return true;
    }

    bool CheckHeaps()
    {
        // The zero at the end is what lets CheckRows accept any offset inside the heap as a
        // terminated string, and the zero at the start makes offset 0 the empty string.
        if (m_Strings.data == nullptr || m_Strings.size == 0 || m_Strings.data[0] != 0 || m_Strings.data[m_Strings.size - 1] != 0)
            return Fail("the string heap is missing or does not begin and end with an empty string");
        // A missing GUID heap has size 0 and passes; CheckRows then accepts only index 0.
        if (m_Guids.size % 16 != 0)
            return Fail(Format("the GUID heap's size %u is not a multiple of 16", m_Guids.size));
        const struct
        {
            const Heap* heap;
            const char* name;
        } entryHeaps[] = { { &m_Blobs, "blob heap" }, { &m_UserStrings, "user-string heap" } };
        for (const auto& entry : entryHeaps)
        {
            // These two heaps may be absent. References into them fail later, where they are used.
            if (entry.heap->data == nullptr)
                continue;
            if (entry.heap->size == 0 || entry.heap->data[0] != 0)
                return Fail(Format("the %s does not begin with an empty entry", entry.name));
            // Entries follow each other to the end; the padding at the end reads as empty entries.
            uint32_t at = 0;
            while (at < entry.heap->size)
            {
                uint32_t headerSize, length;
                if (!ReadHeapEntry(*entry.heap, at, headerSize, length))
                    return Fail(Format("the %s's entry at 0x%X runs past its end", entry.name, at));
                // A header has at least one byte, so the walk always advances, and ReadHeapEntry
                // has bounded the sum by the heap's size.
                at += headerSize + length;
            }
        }
        return true;
    }

    // Rows are numbered from 1, so 65535 rows still fit in two bytes and 65536 do not.
    uint32_t IndexWidth(uint32_t rows) const { return rows < 0x10000 ? 2 : 4; }

    // A coded column is sized by the largest table it can name, because one width serves all its
    // tags.
    uint32_t CodedWidth(uint8_t kind) const
    {
        const CodedIndexSpec& spec = kCodedIndexes[kind];
        uint32_t most = 0;
        for (uint8_t i = 0; i < spec.tableCount; ++i)
            if (spec.tables[i] != kNoTable)
                most = std::max(most, m_Rows[spec.tables[i]]);
        // The tag takes bits from the row number. With 2 tag bits, 14 remain: 16383 rows fit in
        // two bytes and 16384 need four.
        return most < (1u << (16 - spec.tagBits)) ? 2 : 4;
    }

    // Reads the row counts first and lays the tables out afterwards, because the width of an index
    // depends on the row count of its target, which may come later in the stream.
    bool CheckTables()
    {
        const Heap& stream = m_TablesStream;
        // The header is 24 bytes: the heap-size flags at 6, the mask of present tables at 8 and
        // the mask of sorted tables at 16. The counts start right behind it.
        if (stream.size < 24)
            return Fail("the table stream is shorter than its header");
        m_HeapSizes = stream.data[6];
        uint64_t valid, sorted;
        memcpy(&valid, stream.data + 8, 8);
        memcpy(&sorted, stream.data + 16, 8);
        (void)sorted;
        // A table without a known row layout cannot be stepped over, and the tables behind it
        // could not be found.
        if ((valid >> kTableCount) != 0)
            return Fail(Format("the table stream names unknown tables (mask 0x%llX)", (unsigned long long)valid));
        uint64_t at = 24;
        for (int table = 0; table < kTableCount; ++table)
        {
            if ((valid & (1ull << table)) == 0)
                continue;
            // Counts are stored only for the tables whose bit is set, packed without gaps.
            if (at + 4 > stream.size)
                return Fail("the table row counts run past the table stream");
            m_Rows[table] = Read32(stream.data + at);
            // More rows could not be named by a token. The limit also leaves room for the rows + 1
            // that list columns may hold.
            if (m_Rows[table] > kMaximumRows)
                return Fail(Format("the metadata table '%s' claims %u rows", kTables[table].name, m_Rows[table]));
            at += 4;
        }
        // Uncompressed table streams may carry 4 more bytes after the counts.
        if (m_HeapSizes & 0x40)
            at += 4;
        // Each heap has its own flag, since a heap with offsets beyond two bytes makes only its
        // own columns wider.
        const uint32_t stringWidth = (m_HeapSizes & 0x01) ? 4 : 2;
        const uint32_t guidWidth = (m_HeapSizes & 0x02) ? 4 : 2;
        const uint32_t blobWidth = (m_HeapSizes & 0x04) ? 4 : 2;
        // Absent tables go through this as well; with no rows they add no bytes.
        for (int table = 0; table < kTableCount; ++table)
        {
            const TableSpec& spec = kTables[table];
            uint32_t rowSize = 0;
            for (uint8_t column = 0; column < spec.columnCount; ++column)
            {
                const ColumnSpec& c = spec.columns[column];
                uint32_t width = 0;
                switch (c.kind)
                {
                    case kU16: width = 2; break;
                    case kU32: width = 4; break;
                    case kString: width = stringWidth; break;
                    case kGuid: width = guidWidth; break;
                    case kBlob: width = blobWidth; break;
                    // A list column stores a row of the target table just as a plain reference
                    // does, so both get the same width.
                    case kTable: case kList: width = IndexWidth(m_Rows[c.target]); break;
                    case kCoded: width = CodedWidth(c.target); break;
                }
                m_ColumnOffset[table][column] = rowSize;
                m_ColumnWidth[table][column] = (uint8_t)width;
                rowSize += width;
            }
            m_RowSize[table] = rowSize;
            const uint64_t bytes = (uint64_t)rowSize * m_Rows[table];
            // The tables follow one another without padding, so a wrong width in one would move
            // the start of all that come after it.
            if (at + bytes > stream.size)
                return Fail(Format("the metadata table '%s' (%u rows of %u bytes) runs past the table stream", spec.name, m_Rows[table], rowSize));
            m_TableData[table] = stream.data + at;
            at += bytes;
        }
        // The format gives an assembly file exactly one module row.
        if (m_Rows[kModule] != 1)
            return Fail(Format("the metadata holds %u module rows", m_Rows[kModule]));
        return true;
    }

    // The row counts from 0 here, unlike in the metadata. It must be below m_Rows[table], because
    // absent tables have nothing behind their pointer; CheckTables has bounded the rest.
    uint32_t Cell(int table, uint32_t row, uint8_t column) const
    {
        const uint8_t* at = m_TableData[table] + (size_t)row * m_RowSize[table] + m_ColumnOffset[table][column];
        return m_ColumnWidth[table][column] == 2 ? Read16(at) : Read32(at);
    }

    // Prints row + 1, the number by which tokens and metadata tools know the row.
    bool CellFails(int table, uint32_t row, const char* what, uint32_t value)
    {
        return Fail(Format("the metadata table '%s' row %u names %s 0x%X, which is out of range", kTables[table].name, row + 1, what, value));
    }

    // Tests each cell according to its column's kind. It looks at ranges only; whether a blob
    // holds the right sort of data is left to CheckBlobKinds.
    bool CheckRows()
    {
        for (int table = 0; table < kTableCount; ++table)
        {
            const TableSpec& spec = kTables[table];
            for (uint32_t row = 0; row < m_Rows[table]; ++row)
            {
                for (uint8_t column = 0; column < spec.columnCount; ++column)
                {
                    const ColumnSpec& c = spec.columns[column];
                    const uint32_t value = Cell(table, row, column);
                    switch (c.kind)
                    {
                        case kU16: case kU32: break;
                        case kString:
                            // The heap ends in a terminator, so every offset inside it names a whole string.
                            if (value >= m_Strings.size)
                                return CellFails(table, row, "string", value);
                            break;
                        case kGuid:
                            // GUID indexes count 16-byte entries from 1, and 0 means none, so the
                            // number of entries is itself a valid index.
                            if (value > m_Guids.size / 16)
                                return CellFails(table, row, "GUID", value);
                            break;
                        case kBlob:
                        {
                            uint32_t headerSize, length;
                            // Offset 0 is the empty blob and passes even in a file without a blob
                            // heap.
                            if (value != 0 && !ReadHeapEntry(m_Blobs, value, headerSize, length))
                                return CellFails(table, row, "blob", value);
                            break;
                        }
                        case kTable:
                            // Row 0 stands for no reference, and the last row has the number of
                            // the count itself.
                            if (value > m_Rows[c.target])
                                return CellFails(table, row, kTables[c.target].name, value);
                            break;
                        case kList:
                        {
                            // A list runs from this row's start to the next row's: starts only grow.
                            const uint32_t previous = row > 0 ? Cell(table, row - 1, column) : 0;
                            // The value rows + 1 marks an empty list at the end. With 5 fields,
                            // starts of 1, 3 and 6 give the first type rows 1 to 2, the second
                            // rows 3 to 5 and the third none. A start of 0 passes only while the
                            // target table is empty.
                            if (value > m_Rows[c.target] + 1 || value < previous || (value == 0 && m_Rows[c.target] != 0))
                                return CellFails(table, row, kTables[c.target].name, value);
                            break;
                        }
                        case kCoded:
                        {
                            const CodedIndexSpec& coded = kCodedIndexes[c.target];
                            // For a TypeDefOrRef value of 0x0D the low two bits give tag 1,
                            // TypeRef, and the remaining bits give row 3.
                            const uint32_t tag = value & ((1u << coded.tagBits) - 1);
                            const uint32_t index = value >> coded.tagBits;
                            // The tag is tested before it is used as an index: it can exceed the
                            // table count, as tag 3 does with three tables, or fall on a gap. Row
                            // 0 passes as a null reference.
                            if (tag >= coded.tableCount || coded.tables[tag] == kNoTable || index > m_Rows[coded.tables[tag]])
                                return CellFails(table, row, "coded index", value);
                            break;
                        }
                    }
                }
            }
        }
        return true;
    }

    // The first bytes of a blob, or -1 when it holds fewer than `count`.
    int BlobLead(uint32_t offset, uint32_t count) const
    {
        uint32_t headerSize, length;
        // Offset 0 passes CheckRows but has no bytes, so it yields -1 here and a row that must
        // have a signature is refused.
        if (offset == 0 || !ReadHeapEntry(m_Blobs, offset, headerSize, length) || length < count)
            return -1;
        const uint8_t* at = m_Blobs.data + offset + headerSize;
        return count == 2 ? (int)Read16(at) : (int)at[0];
    }

    // The runtime reads a signature's or an attribute value's first bytes without asking: a field
    // signature starts with FIELD, a method's with a method calling convention, a property's with
    // PROPERTY, an attribute value with its prolog 0x0001.
    bool CheckBlobKinds()
    {
        // The calling convention is in the low four bits, and the higher ones are flags: 0x20, an
        // instance method, has convention 0 and passes.
        const auto isMethodConvention = [](int lead) { return lead >= 0 && (lead & 0x0F) <= 0x05; };
        const auto signatureFails = [this](int table, uint32_t row, const char* what) {
            return Fail(Format("the metadata table '%s' row %u has a malformed %s", kTables[table].name, row + 1, what));
        };
        // A missing blob needs no test of its own: -1 & 0x0F is 0x0F, which matches none of the
        // kinds asked for here or below.
        for (uint32_t row = 0; row < m_Rows[kField]; ++row)
            if ((BlobLead(Cell(kField, row, 2), 1) & 0x0F) != 0x06)
                return signatureFails(kField, row, "field signature");
        for (uint32_t row = 0; row < m_Rows[kMethodDef]; ++row)
            if (!isMethodConvention(BlobLead(Cell(kMethodDef, row, 4), 1)))
                return signatureFails(kMethodDef, row, "method signature");
        for (uint32_t row = 0; row < m_Rows[kProperty]; ++row)
            if ((BlobLead(Cell(kProperty, row, 2), 1) & 0x0F) != 0x08)
                return signatureFails(kProperty, row, "property signature");
        // A member reference names a field or a method, and only its signature tells which, so
        // both beginnings are accepted.
        for (uint32_t row = 0; row < m_Rows[kMemberRef]; ++row)
        {
            const int lead = BlobLead(Cell(kMemberRef, row, 2), 1);
            if ((lead & 0x0F) != 0x06 && !isMethodConvention(lead))
                return signatureFails(kMemberRef, row, "member signature");
        }
        for (uint32_t row = 0; row < m_Rows[kMethodSpec]; ++row)
            if ((BlobLead(Cell(kMethodSpec, row, 1), 1) & 0x0F) != 0x0A)
                return signatureFails(kMethodSpec, row, "method instantiation");
        // Stand-alone signatures serve as local variable lists, which begin with 0x07, and as the
        // call sites of calli, which begin like a method.
        for (uint32_t row = 0; row < m_Rows[kStandAloneSig]; ++row)
        {
            const int lead = BlobLead(Cell(kStandAloneSig, row, 0), 1);
            if ((lead & 0x0F) != 0x07 && !isMethodConvention(lead))
                return signatureFails(kStandAloneSig, row, "stand-alone signature");
        }
        for (uint32_t row = 0; row < m_Rows[0x0C]; ++row)  // CustomAttribute
        {
            const uint32_t value = Cell(0x0C, row, 2);
            // Offset 0 means that the attribute stores no value, so no prolog is asked for.
            if (value != 0 && BlobLead(value, 2) != 0x0001)
                return signatureFails(0x0C, row, "attribute value (no prolog)");
        }
        return true;
    }

    bool CheckCliReferences()
    {
        if (m_EntryPointToken != 0)
        {
            const uint32_t table = m_EntryPointToken >> 24;
            const uint32_t row = m_EntryPointToken & 0xFFFFFF;
            // The entry point is a method here or a file of the assembly that holds it. The table
            // is tested first, because its number can be as high as 255 and m_Rows has 64 places.
            if ((table != kMethodDef && table != kFile) || row == 0 || row > m_Rows[table])
                return Fail(Format("the entry point token 0x%08X names no method", m_EntryPointToken));
        }
        // Resources stored in this file: a 4-byte length and the bytes, inside the resources.
        for (uint32_t row = 0; row < m_Rows[kManifestResource]; ++row)
        {
            // A non-zero implementation names another file or assembly that stores the resource,
            // so its offset does not refer to this image.
            if (Cell(kManifestResource, row, 3) != 0)
                continue;
            const uint32_t offset = Cell(kManifestResource, row, 0);
            uint32_t at = 0;
            // The order is needed: the length can be read only after its four bytes are known to
            // lie in the resources and to map. An offset of 100 with a length of 20 needs at least
            // 124 bytes of resources.
            if ((uint64_t)offset + 4 > m_ResourcesSize || !MapRva(m_ResourcesRva + offset, 4, at) ||
                (uint64_t)offset + 4 + Read32(m_Bytes + at) > m_ResourcesSize)
                return Fail(Format("the manifest resource %u lies outside the resources", row + 1));
        }
        for (uint32_t row = 0; row < m_Rows[0x1D]; ++row)  // FieldRVA
        {
            uint32_t at = 0;
            // The row gives an address and no length, so the test asks for the first byte.
            if (!MapRva(Cell(0x1D, row, 0), 1, at))
                return Fail(Format("the field data of FieldRVA row %u lies outside the sections", row + 1));
        }
        return true;
    }

    bool TokenFails(uint32_t method, uint32_t token, const char* what)
    {
        return Fail(Format("method %u's %s token 0x%08X names nothing", method + 1, what, token));
    }

    // Answers for the tables that code may name. Other table numbers are refused before m_Rows is
    // read, and row 0 is refused because an instruction cannot take a null reference.
    bool TokenIsKnown(uint32_t token) const
    {
        const uint32_t table = token >> 24;
        const uint32_t row = token & 0xFFFFFF;
        switch (table)
        {
            case kTypeRef: case kTypeDef: case kField: case kMethodDef: case kMemberRef: case kStandAloneSig: case kTypeSpec: case kMethodSpec:
                return row != 0 && row <= m_Rows[table];
            default:
                return false;
        }
    }

    // The tables an instruction's token may name: a call a method, a field access a field, and so on.
    static bool TokenFitsOperand(OperandKind operand, uint32_t table)
    {
        // A member reference suits both calls and field accesses, as it can stand for either.
        switch (operand)
        {
            case kMethodToken: return table == kMethodDef || table == kMemberRef || table == kMethodSpec;
            case kFieldToken: return table == kField || table == kMemberRef;
            case kTypeToken: return table == kTypeDef || table == kTypeRef || table == kTypeSpec;
            case kSignatureToken: return table == kStandAloneSig;
            // This is ldtoken, which takes a type, a field or a method; TokenIsKnown has already
            // narrowed the tables down.
            default: return table != kStandAloneSig;
        }
    }

    // For each method with a body, reads the header, walks the code and then checks the exception
    // clauses against the instruction starts found by that walk.
    bool CheckMethodBodies()
    {
        // Declared outside the loop so that the methods share one allocation; CheckInstructions
        // refills both for each method.
        ByteFlags starts;
        ByteFlags targets;
        for (uint32_t method = 0; method < m_Rows[kMethodDef]; ++method)
        {
            const uint32_t rva = Cell(kMethodDef, method, 0);
            // Abstract and external methods have no body and store address 0.
            if (rva == 0)
                continue;
            uint32_t at = 0;
            // Asks for one byte only, since a tiny header is no longer than that; the fat form
            // maps its 12 bytes below.
            if (!MapRva(rva, 1, at))
                return Fail(Format("method %u's body at 0x%X lies outside the sections", method + 1, rva));
            uint32_t headerSize, codeSize;
            bool moreSections = false;
            const uint8_t first = m_Bytes[at];
            if ((first & 3) == 2)
            {
                headerSize = 1;
                // The upper six bits are the size: 0x2A is a tiny header for 10 bytes of code.
                // This form has no locals token and no extra sections.
                codeSize = first >> 2;
            }
            else if ((first & 3) == 3)
            {
                if (!MapRva(rva, 12, at))
                    return Fail(Format("method %u's header at 0x%X runs past its section", method + 1, rva));
                const uint32_t flags = Read16(m_Bytes + at);
                // The top four bits count the header in 4-byte units, so a flags word of 0x3013
                // gives 3 * 4 = 12.
                headerSize = (flags >> 12) * 4;
                if (headerSize != 12)
                    return Fail(Format("method %u's header size %u is wrong", method + 1, headerSize));
                moreSections = (flags & 0x8) != 0;
                codeSize = Read32(m_Bytes + at + 4);
                const uint32_t locals = Read32(m_Bytes + at + 8);
                // 0 means that the method has no locals. Otherwise the token must name a row of
                // the stand-alone signatures.
                if (locals != 0 && ((locals >> 24) != kStandAloneSig || (locals & 0xFFFFFF) == 0 || (locals & 0xFFFFFF) > m_Rows[kStandAloneSig]))
                    return TokenFails(method, locals, "local variables'");
            }
            else
                return Fail(Format("method %u's header at 0x%X has an unknown format", method + 1, rva));
            uint32_t codeAt = 0;
            // The 64-bit sum comes first, so that rva + headerSize cannot wrap when it is passed
            // to MapRva.
            if (codeSize == 0 || (uint64_t)rva + headerSize + codeSize > 0xFFFFFFFFu || !MapRva(rva + headerSize, codeSize, codeAt))
                return Fail(Format("method %u's code (%u bytes at 0x%X) lies outside the sections", method + 1, codeSize, rva));
            if (!CheckInstructions(method, m_Bytes + codeAt, codeSize, starts, targets))
                return false;
            // The sections begin at the next multiple of 4 after the code: a body at 0x2050 with a
            // 12-byte header and 21 bytes of code ends at 0x2071, so they start at 0x2074. This
            // must precede the next method, which overwrites starts.
            if (moreSections && !CheckExtraSections(method, (rva + headerSize + codeSize + 3) & ~3u, codeSize, starts))
                return false;
        }
        return true;
    }

    // Decodes the code from the first byte to the last, marking where instructions start and where
    // jumps land. The two are compared at the end, because a forward jump names an offset that has
    // not been decoded yet.
    bool CheckInstructions(uint32_t method, const uint8_t* code, uint32_t size, ByteFlags& starts, ByteFlags& targets)
    {
        // The extra place stands for the end of the code, which an exception range may reach.
        starts.assign(size + 1, 0);
        targets.assign(size + 1, 0);
        uint32_t at = 0;
        while (at < size)
        {
            starts[at] = 1;
            const uint32_t begin = at;
            OperandKind operand;
            if (code[at] == 0xFE)
            {
                if (at + 1 >= size)
                    return Fail(Format("method %u's code ends inside an instruction at %u", method + 1, begin));
                operand = TwoByteOperand(code[at + 1]);
                at += 2;
            }
            else
                operand = OneByteOperand(code[at++]);
            uint32_t operandSize = 0;
            switch (operand)
            {
                case kBadOpcode:
                    return Fail(Format("method %u holds an unknown instruction 0x%02X at %u", method + 1, code[begin], begin));
                case kNoOperand: break;
                case kOperand1: case kBranch1: operandSize = 1; break;
                case kOperand2: operandSize = 2; break;
                // For a switch these four bytes are only the count of targets; the targets
                // themselves are handled below.
                case kOperand4: case kBranch4: case kStringToken: case kSwitch: case kMethodToken: case kFieldToken: case kTypeToken:
                case kSignatureToken: case kAnyToken:
                    operandSize = 4;
                    break;
                case kOperand8: operandSize = 8; break;
            }
            // Tested before the operand is read, so the branches below need no length test of
            // their own, apart from the switch table.
            if ((uint64_t)at + operandSize > size)
                return Fail(Format("method %u's code ends inside an instruction at %u", method + 1, begin));
            const uint8_t* operandAt = code + at;
            at += operandSize;
            if (operand == kSwitch)
            {
                const uint32_t count = Read32(operandAt);
                // The product is taken in 64 bits, since a count of 0x40000000 would come to 0 in
                // 32.
                if ((uint64_t)count * 4 > size - at)
                    return Fail(Format("method %u's switch at %u runs past its code", method + 1, begin));
                // Targets count from the end of the whole switch. One at offset 4 with 3 targets
                // has its table at 9 and its base at 21, so a stored 0 leads to 21.
                const uint32_t next = at + count * 4;
                for (uint32_t i = 0; i < count; ++i)
                {
                    const int64_t target = (int64_t)next + (int32_t)Read32(code + at + i * 4);
                    if (target < 0 || target >= (int64_t)size)
                        return Fail(Format("method %u's switch at %u jumps outside its code", method + 1, begin));
                    targets[(size_t)target] = 1;
                }
                at = next;
            }
            else if (operand == kBranch1 || operand == kBranch4)
            {
                // The casts keep the sign: the byte 0xFE is -2 and jumps back.
                const int32_t offset = operand == kBranch1 ? (int8_t)operandAt[0] : (int32_t)Read32(operandAt);
                // The offset counts from the next instruction. A short branch at 10 ends at 12, so
                // 5 leads to 17 and -2 back to 10.
                const int64_t target = (int64_t)at + offset;
                if (target < 0 || target >= (int64_t)size)
                    return Fail(Format("method %u's branch at %u jumps outside its code", method + 1, begin));
                targets[(size_t)target] = 1;
            }
            else if (operand >= kMethodToken)
            {
                const uint32_t token = Read32(operandAt);
                // The row must exist and its table must suit the instruction: a call with an
                // existing field's token is refused.
                if (!TokenIsKnown(token) || !TokenFitsOperand(operand, token >> 24))
                    return TokenFails(method, token, "instruction's");
            }
            else if (operand == kStringToken)
            {
                const uint32_t token = Read32(operandAt);
                uint32_t headerSize, length;
                // String tokens carry 0x70 in the top byte and a heap offset, not a row, in the
                // other three.
                if ((token >> 24) != 0x70 || !ReadHeapEntry(m_UserStrings, token & 0xFFFFFF, headerSize, length))
                    return TokenFails(method, token, "string");
            }
        }
        // The end of the code is left out, since the range tests above have already refused jumps
        // to it.
        for (uint32_t i = 0; i < size; ++i)
            if (targets[i] && !starts[i])
                return Fail(Format("method %u jumps into the middle of an instruction at %u", method + 1, i));
        starts[size] = 1;  // the end of the code closes a protected range
        return true;
    }

    // Checks one clause after its small or fat form has been decoded. classOrFilter is a type
    // token or a code offset, depending on flags.
    bool CheckClause(uint32_t method, uint32_t flags, uint32_t tryOffset, uint32_t tryLength, uint32_t handlerOffset, uint32_t handlerLength,
        uint32_t classOrFilter, uint32_t codeSize, const ByteFlags& starts)
    {
        // Takes 64 bits so that start plus length cannot wrap, and tests the range before it
        // indexes starts.
        const auto onBoundary = [&](uint64_t offset) { return offset <= codeSize && starts[(size_t)offset]; };
        // Ends may equal codeSize but starts may not. In 30 bytes of code, a handler at 20 with
        // length 10 ends at 30 and passes, if an instruction starts at 20; a handler at 30 does
        // not.
        if (!onBoundary(tryOffset) || !onBoundary((uint64_t)tryOffset + tryLength) || !onBoundary(handlerOffset) ||
            !onBoundary((uint64_t)handlerOffset + handlerLength) || tryOffset >= codeSize || handlerOffset >= codeSize)
            return Fail(Format("method %u's exception clause lies outside its code", method + 1));
        // 0 is a typed catch and 1 a filter; 2 and 4, finally and fault, do not use the last
        // field, so it is not tested for them.
        if (flags == 0)
        {
            const uint32_t table = classOrFilter >> 24;
            if ((table != kTypeDef && table != kTypeRef && table != kTypeSpec) || !TokenIsKnown(classOrFilter))
                return TokenFails(method, classOrFilter, "exception class");
        }
        else if (flags == 1)
        {
            // The filter is code of the same method, so it must begin at an instruction and not at
            // the end.
            if (!onBoundary(classOrFilter) || classOrFilter >= codeSize)
                return Fail(Format("method %u's exception filter lies outside its code", method + 1));
        }
        else if (flags != 2 && flags != 4)
            return Fail(Format("method %u's exception clause has unknown flags 0x%X", method + 1, flags));
        return true;
    }

    // Follows the chain of data sections behind a method's code. A section is at least 4 bytes
    // long, so each round moves forward, and a chain without an end leaves the mapped bytes and
    // fails.
    bool CheckExtraSections(uint32_t method, uint32_t rva, uint32_t codeSize, const ByteFlags& starts)
    {
        for (;;)
        {
            uint32_t at = 0;
            if (!MapRva(rva, 4, at))
                return Fail(Format("method %u's exception clauses lie outside the sections", method + 1));
            const uint8_t kind = m_Bytes[at];
            // The low six bits are the kind, and exception clauses are the one accepted. The upper
            // two are flags, read below.
            if ((kind & 0x3F) != 0x01)
                return Fail(Format("method %u has an unknown data section kind 0x%X", method + 1, kind));
            const bool fat = (kind & 0x40) != 0;
            // A fat section keeps its size in the three bytes after the kind, a small one in a
            // single byte.
            const uint32_t dataSize = fat ? (Read32(m_Bytes + at) >> 8) : m_Bytes[at + 1];
            const uint32_t clauseSize = fat ? 24 : 12;
            // The size includes the 4-byte header: 16 bytes are one small clause and 52 are two
            // fat ones. Mapping is repeated because only the header was covered so far.
            if (dataSize < 4 || (dataSize - 4) % clauseSize != 0 || !MapRva(rva, dataSize, at))
                return Fail(Format("method %u's exception clauses (%u bytes) are malformed", method + 1, dataSize));
            const uint32_t count = (dataSize - 4) / clauseSize;
            for (uint32_t i = 0; i < count; ++i)
            {
                const uint8_t* clause = m_Bytes + at + 4 + i * clauseSize;
                // Fat clauses are six 32-bit fields. Small ones pack the same fields into 12
                // bytes, with one byte for each length, which leaves the handler offset at the odd
                // position 5.
                const bool ok = fat
                    ? CheckClause(method, Read32(clause), Read32(clause + 4), Read32(clause + 8), Read32(clause + 12), Read32(clause + 16),
                          Read32(clause + 20), codeSize, starts)
                    : CheckClause(method, Read16(clause), Read16(clause + 2), clause[4], Read16(clause + 5), clause[7], Read32(clause + 8),
                          codeSize, starts);
                if (!ok)
                    return false;
            }
            // Bit 0x80 says that another section follows, at the next multiple of 4.
            if ((kind & 0x80) == 0)
                return true;
            rva = (rva + dataSize + 3) & ~3u;
        }
    }
};
}
}

// Returns true when the image passes, and then cause is empty; otherwise cause describes the first
// rule broken. The bytes are only read, and nothing keeps a pointer to them after the call.
bool ValidateAssemblyImage(const uint8_t* bytes, size_t size, std::string& cause)
{
    // Cleared first because the checks write to it only on failure, and an old text would
    // otherwise remain after a success.
    cause.clear();
    if (bytes == nullptr || size == 0)
    {
        cause = "the file is empty";
        return false;
    }
    AssemblyValidation::ImageCheck check(bytes, size, cause);
    return check.Run();
}
