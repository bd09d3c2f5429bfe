// The tolerant reader's field lookup, its walk over stored data, the converter table and the
// standard numeric converters with the type-name conversions registered at start-up.
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Orders the pairs by their text, stored name first and wanted name second. Comparing addresses
// would not do: BeginTransfer looks up with the type tree's own string, which is not the literal
// used at registration.
struct ConverterKeyLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int first = strcmp(a.first, b.first);
        if (first != 0)
            return first < 0;
        return strcmp(a.second, b.second) < 0;
    }
};

// Keys are the registered type names, which are string literals that live for the process.
typedef std::map<std::pair<const char*, const char*>, ConversionFunction*, ConverterKeyLess,
    stl_allocator<std::pair<const std::pair<const char*, const char*>, ConversionFunction*>, kMemSerializationId> > ConverterFunctions;

// Null until the runtime callback or the first RegisterConverter call creates it; FindConverter
// takes null as an empty table.
ConverterFunctions* gConverterFunctions = nullptr;

class SafeBinaryReadManager
{
public:
    // Can be called repeatedly: an existing table is kept, so converters registered before the
    // runtime callback runs are not lost.
    static void StaticInitialize()
    {
        if (gConverterFunctions == nullptr)
            gConverterFunctions = KORVA_NEW(ConverterFunctions, kMemSerialization)();
    }
    static void StaticDestroy() { KORVA_DELETE(gConverterFunctions, kMemSerialization); }
};

RegisterRuntimeInitializeAndCleanup s_SafeBinaryReadCallbacks(&SafeBinaryReadManager::StaticInitialize, &SafeBinaryReadManager::StaticDestroy);

// Finding a field walks the stored nodes before it; however the stored tree nests, one object's
// walking is bounded by its size, so a hostile tree cannot make a read cost its size squared.
const int64_t kWalkStepsPerByte = 64;
const int64_t kMinimumWalkSteps = 1 << 20;
// Elements that take no stored bytes (a class without serialized fields) are not bounded by the
// bytes left; they are counted against this cap over the whole object instead.
const int64_t kMaximumZeroSizeElementsWalked = 1 << 22;

// The smallest number of bytes a stored node can take: a fixed node its size, an array its count.
int64_t MinimumStoredNodeSize(const TypeTree& type)
{
    // Walk uses the same test: with kMetaChildAligned set, the recorded size is not used and the
    // children are looked at instead.
    if (type.m_ByteSize >= 0 && (type.m_MetaFlag & kMetaChildAligned) == 0)
        return type.m_ByteSize;
    // An empty array still stores its 4-byte count.
    if (type.m_IsArray)
        return 4;
    // Alignment padding is left out, so the sum is a lower bound. A node with an int of 4 bytes
    // and an array gives 4 + 4 = 8; a node without children gives 0.
    int64_t size = 0;
    for (TypeTree::const_iterator i = type.m_Children.begin(); i != type.m_Children.end(); ++i)
        size += MinimumStoredNodeSize(*i);
    return size;
}
}

// Resets the reader to the root of oldBase. The tree is kept by pointer and must outlive the read.
// The returned cache is not opened here; the caller has to point it at the data before
// transferring.
CachedReader& SafeBinaryRead::Init(const TypeTree& oldBase, int64_t bytePosition, int64_t byteSize, int32_t flags)
{
    m_OldBaseType = &oldBase;
    m_BaseBytePosition = bytePosition;
    // A negative size becomes an empty range, so reads of one byte or more fail in ReadAt.
    m_BaseByteSize = byteSize > 0 ? byteSize : 0;
    m_Flags = flags;
    m_UserData = nullptr;
    m_StackInfoStack.clear();
    m_ArrayPositionStack.clear();
    m_StackInfo = nullptr;
    m_CurrentArrayPosition = nullptr;
    m_DidReadLastField = false;
    m_Corrupt = false;
    m_TypelessDataPosition = -1;
    m_WalkSteps = 0;
    // An object of 1000 bytes may take 1048576 + 64 * 1000 = 1112576 steps.
    m_WalkStepBudget = kMinimumWalkSteps + kWalkStepsPerByte * m_BaseByteSize;
    m_ZeroSizeElementsWalked = 0;
    return m_Cache;
}

