// Tintcraft::FastPropertyName: a shader property name interned once into the process-wide name
// table and then handled as a 32-bit id. Names of the device's built-in parameters get tagged
// ids (kind in the top two bits, table index below) so that their values are reached by index.
#pragma once

#include <cstdint>

#include "Runtime/Containers/KorvaString.h"

namespace Tintcraft
{
// Plain byte-wise order of C strings; the name table is ordered by it.
struct CStringCompare
{
    bool operator()(const char* a, const char* b) const;
};

struct FastPropertyName
{
    // The tags of built-in ids; the same values as the device's BuiltinShaderParamTag (checked
    // where the names are interned), repeated so that this widely included header stays small.
    enum : uint32_t
    {
        kBuiltinVectorTag = 0x40000000u,
        kBuiltinMatrixTag = 0x80000000u,
        kBuiltinTexEnvTag = 0xC0000000u,
        kBuiltinTagMask = 0xC0000000u,
        kBuiltinIndexMask = 0x3FFFFFFFu
    };

    // The interned id; -1 names no property.
    int32_t index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }

    // Interns the name if it is new; safe on the loading thread.
    void Init(const char* name);
    // The id of an interned name whose 28-bit hash is the argument (the one sorting last when
    // several share it); -1 when there is none.
    void InitBy28BitHash(uint32_t hash);
    // The name of the id; built-in ids give the table's primary name, unknown ids "<noninit>".
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && ((uint32_t)index & kBuiltinTagMask) != 0; }
    bool IsBuiltinVector() const { return index != -1 && ((uint32_t)index & kBuiltinTagMask) == kBuiltinVectorTag; }
    bool IsBuiltinMatrix() const { return index != -1 && ((uint32_t)index & kBuiltinTagMask) == kBuiltinMatrixTag; }
    bool IsBuiltinTexEnv() const { return index != -1 && ((uint32_t)index & kBuiltinTagMask) == kBuiltinTexEnvTag; }
    int BuiltinIndex() const { return (int)((uint32_t)index & kBuiltinIndexMask); }

    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
    // Signed order: built-in matrices and textures first, then ordinary names, then vectors.
    bool operator<(const FastPropertyName& other) const { return index < other.index; }

    // Stored as one string field "name"; reading interns it.
    static const char* GetTypeString() { return "FastPropertyName"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Standard CRC-32 of the name's characters with the top four bits cleared.
uint32_t GenerateFastPropertyName28BitHash(const char* name);
// Frees the name table and the built-in name tables; the sequential counter keeps counting.
void CleanupFastPropertyNames();

namespace detail
{
// The tolerant reader knows whether the field was stored; every other reader read it.
template<class TransferFunction>
auto DidReadLastField(const TransferFunction& transfer, int) -> decltype(transfer.DidReadLastField()) { return transfer.DidReadLastField(); }
template<class TransferFunction>
bool DidReadLastField(const TransferFunction&, long) { return true; }
}

template<class TransferFunction>
void FastPropertyName::Transfer(TransferFunction& transfer)
{
    KorvaStr name;
    if (transfer.IsWriting())
        name = GetName();
    transfer.Transfer(name, "name");
    const bool wasRead = detail::DidReadLastField(transfer, 0);
    transfer.Align();
    if (transfer.IsReading() && wasRead)
        Init(name.c_str());
}
}
