// Value array constants, value arrays and masks: their creation, lookups and per-frame operations.
#include "Runtime/kinetra/generic/valuearray.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/memory/allocator.h"

namespace kinetra
{
using math::float1;
using math::float4;

namespace
{
// The six typed arrays in record order.
enum TypedArray
{
    kBoolArray,
    kIntArray,
    kFloatArray,
    kPositionArray,
    kQuaternionArray,
    kScaleArray,
    kTypedArrayCount,
    kNoTypedArray = -1
};

// Bools and triggers share one array, so a layout with one bool and one trigger needs two bool
// slots. A type outside the list gives kNoTypedArray, which is -1 and must be ruled out before the
// result is used as an index.
int TypedArrayOfValue(uint32_t type)
{
    switch (type)
    {
        case kBoolType:
        case kTriggerType:
            return kBoolArray;
        case kIntType:
            return kIntArray;
        case kFloatType:
            return kFloatArray;
        case kPositionType:
            return kPositionArray;
        case kQuaternionType:
            return kQuaternionArray;
        case kScaleType:
            return kScaleArray;
        default:
            return kNoTypedArray;
    }
}

// The number of values of each typed array.
void CountTypedValues(const ValueArrayConstant* constant, uint32_t (&counts)[kTypedArrayCount])
{
    // The counts are cleared before the early return, so a null or empty constant yields six
    // zeros, and CreateValueArray then builds a record without elements from it.
    for (uint32_t& count : counts)
        count = 0;
    if (constant == nullptr || constant->m_Count == 0)
        return;
    // A count above 0 needs a non-null array from here on; ValidateValueArrayConstant tests that
    // before it calls this. Values whose type has no typed array are counted nowhere.
    const ValueConstant* values = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        const int array = TypedArrayOfValue(values[i].m_Type);
        if (array != kNoTypedArray)
            ++counts[array];
    }
}

// count elements of initial value into an array field; nothing for 0. False when the allocator
// fails, the field then left empty.
template<class T>
bool AllocateValueArrayField(uint32_t count, const T& initial, size_t align, uint32_t& countField, OffsetPtr<T>& field, memory::Allocator& allocator)
{
    // An array the field held before is forgotten here, not freed, so the field passed in must own
    // nothing. Count and pointer are set only once the elements exist, which keeps the pair
    // consistent: 0 with null, or count with a filled array.
    countField = 0;
    field = nullptr;
    if (count == 0)
        return true;
    T* elements = static_cast<T*>(allocator.Allocate((size_t)count * sizeof(T), align));
    if (elements == nullptr)
        return false;
    // The allocator hands out raw memory, so the elements are constructed in place as copies of
    // initial. This is how a new array gets identity rotations or unit scales without a second
    // pass.
    for (uint32_t i = 0; i < count; ++i)
        new (elements + i) T(initial);
    field = elements;
    countField = count;
    return true;
}

template<class T>
void FreeValueArrayField(uint32_t& countField, OffsetPtr<T>& field, memory::Allocator& allocator)
{
    // Element destructors are not run, so T must be a type that needs none. Clearing pointer and
    // count afterwards makes a second call on the same field do nothing.
    if (!field.IsNull())
        allocator.Deallocate(field.Get());
    field = nullptr;
    countField = 0;
}

// Value arrays and masks name their typed arrays alike.
template<class Record>
void DestroyTypedArrays(Record* record, memory::Allocator& allocator)
{
    if (record == nullptr)
        return;
    // The arrays go before the record because their pointers are stored in it. Fields that are
    // still null are passed over, which lets the create functions hand in a record whose
    // allocation stopped halfway.
    FreeValueArrayField(record->m_BoolCount, record->m_BoolValues, allocator);
    FreeValueArrayField(record->m_IntCount, record->m_IntValues, allocator);
    FreeValueArrayField(record->m_FloatCount, record->m_FloatValues, allocator);
    FreeValueArrayField(record->m_PositionCount, record->m_PositionValues, allocator);
    FreeValueArrayField(record->m_QuaternionCount, record->m_QuaternionValues, allocator);
    FreeValueArrayField(record->m_ScaleCount, record->m_ScaleValues, allocator);
    allocator.Deallocate(record);
}

// The records of this file hold no float4 of their own.
const size_t kValueRecordAlignment = 8;

// The elements are default ValueConstants, to be overwritten by the caller. If their allocation
// fails only the record has to be given back, as the field was left empty; the caller gets null
// and owns nothing.
ValueArrayConstant* NewValueArrayConstant(uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = allocator.Construct<ValueArrayConstant>(kValueRecordAlignment);
    if (constant == nullptr)
        return nullptr;
    if (!AllocateValueArrayField(count, ValueConstant(), alignof(ValueConstant), constant->m_Count, constant->m_ValueArray, allocator))
    {
        allocator.Deallocate(constant);
        return nullptr;
    }
    return constant;
}

// Applies f to the five flag arrays that masks use (all but the bools), with other's matching array.
template<class Function>
void ForEachMaskFlagArray(ValueArrayMask* mask, const ValueArrayMask* other, Function f)
{
    // The count passed to f is that of mask alone, so other needs at least as many flags of each
    // type. Without other, f gets null as its last pointer and must not read it. A bool array in
    // the mask keeps its contents through all the operations built on this.
    f(mask->m_IntCount, mask->m_IntValues.Get(), other != nullptr ? other->m_IntValues.Get() : nullptr);
    f(mask->m_FloatCount, mask->m_FloatValues.Get(), other != nullptr ? other->m_FloatValues.Get() : nullptr);
    f(mask->m_PositionCount, mask->m_PositionValues.Get(), other != nullptr ? other->m_PositionValues.Get() : nullptr);
    f(mask->m_QuaternionCount, mask->m_QuaternionValues.Get(), other != nullptr ? other->m_QuaternionValues.Get() : nullptr);
    f(mask->m_ScaleCount, mask->m_ScaleValues.Get(), other != nullptr ? other->m_ScaleValues.Get() : nullptr);
}

template<class T>
void CopyValuePrefix(uint32_t sourceCount, const OffsetPtr<T>& source, uint32_t destinationCount, const OffsetPtr<T>& destination)
{
    // The shorter side decides: from 5 elements into 3, the first 3 are copied; from 3 into 5, the
    // last 2 of the destination keep their values. The test for 0 keeps null pointers of empty
    // arrays away from memcpy, which also requires that the two arrays do not overlap.
    const uint32_t count = sourceCount < destinationCount ? sourceCount : destinationCount;
    if (count > 0)
        memcpy(destination.Get(), source.Get(), count * sizeof(T));
}

template<class T>
void CopyMaskedValues(const OffsetPtr<T>& source, uint32_t destinationCount, const OffsetPtr<T>& destination, uint32_t maskCount, const OffsetPtr<bool>& mask)
{
    // The destination and the mask limit the loop, but the source's length is not known here: it
    // must hold at least that many elements. A mask with no flags for a type copies nothing of
    // that type.
    const uint32_t count = destinationCount < maskCount ? destinationCount : maskCount;
    if (count == 0)
        return;
    const T* from = source.Get();
    T* to = destination.Get();
    const bool* flags = mask.Get();
    for (uint32_t i = 0; i < count; ++i)
        if (flags[i])
            to[i] = from[i];
}

// The read elements of layer into output, each marked as no longer at its default.
template<class T>
void ReplaceReadValues(uint32_t count, const OffsetPtr<T>& layer, const OffsetPtr<bool>& read, const OffsetPtr<T>& output, const OffsetPtr<bool>& untouched)
{
    if (count == 0)
        return;
    const T* from = layer.Get();
    const bool* flags = read.Get();
    T* to = output.Get();
    bool* atDefault = untouched.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!flags[i])
            continue;
        // Clearing the flag together with the write matters to the next layer: ValueArrayAdd takes
        // a still flagged element's base from the defaults and would ignore the value stored here.
        to[i] = from[i];
        atDefault[i] = false;
    }
}