// Makes this reader start at the field the other one has open: that field's stored type becomes
// the root, and the range runs from the field to the end of the outer object. With object data
// from 100 to 150 and a field at 120, the nested range is 30 bytes.
CachedReader& SafeBinaryRead::Init(SafeBinaryRead& other)
{
    const int64_t outerEnd = other.m_BaseBytePosition + other.m_BaseByteSize;
    int64_t position = other.m_StackInfo != nullptr ? other.m_StackInfo->bytePosition : other.m_BaseBytePosition;
    // A position outside the object is moved to its end, which leaves an empty range instead of a
    // negative or oversized one.
    if (position < other.m_BaseBytePosition || position > outerEnd)
        position = outerEnd;
    const TypeTree& type = other.m_StackInfo != nullptr ? *other.m_StackInfo->type : *other.m_OldBaseType;
    Init(type, position, outerEnd - position, other.m_Flags);
    // Must follow the Init call above, which clears m_Corrupt; a failure of the outer reader then
    // also stops the nested one.
    m_Corrupt = other.DidReadFail();
    m_Cache.InitRead(*other.m_Cache.GetCacher(), (size_t)position, (size_t)(outerEnd - position));
    return m_Cache;
}

// The message is logged for the first failure only; later calls just keep the reader marked
// corrupt.
void SafeBinaryRead::ReportCorrupt(const char* what, int64_t value, int64_t position)
{
    if (!DidReadFail())
    {
        const std::string path = m_Cache.GetCacher() != nullptr ? m_Cache.GetCacher()->GetPathName() : std::string("none");
        ErrorString(Format("The file '%s' is corrupted! Remove it and launch korva again!\n[%s out of bounds! %lld at %lld, object data %lld to %lld]",
            path.c_str(), what, (long long)value, (long long)position, (long long)m_BaseBytePosition, (long long)(m_BaseBytePosition + m_BaseByteSize)));
    }
    m_Corrupt = true;
}

// All bounds are checked against the object, not the file. A failed read fills the destination
// with zeros and marks the reader corrupt, after which further reads give zeros as well. With data
// from 100 to 150, reading 8 bytes at 144 fails because 6 are left.
void SafeBinaryRead::ReadAt(int64_t position, void* destination, size_t size)
{
    const int64_t end = m_BaseBytePosition + m_BaseByteSize;
    if (m_Corrupt || position < m_BaseBytePosition || position > end || (int64_t)size > end - position)
    {
        // A negative position is not passed on, since the cast to size_t would turn it into a huge
        // one.
        if (!m_Corrupt && !m_Cache.HasError() && position >= 0)
            m_Cache.OutOfBoundsError((size_t)position, size);
        m_Corrupt = true;
        memset(destination, 0, size);
        return;
    }
    m_Cache.SetPosition((size_t)position);
    m_Cache.Read(destination, size);
}

// A failed read gives 0, which the byte swap leaves as it is, so callers see an empty array.
int32_t SafeBinaryRead::ReadCountAt(int64_t position)
{
    int32_t count = 0;
    ReadAt(position, &count, sizeof(count));
    if (ConvertEndianess())
        SwapEndianBytes(count);
    return count;
}

// The position is that of the first element, after the count. With 40 bytes left and elements of
// at least 4 bytes, counts from 0 to 10 pass; 11 or -1 marks the reader corrupt. Elements that may
// take no bytes have a fixed limit instead.
bool SafeBinaryRead::CheckStoredCount(int32_t count, const TypeTree& element, int64_t position)
{
    const int64_t end = m_BaseBytePosition + m_BaseByteSize;
    const int64_t bytesLeft = position < end ? end - position : 0;
    const int64_t elementBytes = MinimumStoredNodeSize(element);
    const int64_t limit = elementBytes > 0 ? bytesLeft / elementBytes : kMaximumZeroSizeArrayElements;
    if (count >= 0 && (int64_t)count <= limit)
        return true;
    ReportCorrupt("Stored count", count, position);
    return false;
}

