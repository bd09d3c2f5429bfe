// Value arrays: the loose animated values of one object (controller parameters and bound
// properties) in six typed arrays, the constant that names each value and gives its slot, the
// mask that selects values, and the per-frame operations on them: copies, blends, layering,
// differences and the loop correction. The operations allocate nothing and check nothing: the
// loaders validate each constant once (ValidateValueArrayConstant), and every array and mask
// used together is made from the same constant.
#pragma once

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/kinetra/math/float4.h"

namespace kinetra
{
namespace memory
{
class Allocator;
}

// The type of one value. Types 0, 2 and 5 and kLastType have no typed array: such values get no
// slot, are not counted and are touched by no operation. Bools and triggers share one array.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    // The type of a value not set up yet.
    kLastType = 10
};

struct ValueConstant
{
    // Name ID of the value, the key of FindValueIndex.
    uint32_t m_ID = 0;
    // The producer's own identifier, copied with the record and never interpreted here.
    uint32_t m_TypeID = 0;
    // A ValueType.
    uint32_t m_Type = kLastType;
    // Slot of the value in the typed array of its type.
    uint32_t m_Index = 0;

    DECLARE_SERIALIZE(ValueConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_TypeID);
        TRANSFER(m_Type);
        TRANSFER(m_Index);
    }
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    DECLARE_SERIALIZE(ValueArrayConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_Count, m_ValueArray);
    }
};

struct ValueArray
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<math::float4> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<math::float4> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<math::float4> m_ScaleValues;

    DECLARE_SERIALIZE(ValueArray)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_BoolCount, m_BoolValues);
        transfer.Align();
        TRANSFER_BLOB_ARRAY(m_IntCount, m_IntValues);
        TRANSFER_BLOB_ARRAY(m_FloatCount, m_FloatValues);
        TRANSFER_BLOB_ARRAY(m_PositionCount, m_PositionValues);
        TRANSFER_BLOB_ARRAY(m_QuaternionCount, m_QuaternionValues);
        TRANSFER_BLOB_ARRAY(m_ScaleCount, m_ScaleValues);
    }
};

// One flag per value of each typed array; the bool flags are always empty, so no mask selects
// bools or triggers.
struct ValueArrayMask
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<bool> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<bool> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<bool> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<bool> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<bool> m_ScaleValues;

    DECLARE_SERIALIZE(ValueArrayMask)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_BoolCount, m_BoolValues);
        transfer.Align();
        TRANSFER_BLOB_ARRAY(m_IntCount, m_IntValues);
        TRANSFER_BLOB_ARRAY(m_FloatCount, m_FloatValues);
        TRANSFER_BLOB_ARRAY(m_PositionCount, m_PositionValues);
        TRANSFER_BLOB_ARRAY(m_QuaternionCount, m_QuaternionValues);
        TRANSFER_BLOB_ARRAY(m_ScaleCount, m_ScaleValues);
    }
};

// Creation and destruction. Each Create returns null, having given back whatever it took, when
// the allocator fails; each Destroy ignores null.

// Fills an existing record with count values of one type, m_Index 0, 1, 2 ...; false, with the
// record left empty, when the array cannot be allocated.
bool SetupValueArrayConstant(ValueArrayConstant* constant, ValueType type, uint32_t count, memory::Allocator& allocator);
ValueArrayConstant* CreateValueArrayConstant(ValueType type, uint32_t count, memory::Allocator& allocator);
// One value per entry of types; m_Index counts the earlier entries of the same typed array.
ValueArrayConstant* CreateValueArrayConstant(const uint32_t* types, uint32_t count, memory::Allocator& allocator);
// A copy of the first count values of source; never more than source holds (a null source holds none).
ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, uint32_t count, memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);

// Position of the first value whose m_ID is id; 0xFFFFFFFF when there is none or constant is null.
uint32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

// Whether every value with a typed array has an m_Index below the number of values of that typed
// array, which is the count the arrays made from the constant get. The loaders call this before
// a constant from data is used; a bad one gets an error naming the owner and false.
bool ValidateValueArrayConstant(const ValueArrayConstant& constant, const char* ownerName);

// Whether values from data have exactly the slots the constant lays out (none for a null
// constant), each typed array present for its count. A bad one gets an error naming the owner
// and false.
bool ValidateValueArray(const ValueArray& values, const ValueArrayConstant* constant, const char* ownerName);

// A value array with one slot per value of each typed array: bools false, integers and floats 0,
// positions (0, 0, 0, 0), quaternions the identity, scales (1, 1, 1, 1).
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
// A mask with one false flag per value of the typed arrays but the bools.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);

// Mask operations over the int, float, position, quaternion and scale flags, with the counts of
// the first argument; the bool flags are left alone.
void SetValueMask(ValueArrayMask* mask, bool value);
void CopyValueMask(ValueArrayMask* mask, const ValueArrayMask* other);
void InvertValueMask(ValueArrayMask* mask);
void AndValueMask(ValueArrayMask* mask, const ValueArrayMask* other);
void OrValueMask(ValueArrayMask* mask, const ValueArrayMask* other);

// The common prefix of each typed array.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination);
// Each element whose flag is set; bools only where the mask has bool flags, which it never has.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask);
// Between two layouts: destination value i takes source value destinationToSource[i], unless
// that is −1 or the two values differ in type.
void ValueArrayCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source, const ValueArrayConstant* destinationConstant,
    ValueArray* destination, const int32_t* destinationToSource);
// The same driven from the source side: source value i goes to destination value sourceToDestination[i].
void ValueArrayReverseCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source, const ValueArrayConstant* destinationConstant,
    ValueArray* destination, const int32_t* sourceToDestination);

// The weighted blend of count inputs into output's masked elements. Unless the weights sum to 1
// or more, the defaults (the neutral values when defaults is null) fill the missing weight.
// Integers come from the input of the largest weight, the first of equal ones. The output may be
// the first input, and no other.
void ValueArrayBlend(const ValueArray* defaults, ValueArray* output, const ValueArray* const* values, const float* weights, uint32_t count,
    const ValueArrayMask* mask);
// Layers values over output, element by element where readMask is set: override (blending from
// the base by weight) or additive. The base is defaults while the element's flag in defaultMask
// is set, else output; every element written has its defaultMask flag cleared.
void ValueArrayAdd(const ValueArray* defaults, const ValueArray* values, const ValueArrayMask* readMask, float weight, bool additive,
    ValueArray* output, ValueArrayMask* defaultMask);
// Turns the masked values into their differences to reference.
void ValueArraySub(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask);
// Applies normalizedTime of the stop-to-start difference to output, so that a looping clip ends
// where it began.
void ValueArrayLoop(const ValueArray* starts, const ValueArray* stops, ValueArray* output, float normalizedTime, const ValueArrayMask* mask);
}