// Copies the slot of one value between two arrays, in the typed array of its type.
void CopyTypedValue(uint32_t type, const ValueArray* source, uint32_t sourceIndex, ValueArray* destination, uint32_t destinationIndex)
{
    // The indices are slots within the typed array, not positions in the constant, and are used
    // without a range check. They have to come from constants that fit their arrays, which
    // ValidateValueArrayConstant and ValidateValueArray establish. A type without a typed array
    // copies nothing.
    switch (TypedArrayOfValue(type))
    {
        case kBoolArray:
            destination->m_BoolValues[destinationIndex] = source->m_BoolValues[sourceIndex];
            break;
        case kIntArray:
            destination->m_IntValues[destinationIndex] = source->m_IntValues[sourceIndex];
            break;
        case kFloatArray:
            destination->m_FloatValues[destinationIndex] = source->m_FloatValues[sourceIndex];
            break;
        case kPositionArray:
            destination->m_PositionValues[destinationIndex] = source->m_PositionValues[sourceIndex];
            break;
        case kQuaternionArray:
            destination->m_QuaternionValues[destinationIndex] = source->m_QuaternionValues[sourceIndex];
            break;
        case kScaleArray:
            destination->m_ScaleValues[destinationIndex] = source->m_ScaleValues[sourceIndex];
            break;
        default:
            break;
    }
}

void CopyMappedValue(const ValueArrayConstant* sourceConstant, const ValueArray* source, uint32_t sourceValue,
    const ValueArrayConstant* destinationConstant, ValueArray* destination, int32_t destinationValue)
{
    // A negative index means that the value has no counterpart, and an index past the end is
    // skipped as well. The sign is tested first because the cast would turn -1 into 4294967295.
    // sourceValue is not tested here; both callers keep it below the source's count.
    if (destinationValue < 0 || (uint32_t)destinationValue >= destinationConstant->m_Count)
        return;
    const ValueConstant& from = sourceConstant->m_ValueArray[sourceValue];
    const ValueConstant& to = destinationConstant->m_ValueArray[destinationValue];
    // The types themselves must match, not just their arrays: a bool mapped to a trigger is
    // skipped although both live in the bool array. The slots may differ, for example slot 0 of
    // the source going to slot 3 of the destination.
    if (from.m_Type != to.m_Type)
        return;
    CopyTypedValue(from.m_Type, source, from.m_Index, destination, to.m_Index);
}

// The inputs of a blend and whether the defaults fill the weight they miss.
struct BlendTerms
{
    const ValueArray* const* values;
    const float* weights;
    uint32_t count;
    bool addDefaults;
    float defaultWeight;
};