// Called once for each node walked, with 0 elements, and once for an array of empty elements, with
// its count. Both totals run over the whole object and are reset by Init. False means that the
// caller must stop.
bool SafeBinaryRead::ChargeWalk(int64_t zeroSizeElements, int64_t position)
{
    if (m_Corrupt)
        return false;
    m_ZeroSizeElementsWalked += zeroSizeElements;
    if (++m_WalkSteps > m_WalkStepBudget)
        ReportCorrupt("Walking", m_WalkSteps, position);
    else if (m_ZeroSizeElementsWalked > kMaximumZeroSizeElementsWalked)
        ReportCorrupt("Empty elements walked", m_ZeroSizeElementsWalked, position);
    return !m_Corrupt;
}

// Moves position past one stored node without delivering its value. Arrays are the reason that
// data must be read here: their length is known only from the stored count.
void SafeBinaryRead::Walk(const TypeTree& type, int64_t& position)
{
    if (!ChargeWalk(0, position))
        return;
    if (type.m_ByteSize >= 0 && (type.m_MetaFlag & kMetaChildAligned) == 0)
        position += type.m_ByteSize;
    else if (type.m_IsArray && !type.m_Children.empty())
    {
        int32_t count = ReadCountAt(position);
        position += 4;
        const TypeTree& element = type.m_Children.back();
        // The reader is corrupt at this point, and a count of 0 keeps the bad value out of the
        // arithmetic below.
        if (!CheckStoredCount(count, element, position))
            count = 0;
        // Equal-sized elements are skipped in one step: 1000 elements of 12 bytes move the
        // position by 12000. The 64-bit product cannot overflow as a 32-bit one could.
        if (IsFixedSizeTypeTreeNode(element))
            position += (int64_t)count * element.m_ByteSize;
        else
        {
            // Such elements do not move the position, so the bytes left cannot limit the loop; the
            // whole count is charged before it starts.
            if (MinimumStoredNodeSize(element) == 0 && !ChargeWalk(count, position))
                return;
            for (int32_t i = 0; i < count && !m_Corrupt; ++i)
                Walk(element, position);
        }
    }
    else
    {
        for (TypeTree::const_iterator i = type.m_Children.begin(); i != type.m_Children.end(); ++i)
            Walk(*i, position);
    }
    // Rounds up to a multiple of 4, so 13 becomes 16 and 16 stays. The position itself is rounded,
    // not its distance from the start of the object.
    if ((type.m_MetaFlag & kMetaAlignAfter) != 0)
        position = (position + 3) & ~(int64_t)3;
}

