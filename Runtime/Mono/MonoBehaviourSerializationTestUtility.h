// Test support for the script field tests: script classes and objects of the test assembly,
// field access, the walk run with the streamed writer, readers and type-tree builder, and
// hand-built stored data in either byte order.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace ScriptFieldTest
{
// Looks in the GameScripts namespace, so name is the bare class name, such as "AllFieldKinds".
inline MonoClass* GameClass(const char* name)
{
    return MonoTestEnvironment::Manager().GetMonoClass(name, "GameScripts");
}

inline MonoObject* NewConstructed(MonoClass* klass)
{
    // mono_object_new only allocates zeroed memory. The constructor call that follows gives the
    // fields their initial script values, such as 7 in baseValue.
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    mono_runtime_object_init(object);
    return object;
}

// Every field zero or null, so that what a read leaves there came from the data.
inline MonoObject* NewZeroed(MonoClass* klass) { return mono_object_new(mono_domain_get(), klass); }

inline MonoClassField* Field(MonoClass* klass, const char* name)
{
    // Starts at the class itself and moves up through its parents, so a field of the derived class
    // is found before one of the same name in a base class. Null means that no class in the chain
    // has it.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
        if (MonoClassField* field = mono_class_get_field_from_name(current, name))
            return field;
    return nullptr;
}

// T must be as large as the field, because Mono copies the field's full width into the local
// value: int32_t for an int, a pointer type for a reference. The field has to exist, since the
// lookup result is passed on unchecked.
template<class T>
T FieldValue(MonoObject* object, const char* name)
{
    T value {};
    mono_field_get_value(object, Field(mono_object_get_class(object), name), &value);
    return value;
}

// Value fields take the address of the value, reference fields the reference itself.
template<class T>
void SetField(MonoObject* object, const char* name, T value)
{
    if constexpr (std::is_pointer<T>::value)
        mono_field_set_value(object, Field(mono_object_get_class(object), name), value);
    else
        mono_field_set_value(object, Field(mono_object_get_class(object), name), &value);
}

// Runs the walk over the object and returns the bytes. The object can change on the way: null
// nested fields are filled with new instances while they are written.
inline std::vector<uint8_t> Write(MonoObject* object, MonoClass* klass)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> write;
    write.Init(0, BuildTargetSelection::NoTarget());
    write.GetCache().InitWrite(sink);
    MonoBehaviour::TransferWithInstance(write, object, klass);
    // The bytes are copied out only after the cache has been completed. EXPECT is used because
    // ASSERT needs a function that returns void.
    EXPECT_TRUE(write.GetCache().CompleteWriting());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// True when the read met no error and ended exactly at the end of the bytes.
template<bool kSwap>
inline bool Read(MonoObject* object, MonoClass* klass, const std::vector<uint8_t>& data, int32_t flags = 0)
{
    // The copy, the source and the reader are declared in this order so that they are destroyed in
    // reverse, and the reader never outlives the bytes it reads.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data.begin(), data.end());
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<kSwap> read;
    read.Init(flags);
    read.GetCache().InitRead(source, 0, bytes.size());
    MonoBehaviour::TransferWithInstance(read, object, klass);
    const size_t end = read.GetCache().End();
    // Comparing the end position catches a walk that consumed too few bytes without any error, for
    // example when a field was skipped.
    return !read.DidReadFail() && end == bytes.size();
}

// The tolerant reader over data described by tree (its root "Base"); true when no bounds failed.
inline bool ReadTolerantly(MonoObject* object, MonoClass* klass, const TypeTree& tree, const std::vector<uint8_t>& data, int32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data.begin(), data.end());
    MemoryCacheReader source(bytes);
    SafeBinaryRead read;
    // The byte order comes from flags here, not from a template argument as in Read:
    // kTransferSwapEndian selects big-endian data.
    read.Init(tree, 0, (int64_t)bytes.size(), flags).InitRead(source, 0, bytes.size());
    // The root has to be entered with the names that BuildTypeTree gave it, before the fields
    // below it are transferred. EndTransfer closes it again.
    read.BeginTransfer("Base", "MonoBehaviour");
    MonoBehaviour::TransferWithInstance(read, object, klass);
    read.EndTransfer();
    read.GetCache().End();
    return !read.DidReadFail();
}

// Runs the walk with a transfer that records nodes instead of data. The object may be null, in
// which case the class alone describes the fields.
inline void BuildTypeTree(TypeTree& tree, MonoObject* object, MonoClass* klass)
{
    ProxyTransfer proxy(tree, 0, nullptr, 0);
    proxy.BeginTransfer("Base", "MonoBehaviour", nullptr, kNoTransferFlags);
    MonoBehaviour::TransferWithInstance(proxy, object, klass);
    proxy.EndTransfer();
}