// Blends one typed array: every masked element starts at zero and takes step(sum, value, weight)
// once per input in input order, then once for the default (neutral when there are no defaults),
// and ends as finish(sum). Input by input, so that the elements of one pass are independent of
// each other; the first pass reads each element of the first input before it writes the output's,
// so the output may be the first input (a blend into the array that holds state 0), no other.
template<class Weight, class T, class Step, class Finish>
void BlendTypedValues(const BlendTerms& terms, uint32_t count, T* out, const bool* flags, OffsetPtr<T> ValueArray::*field, const T* defaults,
    const T& neutral, Step step, Finish finish)
{
    // Without inputs the masked elements are cleared, so that the default pass below, which then
    // has weight 1, starts from zero and not from old output.
    if (terms.count == 0)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (flags[i])
                out[i] = T();
    }
    else
    {
        // The first input is taken out of the loop so that its step starts from T() directly.
        // Clearing the output in a pass of its own would destroy the first input when both are the
        // same array.
        const T* input = (terms.values[0]->*field).Get();
        const Weight weight(terms.weights[0]);
        for (uint32_t i = 0; i < count; ++i)
            if (flags[i])
                out[i] = step(T(), input[i], weight);
    }
    for (uint32_t j = 1; j < terms.count; ++j)
    {
        // From the second input on, out holds the running sum. An input other than the first that
        // shared the output's array would already have been overwritten by the pass above.
        const T* input = (terms.values[j]->*field).Get();
        const Weight weight(terms.weights[j]);
        for (uint32_t i = 0; i < count; ++i)
            if (flags[i])
                out[i] = step(out[i], input[i], weight);
    }
    // The default comes last and finish runs once on the complete sum, also when no default is
    // added. For rotations finish is the normalisation, and applying it between inputs would
    // change their relative weights.
    const Weight defaultWeight(terms.defaultWeight);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!flags[i])
            continue;
        const T sum = terms.addDefaults ? step(out[i], defaults != nullptr ? defaults[i] : neutral, defaultWeight) : out[i];
        out[i] = finish(sum);
    }
}
}

// Fills a constant whose values are all of one type, so position and slot coincide: value i gets
// slot i. The constant's own array must be empty beforehand, since an earlier one would not be
// freed. On false the constant is left with no values and still belongs to the caller.
bool SetupValueArrayConstant(ValueArrayConstant* constant, ValueType type, uint32_t count, memory::Allocator& allocator)
{
    if (!AllocateValueArrayField(count, ValueConstant(), alignof(ValueConstant), constant->m_Count, constant->m_ValueArray, allocator))
        return false;
    ValueConstant* values = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        values[i].m_Type = type;
        values[i].m_Index = i;
    }
    return true;
}

ValueArrayConstant* CreateValueArrayConstant(ValueType type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = allocator.Construct<ValueArrayConstant>(kValueRecordAlignment);
    if (constant == nullptr)
        return nullptr;
    if (!SetupValueArrayConstant(constant, type, count, allocator))
    {
        // A failed setup leaves no array behind, so giving back the record is enough.
        allocator.Deallocate(constant);
        return nullptr;
    }
    return constant;
}

// Lays out values of mixed types. Each typed array has its own running slot number, so that the
// slots are dense in value order: float, bool, float, trigger get slots 0, 0, 1, 1, the trigger
// following the bool in their shared array.
ValueArrayConstant* CreateValueArrayConstant(const uint32_t* types, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = NewValueArrayConstant(count, allocator);
    if (constant == nullptr)
        return nullptr;
    uint32_t slots[kTypedArrayCount] = {};
    ValueConstant* values = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        values[i].m_Type = types[i];
        // Values without a typed array keep slot 0; nothing is stored for them and the copies skip
        // them.
        values[i].m_Index = 0;
        const int array = TypedArrayOfValue(types[i]);
        if (array != kNoTypedArray)
            values[i].m_Index = slots[array]++;
    }
    return constant;
}

// Copies the first count values, or all of them if the source has fewer; a null source gives an
// empty constant, not null. Null is returned only when an allocation fails.
ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, uint32_t count, memory::Allocator& allocator)
{
    const uint32_t available = source != nullptr ? source->m_Count : 0;
    if (count > available)
        count = available;
    ValueArrayConstant* constant = NewValueArrayConstant(count, allocator);
    // Whole records are copied, slots included. A shortened copy therefore fits its own counts
    // only when the source hands out slots in value order: floats with slots 1 and 0 cut to one
    // value would leave slot 1 in a layout of one float.
    if (constant != nullptr && count > 0)
        memcpy(constant->m_ValueArray.Get(), source->m_ValueArray.Get(), count * sizeof(ValueConstant));
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    FreeValueArrayField(constant->m_Count, constant->m_ValueArray, allocator);
    allocator.Deallocate(constant);
}

// A linear search whose first match wins when an ID occurs twice. A null or empty constant and an
// unknown ID all give 0xFFFFFFFF; converted to int32_t that is -1, which the mapped copies skip,
// so a result can be stored in their index maps directly.
uint32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr || constant->m_Count == 0)
        return 0xFFFFFFFFu;
    const ValueConstant* values = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (values[i].m_ID == id)
            return i;
    return 0xFFFFFFFFu;
}

// Checks that each value's slot lies inside the typed array that CreateValueArray would allocate
// for this layout. ownerName goes into a std::string and must not be null.
bool ValidateValueArrayConstant(const ValueArrayConstant& constant, const char* ownerName)
{
    // This must come before the counting, which reads the array as soon as the count is above 0.
    if (constant.m_Count > 0 && constant.m_ValueArray.IsNull())
    {
        ErrorString(std::string("The animated values of '") + ownerName + "' are invalid: " + std::to_string(constant.m_Count) + " values without their array");
        return false;
    }
    uint32_t counts[kTypedArrayCount];
    CountTypedValues(&constant, counts);
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        const ValueConstant& value = constant.m_ValueArray[i];
        const int array = TypedArrayOfValue(value.m_Type);
        // With two floats in the layout, the slots 0 and 1 pass and slot 2 is reported as slot 2
        // of 2. Two values sharing a slot are accepted, and a value without a typed array passes
        // with whatever slot it has.
        if (array != kNoTypedArray && value.m_Index >= counts[array])
        {
            ErrorString(std::string("The animated values of '") + ownerName + "' are invalid: value " + std::to_string(i) + " of type " + std::to_string(value.m_Type) +
                " has slot " + std::to_string(value.m_Index) + " of " + std::to_string(counts[array]));
            return false;
        }
    }
    return true;
}