// Finds the field among the children of the open node, works out its byte position and pushes a
// frame for it. Every result except kNotFound leaves that frame open, also kNeedConversion, and
// needs one EndTransfer. The converter is set only for kNeedConversion, and stays null if none is
// registered.
int SafeBinaryRead::BeginTransfer(const char* name, const char* typeString, ConversionFunction** converter)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastField = false;

    // The first call opens the root. A different name is logged, but the root is still opened and
    // its type is not compared.
    if (m_StackInfo == nullptr)
    {
        if (m_OldBaseType->m_Name != name)
            ErrorString("name != m_OldBaseType->m_Name");
        StackedInfo root;
        root.type = m_OldBaseType;
        root.currentTypeName = typeString;
        root.bytePosition = m_BaseBytePosition;
        root.version = 1;
        root.cachedBytePosition = m_BaseBytePosition;
        root.cachedIterator = m_OldBaseType->m_Children.begin();
        m_StackInfoStack.push_back(root);
        m_StackInfo = &m_StackInfoStack.back();
        return kMatchesType;
    }

    StackedInfo& parent = *m_StackInfo;
    const TypeTree& parentType = *parent.type;
    TypeTree::const_iterator match = parent.cachedIterator;
    int64_t position = parent.cachedBytePosition;
    // Fields normally arrive in stored order: the search resumes at the previous match.
    for (; match != parentType.m_Children.end(); ++match)
    {
        if (strcmp(match->m_Name.c_str(), name) == 0)
            break;
        Walk(*match, position);
    }
    // Second pass, from the first child and the parent's own position: it finds fields asked for
    // out of stored order and those stored under an allowed old name. If this fails too, nothing
    // is pushed and the cached match stays where it was.
    if (match == parentType.m_Children.end())
    {
        const OldFieldNameSet* oldNames = GetAllowedNameConversions(parent.currentTypeName, name);
        position = parent.bytePosition;
        for (match = parentType.m_Children.begin(); match != parentType.m_Children.end(); ++match)
        {
            if (strcmp(match->m_Name.c_str(), name) == 0)
                break;
            if (oldNames != nullptr && oldNames->find(ConversionNameString(match->m_Name.c_str(), match->m_Name.size())) != oldNames->end())
                break;
            Walk(*match, position);
        }
        if (match == parentType.m_Children.end())
            return kNotFound;
    }
    // The cache points at the match, not behind it. Asking for the same name again, as array
    // elements do, therefore succeeds at once, and the next field walks past this one first.
    parent.cachedIterator = match;
    parent.cachedBytePosition = position;

    // The first child of an array is its count and must not advance the index. Without this test,
    // reading the count of a nested array would move the outer array on by one element.
    if (parentType.m_IsArray && match != parentType.m_Children.begin() && m_CurrentArrayPosition != nullptr)
    {
        ArrayPositionInfo& array = *m_CurrentArrayPosition;
        const int32_t index = array.arrayPosition;
        // With elements of 12 bytes starting at 204, index 3 lies at 204 + 3 * 12 = 240.
        if (IsFixedSizeTypeTreeNode(*match))
            position += (int64_t)index * match->m_ByteSize;
        else
        {
            int64_t elementPosition = position;
            int32_t elementIndex = 0;
            // Walking resumes from the last located element when it lies before this one.
            if (array.cachedArrayPosition <= index)
            {
                elementPosition = array.cachedBytePosition;
                elementIndex = array.cachedArrayPosition;
            }
            // If element 4 was located last, reaching element 5 takes one Walk; starting at
            // element 0 each time would make the cost grow with the square of the count.
            for (; elementIndex < index && !m_Corrupt; ++elementIndex)
                Walk(*match, elementPosition);
            array.cachedArrayPosition = index;
            array.cachedBytePosition = elementPosition;
            position = elementPosition;
        }
        // The index moves when an element is opened, so each element must be opened once and in
        // order.
        ++array.arrayPosition;
    }

    StackedInfo field;
    field.type = &*match;
    field.currentTypeName = typeString;
    field.bytePosition = position;
    field.version = 1;
    field.cachedBytePosition = position;
    field.cachedIterator = match->m_Children.begin();
    m_StackInfoStack.push_back(field);
    // Taken again after the push, since the stack may move its entries when it grows. The
    // reference to the parent frame is not used from here on.
    m_StackInfo = &m_StackInfoStack.back();

    // A type name that differs but is allowed counts as a match: the stored node is read as it is,
    // and its children are then looked up by name.
    if (strcmp(match->m_Type.c_str(), typeString) != 0 && !AllowTypeNameConversion(match->m_Type.c_str(), typeString))
    {
        if (converter != nullptr)
            *converter = FindConverter(match->m_Type.c_str(), typeString);
        return kNeedConversion;
    }
    return IsFixedSizeTypeTreeNode(*match) ? kFastPathMatchesType : kMatchesType;
}

// Returns to the parent's frame. BeginTransfer clears m_DidReadLastField and this sets it, so it
// stays false after a field that was not found.
void SafeBinaryRead::EndTransfer()
{
    m_StackInfoStack.pop_back();
    m_StackInfo = m_StackInfoStack.empty() ? nullptr : &m_StackInfoStack.back();
    m_DidReadLastField = true;
}