// Hand-built stored data in either byte order.
class Fixture
{
public:
    explicit Fixture(bool bigEndian) : m_BigEndian(bigEndian) {}
    Fixture& I32(int32_t value) { return Raw(&value, 4); }
    Fixture& U32(uint32_t value) { return Raw(&value, 4); }
    Fixture& F32(float value) { return Raw(&value, 4); }
    Fixture& F64(double value) { return Raw(&value, 8); }
    Fixture& U16(uint16_t value) { return Raw(&value, 2); }
    Fixture& U8(uint8_t value) { m_Bytes.push_back(value); return *this; }
    // Pads with zeros to the next multiple of 4, counted from the start of the data. 5 bytes
    // become 8, and 8 stay 8.
    Fixture& Align()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    // The count is the text length without a terminator, and the padding follows the characters.
    // "hi" takes 4 + 2 + 2 = 8 bytes, the empty string just the 4 of its count.
    Fixture& Str(const std::string& text)
    {
        I32((int32_t)text.size());
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        return Align();
    }
    // Writes no count, so it serves fixed-size values such as vectors. For an array the caller
    // puts I32(count) in front.
    Fixture& Floats(std::initializer_list<float> values)
    {
        for (float value : values)
            F32(value);
        return *this;
    }
    // A reference is two ints, matching the nodes m_FileID and m_PathID. The second is 0 in these
    // fixtures.
    Fixture& Ref(int32_t instanceID) { return I32(instanceID).I32(0); }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    Fixture& Raw(const void* value, size_t size)
    {
        // Eight bytes hold the widest value passed in, the double of F64.
        uint8_t bytes[8];
        memcpy(bytes, value, size);
        // Reversing gives big-endian data on a little-endian host. I32(7) is stored as 07 00 00
        // 00, or as 00 00 00 07 when m_BigEndian is set.
        for (size_t i = 0; i < size; ++i)
            m_Bytes.push_back(bytes[m_BigEndian ? size - 1 - i : i]);
        return *this;
    }

    std::vector<uint8_t> m_Bytes;
    bool m_BigEndian;
};

// The native value that a script curve, gradient, GUI style or offset object owns.
template<class T>
T* NativeOf(MonoObject* object)
{
    return ScriptingObjectWithIntPtrField<T>(object).GetPtr();
}

// Searches direct children only and returns the first match or null. The pointer leads into the
// tree itself, so it is valid only as long as the tree is.
inline const TypeTree* Child(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

// "name type" of each node below, in pre-order, one per line.
inline std::string Shape(const TypeTree& node, int depth = 0)
{
    // The node passed in is left out, and each level is indented by one space. Flags, sizes and
    // versions do not appear, so equal shapes mean equal names, types and nesting only.
    std::string text;
    for (const TypeTree& child : node.m_Children)
    {
        text += std::string(depth, ' ') + child.m_Name.c_str() + " " + child.m_Type.c_str() + "\n";
        text += Shape(child, depth + 1);
    }
    return text;
}

inline std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    // Two hex digits and the terminator need 3 bytes.
    char buffer[4];
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        snprintf(buffer, sizeof(buffer), "%02x", bytes[i]);
        text += buffer;
        text += (i % 16 == 15) ? "\n" : " ";
    }
    return text;
}

// The caller destroys the result with DestroySingleObject. It has no script yet, so GetInstance
// returns null until SetScript is called.
inline MonoBehaviour* MakeBehaviour()
{
    return static_cast<MonoBehaviour*>(Object::Produce(kMonoBehaviourClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
}

// Does the same setup and completion as Write, but lets the caller choose what to transfer. That
// is needed for whole components, which are not an object and class pair.
template<class Write>
inline std::vector<uint8_t> WriteWith(Write&& run)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> write;
    write.Init(0, BuildTargetSelection::NoTarget());
    write.GetCache().InitWrite(sink);
    run(write);
    EXPECT_TRUE(write.GetCache().CompleteWriting());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline std::vector<uint8_t> EngineFieldsOf(MonoBehaviour& behaviour)
{
    // The cast makes the lookup start at Behaviour, so only the engine part is written, without
    // script, name or instance fields.
    return WriteWith([&](StreamedBinaryWrite<false>& write) { static_cast<Behaviour&>(behaviour).Transfer(write); });
}
}