// Compares the array lengths with those the constant asks for; the counts must be equal, so extra
// elements fail too. A null constant expects empty arrays. The constant should have passed
// ValidateValueArrayConstant first, as its values are read here unchecked.
bool ValidateValueArray(const ValueArray& values, const ValueArrayConstant* constant, const char* ownerName)
{
    uint32_t expected[kTypedArrayCount];
    CountTypedValues(constant, expected);
    struct TypedSlots
    {
        const char* name;
        uint32_t count;
        bool present;
    };
    // The rows are matched with expected by position, so they must stay in the order of
    // TypedArray.
    const TypedSlots arrays[kTypedArrayCount] = {
        { "bools and triggers", values.m_BoolCount, !values.m_BoolValues.IsNull() },
        { "integers", values.m_IntCount, !values.m_IntValues.IsNull() },
        { "floats", values.m_FloatCount, !values.m_FloatValues.IsNull() },
        { "positions", values.m_PositionCount, !values.m_PositionValues.IsNull() },
        { "rotations", values.m_QuaternionCount, !values.m_QuaternionValues.IsNull() },
        { "scales", values.m_ScaleCount, !values.m_ScaleValues.IsNull() },
    };
    for (int i = 0; i < kTypedArrayCount; ++i)
    {
        const TypedSlots& array = arrays[i];
        if (array.count == expected[i] && (array.count == 0 || array.present))
            continue;
        // Only the first array that does not fit is reported. Equal counts can only get here
        // because the pointer is missing, hence the choice between the two endings of the message.
        ErrorString(std::string("The values of '") + ownerName + "' do not fit their layout: " + std::to_string(array.count) + " " + array.name +
            (array.count == expected[i] ? " without their array" : " where the layout has " + std::to_string(expected[i])));
        return false;
    }
    return true;
}

// Allocates one array per type that the layout uses and starts it at that type's neutral value:
// false, 0, the zero position, the identity rotation and scale 1. A null or empty constant gives a
// record without elements; null means that an allocation failed.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    uint32_t counts[kTypedArrayCount];
    CountTypedValues(constant, counts);
    ValueArray* values = allocator.Construct<ValueArray>(kValueRecordAlignment);
    if (values == nullptr)
        return nullptr;
    // The chain stops at the first failure, so later fields keep the state Construct gave them.
    // The cleanup below relies on that state being null, since it frees whatever pointer it finds.
    // The float4 arrays ask for 16-byte alignment.
    const bool allocated = AllocateValueArrayField(counts[kBoolArray], false, 1, values->m_BoolCount, values->m_BoolValues, allocator) &&
        AllocateValueArrayField(counts[kIntArray], (int32_t)0, 4, values->m_IntCount, values->m_IntValues, allocator) &&
        AllocateValueArrayField(counts[kFloatArray], 0.0f, 4, values->m_FloatCount, values->m_FloatValues, allocator) &&
        AllocateValueArrayField(counts[kPositionArray], float4(), 16, values->m_PositionCount, values->m_PositionValues, allocator) &&
        AllocateValueArrayField(counts[kQuaternionArray], math::quatIdentity(), 16, values->m_QuaternionCount, values->m_QuaternionValues, allocator) &&
        AllocateValueArrayField(counts[kScaleArray], float4(1.0f, 1.0f, 1.0f, 1.0f), 16, values->m_ScaleCount, values->m_ScaleValues, allocator);
    if (!allocated)
    {
        DestroyValueArray(values, allocator);
        return nullptr;
    }
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    DestroyTypedArrays(values, allocator);
}

// The flags follow the same layout as CreateValueArray, one per element, and start out false, so
// nothing is selected until a flag is set. No flags are allocated for bools and triggers.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    uint32_t counts[kTypedArrayCount];
    CountTypedValues(constant, counts);
    ValueArrayMask* mask = allocator.Construct<ValueArrayMask>(kValueRecordAlignment);
    if (mask == nullptr)
        return nullptr;
    const bool allocated = AllocateValueArrayField(counts[kIntArray], false, 1, mask->m_IntCount, mask->m_IntValues, allocator) &&
        AllocateValueArrayField(counts[kFloatArray], false, 1, mask->m_FloatCount, mask->m_FloatValues, allocator) &&
        AllocateValueArrayField(counts[kPositionArray], false, 1, mask->m_PositionCount, mask->m_PositionValues, allocator) &&
        AllocateValueArrayField(counts[kQuaternionArray], false, 1, mask->m_QuaternionCount, mask->m_QuaternionValues, allocator) &&
        AllocateValueArrayField(counts[kScaleArray], false, 1, mask->m_ScaleCount, mask->m_ScaleValues, allocator);
    if (!allocated)
    {
        // Frees the arrays made before the failure along with the record.
        DestroyValueArrayMask(mask, allocator);
        return nullptr;
    }
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    DestroyTypedArrays(mask, allocator);
}

// Flags hold 0 or 1, so whole arrays combine as bytes, which the compiler vectorises.
void SetValueMask(ValueArrayMask* mask, bool value)
{
    // The count doubles as the byte count, which assumes a bool of one byte. Empty arrays are
    // skipped because memset must not be given a null pointer, even for 0 bytes.
    ForEachMaskFlagArray(mask, nullptr, [value](uint32_t count, bool* flags, const bool*) {
        if (count > 0)
            memset(flags, value ? 1 : 0, count);
    });
}