// On false no frame is left open and size is untouched, so the caller must not call
// EndArrayTransfer. On true that call is required, even when size is 0.
bool SafeBinaryRead::BeginArrayTransfer(const char* name, const char* typeString, int32_t& size)
{
    const int match = BeginTransfer(name, typeString);
    if (match == kNotFound)
        return false;
    if (match == kNeedConversion || !m_StackInfo->type->m_IsArray || m_StackInfo->type->m_Children.empty())
    {
        EndTransfer();
        return false;
    }

    // The count is read as an ordinary field named "size"; its frame is closed again afterwards,
    // so m_StackInfo is the array once more.
    int32_t count = 0;
    Transfer(count, "size");
    const TypeTree& arrayType = *m_StackInfo->type;
    const TypeTree& element = arrayType.m_Children.back();
    // The elements follow the count.
    if (!CheckStoredCount(count, element, m_StackInfo->bytePosition + 4))
        count = 0;
    // Empty elements read are counted with those walked, so that no object makes many of them.
    if (count > 0 && MinimumStoredNodeSize(element) == 0 && !ChargeWalk(count, m_StackInfo->bytePosition))
        count = 0;
    size = count;

    // Pushed after the count is read, so that numbering of this array's elements starts afresh
    // while the outer array's index waits below.
    m_ArrayPositionStack.push_back(ArrayPositionInfo());
    m_CurrentArrayPosition = &m_ArrayPositionStack.back();
    return true;
}

// Undoes BeginArrayTransfer in reverse order: first the element index, then the frame of the
// array.
void SafeBinaryRead::EndArrayTransfer()
{
    m_ArrayPositionStack.pop_back();
    m_CurrentArrayPosition = m_ArrayPositionStack.empty() ? nullptr : &m_ArrayPositionStack.back();
    EndTransfer();
}

// Reads the length and remembers where the bytes start; TransferTypelessData copies them later. A
// missing or unsuitable field gives a length of 0.
void SafeBinaryRead::TransferTypeless(uint32_t* byteSize, const char* name, TransferMetaFlags)
{
    *byteSize = 0;
    // Forgets the previous block, so a missing field cannot deliver the bytes of an earlier one.
    m_TypelessDataPosition = -1;
    const int match = BeginTransfer(name, "TypelessData");
    if (match == kNotFound)
        return;
    if (match == kNeedConversion || !m_StackInfo->type->m_IsArray)
    {
        EndTransfer();
        return;
    }
    int32_t count = 0;
    Transfer(count, "size");
    const TypeTree& array = *m_StackInfo->type;
    const TypeTree& element = array.m_Children.empty() ? array : array.m_Children.back();
    if (!m_StackInfo->type->m_Children.empty() && CheckStoredCount(count, element, m_StackInfo->bytePosition + 4))
    {
        *byteSize = (uint32_t)count;
        // The bytes follow the stored count.
        m_TypelessDataPosition = m_StackInfo->bytePosition + 4;
    }
    // The frame can be closed before the bytes are copied, because the remembered position is
    // absolute.
    EndTransfer();
}

// Copies from the start of the block found by the last TransferTypeless, so it must run before the
// next one. The range is checked by ReadAt, which fills the buffer with zeros on failure.
void SafeBinaryRead::TransferTypelessData(uint32_t byteSize, void* copyData, TransferMetaFlags)
{
    if (byteSize == 0 || copyData == nullptr || m_TypelessDataPosition < 0)
        return;
    ReadAt(m_TypelessDataPosition, copyData, byteSize);
}

// Sets the version the class now has; the frame starts with 1. The queries below compare it, or
// their argument, with the stored version. With 2 stored and 3 set, IsCurrentVersion is false and
// IsOldVersion(2) is true.
void SafeBinaryRead::SetVersion(int version)
{
    if (m_StackInfo != nullptr)
        m_StackInfo->version = version;
}

bool SafeBinaryRead::IsCurrentVersion() const
{
    return m_StackInfo != nullptr && m_StackInfo->type->m_Version == m_StackInfo->version;
}

