// Test support: object classes with all seven transfer redirects, registered under class IDs
// the engine does not use, and a converter between stored references and instance IDs that
// stands in for the persistent manager while data files are read in tests and benchmarks.
#pragma once

#include <map>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/InstanceIDConversion.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

// One macro gives a test class its constructor, factory, registration and transfer redirects, and
// the redirects all end in the class's own Transfer template, so a single field list drives
// writing, reading, reference remapping and type tree generation. The proxy redirect wraps that
// list in a root node named "Base", and the tolerant redirect goes through
// TransferObjectWithSafeBinaryRead with the class name. RegisterClass registers EditorExtension
// first when it is absent, because the class names it as its base. While a file is read,
// TestReferenceConverter turns stored references into instance IDs by plain arithmetic, so tests
// can compute the ID they expect.
#define SERIALIZE_TEST_OBJECT(Class, ClassID) \
public: \
    typedef EditorExtension Super; \
    enum { kClassID = ClassID }; \
    static constexpr int GetClassIDStatic() { return ClassID; } \
    static constexpr const char* GetClassStringStatic() { return #Class; } \
    explicit Class(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {} \
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<Class>(label, mode); } \
    static void RegisterClass() \
    { \
        if (Object::ClassIDToRTTI(kEditorExtensionClassID) == nullptr) \
            EditorExtension::RegisterClass(); \
        if (Object::ClassIDToRTTI(ClassID) == nullptr) \
            Object::RegisterClass(ClassID, kEditorExtensionClassID, #Class, (int)sizeof(Class), &PRODUCE, false); \
    } \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override { Transfer(transfer); } \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override { Transfer(transfer); } \
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override { Transfer(transfer); } \
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override \
    { \
        transfer.BeginTransfer("Base", #Class, reinterpret_cast<char*>(this), kNoTransferFlags); \
        Transfer(transfer); \
        transfer.EndTransfer(); \
    } \
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override { Transfer(transfer); } \
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override { TransferObjectWithSafeBinaryRead(*this, transfer, #Class); } \
    void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) override { Transfer(transfer); } \
protected: \
    int GetClassIDVirtualInternal() const override { return ClassID; } \
public:

// Plain fields only: no alignment anywhere, so even the oldest type-tree layout describes it.
class PlainAsset : public EditorExtension
{
    // The macro ends in a public section, which is what lets tests set and compare the fields
    // below directly.
    SERIALIZE_TEST_OBJECT(PlainAsset, 10)

    int m_Count = 0;
    float m_Scale = 1.0f;
    std::vector<int> m_Values;
    Vector3f m_Position = Vector3f(0, 0, 0);
    PPtr<Object> m_Target;
    long long m_Big = 0;
    double m_Ratio = 0;
    // Not part of Transfer, so it is neither stored nor read: it counts Reset calls on this
    // instance alone.
    int resetCount = 0;

    void Reset() override { ++resetCount; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The base's fields come first in the stored layout. The fast path reads bytes in exactly
        // this order, so moving a line here changes the format of what the class writes.
        Super::Transfer(transfer);
        TRANSFER(m_Count);
        TRANSFER(m_Scale);
        TRANSFER(m_Values);
        TRANSFER(m_Position);
        // The type string is spelled out so that a struct holding its reference in another C++
        // type can store a field of the same type name, as the benchmark's version 2 struct does.
        transfer.TransferWithTypeString(m_Target, "m_Target", "PPtr<Object>");
        TRANSFER(m_Big);
        TRANSFER(m_Ratio);
    }
};

// Strings, a map, small fields with alignment, a quaternion and a strong reference.
class SampleAsset : public EditorExtension
{
    SERIALIZE_TEST_OBJECT(SampleAsset, 14)

    KorvaStr m_Label;
    bool m_Enabled = false;
    unsigned char m_Layer = 0;
    std::map<int, KorvaStr> m_Table;
    std::vector<KorvaStr> m_Names;
    Quaternionf m_Rotation = Quaternionf(0, 0, 0, 1);
    PPtr<Object> m_Owner;
    // Stays -1 until AwakeFromLoad runs, then holds the mode it was given.
    int awakeMode = -1;

    void AwakeFromLoad(AwakeFromLoadMode mode) override { awakeMode = (int)mode; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Label);
        TRANSFER(m_Enabled);
        TRANSFER(m_Layer);
        // The bool and the byte before this take two bytes, so padding follows them. Writer and
        // readers must align at the same point, or the map would be read from the padding.
        transfer.Align();
        TRANSFER(m_Table);
        TRANSFER(m_Names);
        TRANSFER(m_Rotation);
        transfer.TransferWithTypeString(m_Owner, "m_Owner", "PPtr<Object>", kMetaStrongReference);
    }
};

// Keeps a type tree per object, as script components do.
class PerObjectTreeAsset : public EditorExtension
{
    SERIALIZE_TEST_OBJECT(PerObjectTreeAsset, 16)

    int m_Value = 0;

    // SerializedFile generates no current type tree for a class that answers true, which the tests
    // check through GetNewType.
    bool GetNeedsPerObjectTypeTree() const override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Value);
    }
};

inline void RegisterSerializeTestClasses()
{
    // These calls hand over callbacks and register nothing themselves, so they must come before
    // class initialization. RegisterClass skips a class ID that is already registered, so running
    // a callback again does no harm.
    RegisterInitializeClassCallback(PlainAsset::kClassID, &PlainAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(SampleAsset::kClassID, &SampleAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(PerObjectTreeAsset::kClassID, &PerObjectTreeAsset::RegisterClass, nullptr, nullptr, nullptr);
}

// Stored (file ID, path ID) ↔ instance ID as fileID * 1000000 + pathID * 2; installed for the
// lifetime of the object, restoring the previous converter afterwards.
class TestReferenceConverter : public InstanceIDConverter
{
public:
    // The initializer saves the installed converter before the body replaces it. Nested converters
    // must therefore be destroyed in reverse order, or a destructor would put back one that is
    // already gone.
    TestReferenceConverter() : m_Previous(GetInstanceIDConverter()) { SetInstanceIDConverter(this); }
    ~TestReferenceConverter() override { SetInstanceIDConverter(m_Previous); }

    // Wraps around for IDs from corrupt data instead of overflowing.
    static int32_t InstanceIDFor(int32_t fileID, int32_t pathID) { return pathID == 0 ? 0 : (int32_t)((uint32_t)fileID * 1000000u + (uint32_t)pathID * 2u); }

    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID) override
    {
        // File 1, path 77 becomes 1 * 1000000 + 77 * 2 = 1000154. Path ID 0 means no reference and
        // gives 0 whatever the file.
        instanceID = InstanceIDFor(identifier.localSerializedFileIndex, identifier.localIdentifierInFile);
    }
    void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier) override
    {
        // Undoes InstanceIDFor: 1000154 gives file 1 and 154 / 2 = path 77. The round trip holds
        // for small non-negative file IDs and path IDs from 1 to 499999; path 500000 would carry
        // into the file part.
        identifier.localSerializedFileIndex = instanceID / 1000000;
        identifier.localIdentifierInFile = (instanceID % 1000000) / 2;
    }

private:
    InstanceIDConverter* m_Previous;
};