// The lengths are those of the destination mask, so both masks should be built from the same
// layout; a shorter other would be read past its end. The two may not be the same mask, as memcpy
// does not allow overlap.
void CopyValueMask(ValueArrayMask* mask, const ValueArrayMask* other)
{
    ForEachMaskFlagArray(mask, other, [](uint32_t count, bool* flags, const bool* otherFlags) {
        if (count > 0)
            memcpy(flags, otherFlags, count);
    });
}

// Flipping the lowest bit turns 1 into 0 and 0 into 1. It works only while a flag's byte is
// exactly 0 or 1, which the other operations preserve: AND and OR of such bytes give 0 or 1 again.
void InvertValueMask(ValueArrayMask* mask)
{
    ForEachMaskFlagArray(mask, nullptr, [](uint32_t count, bool* flags, const bool*) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(flags);
        for (uint32_t i = 0; i < count; ++i)
            bytes[i] ^= 1;
    });
}

// Keeps the flags that are set in both masks, as needed to limit a selection to what another one
// also covers. Only mask changes, and the same layout is expected of both.
void AndValueMask(ValueArrayMask* mask, const ValueArrayMask* other)
{
    ForEachMaskFlagArray(mask, other, [](uint32_t count, bool* flags, const bool* otherFlags) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(flags);
        const uint8_t* otherBytes = reinterpret_cast<const uint8_t*>(otherFlags);
        for (uint32_t i = 0; i < count; ++i)
            bytes[i] &= otherBytes[i];
    });
}

void OrValueMask(ValueArrayMask* mask, const ValueArrayMask* other)
{
    ForEachMaskFlagArray(mask, other, [](uint32_t count, bool* flags, const bool* otherFlags) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(flags);
        const uint8_t* otherBytes = reinterpret_cast<const uint8_t*>(otherFlags);
        for (uint32_t i = 0; i < count; ++i)
            bytes[i] |= otherBytes[i];
    });
}

// Copies by slot, without regard to which value a slot stands for, so the two arrays should come
// from the same layout or from one that extends the other. Where the lengths differ, the surplus
// of the destination stays as it was.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination)
{
    CopyValuePrefix(source->m_BoolCount, source->m_BoolValues, destination->m_BoolCount, destination->m_BoolValues);
    CopyValuePrefix(source->m_IntCount, source->m_IntValues, destination->m_IntCount, destination->m_IntValues);
    CopyValuePrefix(source->m_FloatCount, source->m_FloatValues, destination->m_FloatCount, destination->m_FloatValues);
    CopyValuePrefix(source->m_PositionCount, source->m_PositionValues, destination->m_PositionCount, destination->m_PositionValues);
    CopyValuePrefix(source->m_QuaternionCount, source->m_QuaternionValues, destination->m_QuaternionCount, destination->m_QuaternionValues);
    CopyValuePrefix(source->m_ScaleCount, source->m_ScaleValues, destination->m_ScaleCount, destination->m_ScaleValues);
}

// The same slot-by-slot copy for flagged elements only. Bools follow the mask's own bool flags, so
// a mask that has none, as CreateValueArrayMask builds it, leaves the destination's bools and
// triggers alone.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
{
    CopyMaskedValues(source->m_BoolValues, destination->m_BoolCount, destination->m_BoolValues, mask->m_BoolCount, mask->m_BoolValues);
    CopyMaskedValues(source->m_IntValues, destination->m_IntCount, destination->m_IntValues, mask->m_IntCount, mask->m_IntValues);
    CopyMaskedValues(source->m_FloatValues, destination->m_FloatCount, destination->m_FloatValues, mask->m_FloatCount, mask->m_FloatValues);
    CopyMaskedValues(source->m_PositionValues, destination->m_PositionCount, destination->m_PositionValues, mask->m_PositionCount, mask->m_PositionValues);
    CopyMaskedValues(source->m_QuaternionValues, destination->m_QuaternionCount, destination->m_QuaternionValues, mask->m_QuaternionCount, mask->m_QuaternionValues);
    CopyMaskedValues(source->m_ScaleValues, destination->m_ScaleCount, destination->m_ScaleValues, mask->m_ScaleCount, mask->m_ScaleValues);
}

// The map has one entry per destination value and names the source value to read, so one source
// value may feed several destinations. Entries that are negative or past the source's end leave
// the destination value unchanged. With the map 2, -1 value 0 is read from source value 2 and
// value 1 is kept.
void ValueArrayCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source, const ValueArrayConstant* destinationConstant,
    ValueArray* destination, const int32_t* destinationToSource)
{
    for (uint32_t i = 0; i < destinationConstant->m_Count; ++i)
    {
        const int32_t sourceValue = destinationToSource[i];
        if (sourceValue >= 0 && (uint32_t)sourceValue < sourceConstant->m_Count)
            CopyMappedValue(sourceConstant, source, (uint32_t)sourceValue, destinationConstant, destination, (int32_t)i);
    }
}

// Here the map has one entry per source value and names where it goes, which suits a caller that
// holds only the map of the opposite direction. If two source values name the same destination,
// the later one wins.
void ValueArrayReverseCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source, const ValueArrayConstant* destinationConstant,
    ValueArray* destination, const int32_t* sourceToDestination)
{
    for (uint32_t i = 0; i < sourceConstant->m_Count; ++i)
        CopyMappedValue(sourceConstant, source, i, destinationConstant, destination, sourceToDestination[i]);
}