bool SafeBinaryRead::IsOldVersion(int version) const
{
    return m_StackInfo != nullptr && m_StackInfo->type->m_Version == version;
}

bool SafeBinaryRead::IsVersionSmallerOrEqual(int version) const
{
    return m_StackInfo != nullptr && m_StackInfo->type->m_Version <= version;
}

// The name is what BeginTransfer passes to GetAllowedNameConversions for the children of this
// frame, so it decides which old field names are accepted. The pointer is kept and must outlive
// the frame.
void SafeBinaryRead::OverrideRootTypeName(const char* typeName)
{
    if (m_StackInfo != nullptr)
        m_StackInfo->currentTypeName = typeName;
}

// ---- converters ------------------------------------------------------------------------------

void SafeBinaryRead::RegisterConverter(const char* storedTypeName, const char* wantedTypeName, ConversionFunction* converter)
{
    // Registration may come before the runtime callback, so the table is created here if needed.
    // Registering the same pair again replaces its converter.
    SafeBinaryReadManager::StaticInitialize();
    (*gConverterFunctions)[std::make_pair(storedTypeName, wantedTypeName)] = converter;
}

ConversionFunction* SafeBinaryRead::FindConverter(const char* storedTypeName, const char* wantedTypeName)
{
    if (gConverterFunctions == nullptr)
        return nullptr;
    ConverterFunctions::const_iterator found = gConverterFunctions->find(std::make_pair(storedTypeName, wantedTypeName));
    return found != gConverterFunctions->end() ? found->second : nullptr;
}

// Empties the table but keeps it allocated, so converters can be registered again; StaticDestroy
// frees it.
void SafeBinaryRead::CleanupConverterTable()
{
    if (gConverterFunctions != nullptr)
        gConverterFunctions->clear();
}