// Blends the inputs by weight into the masked elements of output; unmasked ones and all bools are
// left alone. Inputs, mask and defaults are indexed by the output's lengths and must be at least
// as long. defaults may be null, in which case neutral values stand in.
void ValueArrayBlend(const ValueArray* defaults, ValueArray* output, const ValueArray* const* values, const float* weights, uint32_t count,
    const ValueArrayMask* mask)
{
    float weightSum = 0.0f;
    for (uint32_t j = 0; j < count; ++j)
        weightSum += weights[j];
    // The defaults fill the weight that the inputs miss.
    const bool addDefaults = count == 0 || weightSum < 1.0f;
    // Weights 0.5 and 0.25 sum to 0.75, so the defaults enter with 0.25. Without inputs the sum is
    // 0 and the defaults get the full weight. When the sum reaches 1 they are not used, and a sum
    // above 1 is not scaled back.
    const float defaultWeight = 1.0f - weightSum;

    const BlendTerms terms = { values, weights, count, addDefaults, defaultWeight };
    BlendTypedValues<float1>(terms, output->m_PositionCount, output->m_PositionValues.Get(), mask->m_PositionValues.Get(), &ValueArray::m_PositionValues,
        defaults != nullptr ? defaults->m_PositionValues.Get() : nullptr, float4(),
        [](const float4& sum, const float4& v, const float1& w) { return sum + w * v; }, [](const float4& sum) { return sum; });
    // quatBlendAdd accumulates weighted rotations, and a sum of that kind is not of unit length,
    // hence the normalisation as the finishing step. With no defaults given, the missing weight
    // goes to the identity rotation.
    BlendTypedValues<float1>(terms, output->m_QuaternionCount, output->m_QuaternionValues.Get(), mask->m_QuaternionValues.Get(), &ValueArray::m_QuaternionValues,
        defaults != nullptr ? defaults->m_QuaternionValues.Get() : nullptr, math::quatIdentity(),
        [](const float4& sum, const float4& q, const float1& w) { return math::quatBlendAdd(sum, q, w); }, [](const float4& sum) { return math::quatNormalize(sum); });
    {
        // The weighted geometric mean, a product of powers taken as one exponential of the summed
        // logarithms, input by input over blocks of elements; each component's sign is that of
        // the last factor applied.
        float4* out = output->m_ScaleValues.Get();
        const bool* flags = mask->m_ScaleValues.Get();
        const float4* fallback = defaults != nullptr ? defaults->m_ScaleValues.Get() : nullptr;
        // Indexing count - 1 is valid because addDefaults is true whenever count is 0, so this
        // branch has at least one input. The defaults are multiplied in last when they are used,
        // which makes them the last factor.
        const float4* signs = addDefaults ? fallback : values[count - 1]->m_ScaleValues.Get();
        const uint32_t kBlock = 16;
        // Working in blocks keeps the running products in a small local array and needs no
        // allocation per frame. 40 scales are done as 16, 16 and 8 elements.
        for (uint32_t first = 0; first < output->m_ScaleCount; first += kBlock)
        {
            const uint32_t size = std::min(kBlock, output->m_ScaleCount - first);
            math::float4PowerProduct products[kBlock];
            // Scales combine by multiplication: 4 with weight 0.5 and a default of 1 with weight
            // 0.5 give 2, where a linear blend would give 2.5. The whole block is read from the
            // inputs before its results are written, so the output may again be the first input.
            for (uint32_t j = 0; j < count; ++j)
                math::multiplyPowers(products, values[j]->m_ScaleValues.Get() + first, weights[j], flags + first, size);
            // The neutral scale, 1, changes neither the product nor the signs.
            if (addDefaults && fallback != nullptr)
                math::multiplyPowers(products, fallback + first, defaultWeight, flags + first, size);
            for (uint32_t i = 0; i < size; ++i)
            {
                // Unmasked elements were passed over by multiplyPowers as well, through the same
                // flags, and their output must stay as it is.
                if (!flags[first + i])
                    continue;
                const float4 magnitude = math::powerProductValue(products[i]);
                out[first + i] = signs != nullptr ? math::copySign(magnitude, signs[first + i]) : magnitude;
            }
        }
    }
    // Plain linear sums: 10 with weight 0.5, 2 with weight 0.25 and a default of 4 for the missing
    // 0.25 give 5 + 0.5 + 1 = 6.5.
    BlendTypedValues<float>(terms, output->m_FloatCount, output->m_FloatValues.Get(), mask->m_FloatValues.Get(), &ValueArray::m_FloatValues,
        defaults != nullptr ? defaults->m_FloatValues.Get() : nullptr, 0.0f,
        [](float sum, float v, float w) { return sum + w * v; }, [](float sum) { return sum; });
    if (count > 0)
    {
        // Integers do not blend: they come from the heaviest input, the first of equal weights.
        uint32_t heaviest = 0;
        // The strict comparison keeps the earlier input on a tie: 0.4, 0.4, 0.2 chooses input 0.
        // Defaults take no part, however much weight is missing, and with no inputs at all the
        // output's integers keep their old values.
        for (uint32_t j = 1; j < count; ++j)
            if (weights[j] > weights[heaviest])
                heaviest = j;
        const int32_t* from = values[heaviest]->m_IntValues.Get();
        int32_t* out = output->m_IntValues.Get();
        const bool* flags = mask->m_IntValues.Get();
        for (uint32_t i = 0; i < output->m_IntCount; ++i)
            if (flags[i])
                out[i] = from[i];
    }
}

// Puts one layer on top of output for the elements flagged in readMask. defaultMask is shared by
// successive layers: a true flag says that no layer has written the element yet, so its base is
// the default and not whatever output holds. It should be all true before the first layer;
// elements still flagged after the last were never written.
void ValueArrayAdd(const ValueArray* defaults, const ValueArray* values, const ValueArrayMask* readMask, float weight, bool additive,
    ValueArray* output, ValueArrayMask* defaultMask)
{
    // A full-weight override replaces what it reads, whatever lies below: no base is read.
    if (!additive && weight >= 1.0f)
    {
        // defaults is not touched on this path. Bools and triggers are not layered on either path.
        ReplaceReadValues(values->m_PositionCount, values->m_PositionValues, readMask->m_PositionValues, output->m_PositionValues, defaultMask->m_PositionValues);
        ReplaceReadValues(values->m_QuaternionCount, values->m_QuaternionValues, readMask->m_QuaternionValues, output->m_QuaternionValues,
            defaultMask->m_QuaternionValues);
        ReplaceReadValues(values->m_ScaleCount, values->m_ScaleValues, readMask->m_ScaleValues, output->m_ScaleValues, defaultMask->m_ScaleValues);
        ReplaceReadValues(values->m_FloatCount, values->m_FloatValues, readMask->m_FloatValues, output->m_FloatValues, defaultMask->m_FloatValues);
        ReplaceReadValues(values->m_IntCount, values->m_IntValues, readMask->m_IntValues, output->m_IntValues, defaultMask->m_IntValues);
        return;
    }
    // Past the early return an override has a weight below 1, so this is true for it. A NaN weight
    // fails both comparisons and leaves it false; positions, rotations, scales and floats then
    // take the layer's value unweighted.
    const bool blendFromBase = !additive && weight < 1.0f;
    const float1 w(weight);
    {
        const float4* layer = values->m_PositionValues.Get();
        const bool* read = readMask->m_PositionValues.Get();
        bool* untouched = defaultMask->m_PositionValues.Get();
        const float4* fallback = defaults->m_PositionValues.Get();
        float4* out = output->m_PositionValues.Get();
        for (uint32_t i = 0; i < values->m_PositionCount; ++i)
        {
            if (!read[i])
                continue;
            // The base is chosen per element, since an earlier layer may have written some
            // elements and not others. With base 4, layer 10 and weight 0.25 an override gives 5.5
            // and an additive layer 6.5. Even at weight 0 the base is stored, so that output holds
            // a valid value once the flag is cleared.
            const float4 base = untouched[i] ? fallback[i] : out[i];
            if (additive)
                out[i] = layer[i] * w + base;
            else
                out[i] = blendFromBase ? (layer[i] - base) * w + base : layer[i];
            untouched[i] = false;
        }
    }
    {
        const float4* layer = values->m_QuaternionValues.Get();
        const bool* read = readMask->m_QuaternionValues.Get();
        bool* untouched = defaultMask->m_QuaternionValues.Get();
        const float4* fallback = defaults->m_QuaternionValues.Get();
        float4* out = output->m_QuaternionValues.Get();
        for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
        {
            if (!read[i])
                continue;
            // An additive rotation is applied on the right of the base, the order in which
            // ValueArraySub takes differences. Swapping the factors would apply it about the wrong
            // axes.
            const float4 base = untouched[i] ? fallback[i] : out[i];
            if (additive)
                out[i] = math::quatMul(base, math::quatWeight(layer[i], w));
            else if (blendFromBase)
            {
                // The layer's rotation taken on the base's side (+1 for a dot product of 0).
                const float4 near = float4(math::flipWhereNegative(float1(1.0f), math::dot(base, layer[i]))) * layer[i];
                // q and -q are the same rotation. For layer = -base the flip makes near equal to
                // base and the result stays base; without it, weight 0.5 would sum to zero and
                // leave nothing to normalise.
                out[i] = math::quatNormalize((near - base) * w + base);
            }
            else
                out[i] = layer[i];
            untouched[i] = false;
        }
    }
    {
        const float4* layer = values->m_ScaleValues.Get();
        const bool* read = readMask->m_ScaleValues.Get();
        bool* untouched = defaultMask->m_ScaleValues.Get();
        const float4* fallback = defaults->m_ScaleValues.Get();
        float4* out = output->m_ScaleValues.Get();
        for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
        {
            if (!read[i])
                continue;
            // Scales are weighted as exponents. With base 2 and layer 4 at weight 0.5, an additive
            // layer gives 2 * 2 = 4 and an override 2 * 1.414 = 2.83. A blend of powers has no
            // natural sign, so it takes the layer's above weight 0.5 and the base's otherwise.
            const float4 base = untouched[i] ? fallback[i] : out[i];
            if (additive)
                out[i] = base * math::spow(layer[i], w);
            else if (blendFromBase)
                out[i] = math::copySign(math::spow(layer[i], w) * math::spow(base, float1(1.0f) - w), weight > 0.5f ? layer[i] : base);
            else
                out[i] = layer[i];
            untouched[i] = false;
        }
    }
    {
        const float* layer = values->m_FloatValues.Get();
        const bool* read = readMask->m_FloatValues.Get();
        bool* untouched = defaultMask->m_FloatValues.Get();
        const float* fallback = defaults->m_FloatValues.Get();
        float* out = output->m_FloatValues.Get();
        for (uint32_t i = 0; i < values->m_FloatCount; ++i)
        {
            if (!read[i])
                continue;
            // The override form weights both sides, layer * weight + base * (1 - weight), so 10
            // over 4 at 0.25 is 2.5 + 3 = 5.5.
            const float base = untouched[i] ? fallback[i] : out[i];
            if (additive)
                out[i] = layer[i] * weight + base;
            else
                out[i] = blendFromBase ? layer[i] * weight + base * (1.0f - weight) : layer[i];
            untouched[i] = false;
        }
    }
    {
        const int32_t* layer = values->m_IntValues.Get();
        const bool* read = readMask->m_IntValues.Get();
        bool* untouched = defaultMask->m_IntValues.Get();
        const int32_t* fallback = defaults->m_IntValues.Get();
        int32_t* out = output->m_IntValues.Get();
        for (uint32_t i = 0; i < values->m_IntCount; ++i)
        {
            if (!read[i])
                continue;
            // Integers are switched, never mixed or added, even for an additive layer: above 0.5
            // the layer's value is taken, at exactly 0.5 the base stays. The flag is cleared in
            // both cases, because output now holds the chosen value.
            const int32_t base = untouched[i] ? fallback[i] : out[i];
            out[i] = weight > 0.5f ? layer[i] : base;
            untouched[i] = false;
        }
    }
}