namespace
{
// Reads the stored value as its stored type through a nested reader, then assigns it with the
// ordinary conversion of the wanted type (two's complement truncation, extension by the stored
// signedness, non-zero as true, rounding to the nearest float).
template<class Stored, class Wanted>
bool StdTemplateConversionFunction(void* data, SafeBinaryRead& transfer)
{
    // The nested reader opens the same field as its own root, so the frames and cached positions
    // of the outer reader are not disturbed.
    SafeBinaryRead nested;
    nested.Init(transfer);
    const TypeTree* stored = transfer.GetCurrentStoredType();
    // A stored bool gives the value of its byte.
    typedef typename std::conditional<std::is_same<Stored, bool>::value, uint8_t, Stored>::type ReadType;
    ReadType value = 0;
    // The stored name and type are passed back, so the nested reader finds its root under the
    // expected name and reads the value unconverted.
    nested.TransferWithTypeString(value, stored->m_Name.c_str(), stored->m_Type.c_str());
    nested.GetCache().End();
    Wanted& destination = *static_cast<Wanted*>(data);
    // A stored int of 300 becomes 44 as uint8_t but true as bool, and a stored SInt8 of -1 becomes
    // 4294967295 as uint32_t.
    if constexpr (std::is_same<Wanted, bool>::value)
        destination = value != 0;
    else
        destination = static_cast<Wanted>(value);
    return true;
}

// Registers one stored type against the integer types and bool. The pair of a type with itself is
// included, though BeginTransfer does not look it up, since equal names match before that.
template<class Stored>
void RegisterIntegerConverters(const char* storedName)
{
    SafeBinaryRead::RegisterConverter(storedName, "UInt64", &StdTemplateConversionFunction<Stored, uint64_t>);
    SafeBinaryRead::RegisterConverter(storedName, "SInt64", &StdTemplateConversionFunction<Stored, int64_t>);
    SafeBinaryRead::RegisterConverter(storedName, "int", &StdTemplateConversionFunction<Stored, int32_t>);
    SafeBinaryRead::RegisterConverter(storedName, "unsigned int", &StdTemplateConversionFunction<Stored, uint32_t>);
    SafeBinaryRead::RegisterConverter(storedName, "UInt16", &StdTemplateConversionFunction<Stored, uint16_t>);
    SafeBinaryRead::RegisterConverter(storedName, "SInt16", &StdTemplateConversionFunction<Stored, int16_t>);
    SafeBinaryRead::RegisterConverter(storedName, "UInt8", &StdTemplateConversionFunction<Stored, uint8_t>);
    SafeBinaryRead::RegisterConverter(storedName, "SInt8", &StdTemplateConversionFunction<Stored, int8_t>);
    SafeBinaryRead::RegisterConverter(storedName, "bool", &StdTemplateConversionFunction<Stored, bool>);
}

struct TypeNameConversion
{
    const char* stored;
    const char* wanted;
};

// These pairs need no converter: BeginTransfer takes them as matching types. An entry therefore
// fits only where the stored layout can be read through the wanted type's own transfer.
const TypeNameConversion kStdTypeNameConversions[] = {
    { "PPtr<TransformComponent>", "PPtr<Transform>" },
    { "PPtr<FileTexture>", "PPtr<Texture2D>" },
    { "PPtr<FileTexture>", "PPtr<Texture>" },
    { "PPtr<Animation>", "PPtr<AnimationClip>" },
    { "PPtr<GOComponent>", "PPtr<Component>" },
    { "PPtr<Script>", "PPtr<TextAsset>" },
    { "UniqueIdentifier", "GUID" },
    { "Vector3f", "Vector2f" },
    { "Vector3f", "Vector4f" },
    { "vector_set", "set" },
    { "vector_map", "map" },
    { "map", "vector" },
    { "set", "vector" },
    { "list", "vector" },
    { "deque", "vector" },
    { "dynamic_array", "vector" },
    { "tricky_vector", "vector" },
    { "GUIStyle", "vector" },
    { "TypelessData", "dynamic_array" },
    { "PPtr<DataTemplate>", "PPtr<Prefab>" },
    { "PPtr<EditorExtension>", "PPtr<Object>" },
    { "Generic Mono", "GUIStyle" },
    { "Generic Mono", "RectOffset" },
    { "Generic Mono", "GUIStyleState" },
    { "PPtr<$Texture2D>", "PPtr<Texture2D>" },
    { "PPtr<$Font>", "PPtr<Font>" },
    { "PPtr<AvatarBodyMask>", "PPtr<AvatarMask>" },
    { "PPtr<AnimationSet>", "PPtr<AnimatorOverrideController>" },
    { "AvatarSkeletonMaskElement", "TransformMaskElement" },
    { "HumanLayerConstant", "LayerConstant" },
    { "PPtr<AnimatorController>", "PPtr<RuntimeAnimatorController>" },
};
}

// Fills both tables, the converters and the allowed type names. A pair in neither leads to
// kNeedConversion with a null converter.
void InitializeStdConverters()
{
    SafeBinaryRead::RegisterConverter("float", "double", &StdTemplateConversionFunction<float, double>);
    SafeBinaryRead::RegisterConverter("double", "float", &StdTemplateConversionFunction<double, float>);
    SafeBinaryRead::RegisterConverter("int", "float", &StdTemplateConversionFunction<int32_t, float>);

    RegisterIntegerConverters<uint64_t>("UInt64");
    RegisterIntegerConverters<int32_t>("int");
    RegisterIntegerConverters<uint32_t>("unsigned int");
    RegisterIntegerConverters<uint16_t>("UInt16");
    RegisterIntegerConverters<int16_t>("SInt16");
    RegisterIntegerConverters<uint8_t>("UInt8");
    RegisterIntegerConverters<int8_t>("SInt8");
    RegisterIntegerConverters<bool>("bool");

    for (const TypeNameConversion& conversion : kStdTypeNameConversions)
        RegisterAllowTypeNameConversion(conversion.stored, conversion.wanted);
}

// Empties both tables; until InitializeStdConverters runs again, none of its conversions are
// available.
void CleanupStdConverters()
{
    ClearTypeNameConversion();
    SafeBinaryRead::CleanupConverterTable();
}