// Turns values into their difference from reference, in place, in the form that an additive
// ValueArrayAdd applies again. Only masked elements change; integers, bools and triggers stay
// absolute. The loops run over the lengths of values, which reference and mask must cover.
void ValueArraySub(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask)
{
    {
        const float4* from = reference->m_PositionValues.Get();
        const bool* flags = mask->m_PositionValues.Get();
        float4* out = values->m_PositionValues.Get();
        for (uint32_t i = 0; i < values->m_PositionCount; ++i)
            if (flags[i])
                out[i] = out[i] - from[i];
    }
    {
        const float4* from = reference->m_QuaternionValues.Get();
        const bool* flags = mask->m_QuaternionValues.Get();
        float4* out = values->m_QuaternionValues.Get();
        // conj(reference) * value is the rotation that leads from the reference to the value when
        // applied on its right: reference * conj(reference) * value is value again for unit
        // quaternions.
        for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
            if (flags[i])
                out[i] = math::quatNormalize(math::quatMul(math::quatConj(from[i]), out[i]));
    }
    {
        const float4* from = reference->m_ScaleValues.Get();
        const bool* flags = mask->m_ScaleValues.Get();
        float4* out = values->m_ScaleValues.Get();
        // The counterpart of the additive product: value 3 over reference 2 is stored as 1.5, and
        // a base of 2 with that layer at weight 1 returns to 3.
        for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
            if (flags[i])
                out[i] = out[i] / from[i];
    }
    {
        const float* from = reference->m_FloatValues.Get();
        const bool* flags = mask->m_FloatValues.Get();
        float* out = values->m_FloatValues.Get();
        // Value 7 against reference 5 leaves 2, which an additive layer at weight 0.5 adds as 1.
        for (uint32_t i = 0; i < values->m_FloatCount; ++i)
            if (flags[i])
                out[i] = out[i] - from[i];
    }
}

// Spreads the gap between the end and the start of a clip over its length so that the cycle
// closes. The correction grows with normalizedTime, from none at 0 to the full gap at 1. output
// must already hold the values sampled at that time; integers, bools and triggers are not
// corrected.
void ValueArrayLoop(const ValueArray* starts, const ValueArray* stops, ValueArray* output, float normalizedTime, const ValueArrayMask* mask)
{
    const float1 t(normalizedTime);
    {
        const float4* start = starts->m_PositionValues.Get();
        const float4* stop = stops->m_PositionValues.Get();
        const bool* flags = mask->m_PositionValues.Get();
        float4* out = output->m_PositionValues.Get();
        // With start 2 and stop 10 the gap is -8. At time 1 a sampled 10 becomes 2, where the next
        // cycle begins, and at time 0.5 a sampled 6 becomes 2 as well.
        for (uint32_t i = 0; i < output->m_PositionCount; ++i)
            if (flags[i])
                out[i] = (start[i] - stop[i]) * t + out[i];
    }
    {
        const float4* start = starts->m_QuaternionValues.Get();
        const float4* stop = stops->m_QuaternionValues.Get();
        const bool* flags = mask->m_QuaternionValues.Get();
        float4* out = output->m_QuaternionValues.Get();
        // conj(stop) * start is the rotation missing from the end back to the start. It is
        // weighted by the time and applied on the right, the same order as for additive layers,
        // and the product is normalised to remove rounding drift.
        for (uint32_t i = 0; i < output->m_QuaternionCount; ++i)
            if (flags[i])
                out[i] = math::quatNormalize(math::quatMul(out[i], math::quatWeight(math::quatMul(math::quatConj(stop[i]), start[i]), t)));
    }
    {
        const float4* start = starts->m_ScaleValues.Get();
        const float4* stop = stops->m_ScaleValues.Get();
        const bool* flags = mask->m_ScaleValues.Get();
        float4* out = output->m_ScaleValues.Get();
        // The gap of a scale is a ratio, taken to the power of the time: start 1 and stop 4 give
        // 0.25, so a sampled 4 returns to 1 at time 1 and is multiplied by 0.5 at time 0.5.
        for (uint32_t i = 0; i < output->m_ScaleCount; ++i)
            if (flags[i])
                out[i] = math::spow(start[i] / stop[i], t) * out[i];
    }
    {
        const float* start = starts->m_FloatValues.Get();
        const float* stop = stops->m_FloatValues.Get();
        const bool* flags = mask->m_FloatValues.Get();
        float* out = output->m_FloatValues.Get();
        // Floats use the same offset as positions, with the plain float time in place of the
        // float1.
        for (uint32_t i = 0; i < output->m_FloatCount; ++i)
            if (flags[i])
                out[i] = (start[i] - stop[i]) * normalizedTime + out[i];
    }
}
}
