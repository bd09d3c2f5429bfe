// SerializeTraits: what every transfer function needs to know of a field's type: its type name
// in type trees, whether it is a basic value, whether an array of it may be copied as one block,
// and how its contents are visited. Class types provide GetTypeString (see SerializeUtility.h).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

// Chooses at compile time, from a field's C++ type alone, how a transfer function handles the
// field. Basic values end in TransferBasicData, containers in TransferSTLStyleArray or
// TransferSTLStyleMap, and other classes in their own Transfer template. A pair hands its two
// halves back to the transfer function, so nested types resolve one level at a time. The traits
// hold no state, and a type without a specialization falls to the primary template, which expects
// the members of a serialized class.
template<class T>
concept HasSerializeTypeString = requires { { T::GetTypeString() } -> std::convertible_to<const char*>; };

// A class or struct visited through its own Transfer template.
template<class T, class Enable = void>
struct SerializeTraits
{
    typedef T value_type;

    // An enum has no specialization here and lands in this template, where data.Transfer could not
    // compile; the assertion states the reason in plain words.
    static_assert(!std::is_enum<T>::value, "transfer an enum through its underlying integer type");

    static const char* GetTypeString(const void* = nullptr)
    {
        // Being inside the function, this is checked only when the type name is asked for, not
        // whenever the traits are instantiated.
        static_assert(HasSerializeTypeString<T>, "a serialized class needs GetTypeString: add DECLARE_SERIALIZE(ClassName)");
        return T::GetTypeString();
    }
    static TransferMetaFlags GetTypeMetaFlags()
    {
        // The function is optional: the test depends on T, so a class without it takes the else
        // branch instead of failing to compile.
        if constexpr (requires { T::GetTypeMetaFlags(); })
            return T::GetTypeMetaFlags();
        else
            return kNoTransferFlags;
    }
    static constexpr bool IsBasicType() { return false; }
    // The class promises that its stored image is its memory image (no padding, no references).
    static constexpr bool AllowTransferOptimization()
    {
        // A class has to opt in; without its own function the answer is false and arrays of it do
        // not qualify for a block copy.
        if constexpr (requires { T::AllowTransferOptimization(); })
            return T::AllowTransferOptimization();
        else
            return false;
    }
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// The name arrives as a function because a string literal cannot be a template argument.
template<class T, const char* (*TypeName)()>
struct SerializeTraitsBasic
{
    typedef T value_type;
    static const char* GetTypeString(const void* = nullptr) { return TypeName(); }
    static TransferMetaFlags GetTypeMetaFlags() { return kNoTransferFlags; }
    static constexpr bool IsBasicType() { return true; }
    // bool is read one value at a time so that any stored byte other than 0 becomes true.
    static constexpr bool AllowTransferOptimization() { return !std::is_same<T, bool>::value; }
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { transfer.TransferBasicData(data); }
};

// The name is both pasted into a function identifier and turned into text, so it must be a single
// word: UInt8 yields SerializeTypeName_UInt8 returning "UInt8".
#define KORVA_BASIC_SERIALIZE_TRAITS(type, name) \
    inline const char* SerializeTypeName_##name() { return #name; } \
    template<> struct SerializeTraits<type> : SerializeTraitsBasic<type, SerializeTypeName_##name> {};

// For a text that cannot be part of an identifier, such as "unsigned int", or that two types
// share. long and long long are distinct C++ types, so each needs a specialization; both report
// "SInt64", but through differently named functions, since one identifier would define the same
// function twice.
#define KORVA_BASIC_SERIALIZE_TRAITS_NAMED(type, identifier, text) \
    inline const char* SerializeTypeName_##identifier() { return text; } \
    template<> struct SerializeTraits<type> : SerializeTraitsBasic<type, SerializeTypeName_##identifier> {};

KORVA_BASIC_SERIALIZE_TRAITS(bool, bool)
KORVA_BASIC_SERIALIZE_TRAITS(char, char)
KORVA_BASIC_SERIALIZE_TRAITS(signed char, SInt8)
KORVA_BASIC_SERIALIZE_TRAITS(unsigned char, UInt8)
KORVA_BASIC_SERIALIZE_TRAITS(short, SInt16)
KORVA_BASIC_SERIALIZE_TRAITS(unsigned short, UInt16)
KORVA_BASIC_SERIALIZE_TRAITS(int, int)
KORVA_BASIC_SERIALIZE_TRAITS_NAMED(unsigned int, unsignedint, "unsigned int")
KORVA_BASIC_SERIALIZE_TRAITS_NAMED(long, SInt64_long, "SInt64")
KORVA_BASIC_SERIALIZE_TRAITS_NAMED(long long, SInt64, "SInt64")
KORVA_BASIC_SERIALIZE_TRAITS_NAMED(unsigned long, UInt64_long, "UInt64")
KORVA_BASIC_SERIALIZE_TRAITS_NAMED(unsigned long long, UInt64, "UInt64")
KORVA_BASIC_SERIALIZE_TRAITS(float, float)
KORVA_BASIC_SERIALIZE_TRAITS(double, double)

#undef KORVA_BASIC_SERIALIZE_TRAITS
#undef KORVA_BASIC_SERIALIZE_TRAITS_NAMED

// The element a container's transfer visits: a map's entries without the const key.
template<class T>
struct NonConstContainerValueType { typedef std::remove_const_t<T> type; };
// A std::map<int, float> has the value type std::pair<const int, float>, whose key cannot be read
// into; this yields std::pair<int, float>. Removing const from the pair as a whole would leave the
// inner const in place, hence the separate specialization.
template<class First, class Second>
struct NonConstContainerValueType<std::pair<const First, Second> > { typedef std::pair<First, Second> type; };

template<class Container>
using ContainerElement = typename NonConstContainerValueType<typename Container::value_type>::type;

// Sequences whose elements lie back to back, so a plain-data array is one block of bytes.
template<class Container> struct IsContiguousContainer : std::false_type {};
template<class T, class Allocator> struct IsContiguousContainer<std::vector<T, Allocator> > : std::true_type {};
template<class T, size_t Align> struct IsContiguousContainer<dynamic_array<T, Align> > : std::true_type {};
template<class Traits, class Allocator> struct IsContiguousContainer<std::basic_string<char, Traits, Allocator> > : std::true_type {};

template<class Container> struct IsDynamicArray : std::false_type {};
template<class T, size_t Align> struct IsDynamicArray<dynamic_array<T, Align> > : std::true_type {};

// Both overloads match a dynamic_array, and this one wins because it is more specialized; other
// containers take the plain resize below.
template<class T, size_t Align>
inline void ResizeSTLStyleArray(dynamic_array<T, Align>& data, size_t count) { data.resize_initialized(count); }
template<class Container>
inline void ResizeSTLStyleArray(Container& data, size_t count) { data.resize(count); }

template<class Container, const char* (*TypeName)()>
struct SerializeTraitsArray
{
    typedef Container value_type;
    static const char* GetTypeString(const void* = nullptr) { return TypeName(); }
    static TransferMetaFlags GetTypeMetaFlags() { return kNoTransferFlags; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(Container& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data); }
};

template<class Container, const char* (*TypeName)()>
struct SerializeTraitsMap : SerializeTraitsArray<Container, TypeName>
{
    // Hides the base's static Transfer. Nothing is virtual, so the map path is taken only when the
    // call names this type or one derived from it.
    template<class TransferFunction>
    static void Transfer(Container& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data); }
};

inline const char* SerializeTypeName_vector() { return "vector"; }
inline const char* SerializeTypeName_map() { return "map"; }
inline const char* SerializeTypeName_set() { return "set"; }
inline const char* SerializeTypeName_pair() { return "pair"; }
inline const char* SerializeTypeName_string() { return "string"; }

template<class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator> > : SerializeTraitsArray<std::vector<T, Allocator>, SerializeTypeName_vector>
{
    static_assert(!std::is_same<T, bool>::value, "std::vector<bool> has no addressable elements; use dynamic_array<bool>");
};
template<class T, size_t Align>
struct SerializeTraits<dynamic_array<T, Align> > : SerializeTraitsArray<dynamic_array<T, Align>, SerializeTypeName_vector> {};
// A list reports "vector" like the other sequences but is left out of IsContiguousContainer,
// because its elements are separate nodes.
template<class T, class Allocator>
struct SerializeTraits<std::list<T, Allocator> > : SerializeTraitsArray<std::list<T, Allocator>, SerializeTypeName_vector> {};
template<class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Value, Compare, Allocator> > : SerializeTraitsMap<std::map<Key, Value, Compare, Allocator>, SerializeTypeName_map> {};
// Stored as a map; every stored pair is kept, pairs of one key in stored order.
template<class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::multimap<Key, Value, Compare, Allocator> > : SerializeTraitsMap<std::multimap<Key, Value, Compare, Allocator>, SerializeTypeName_map> {};
// A set takes the map path although it has no values: it has no resize, and its elements cannot be
// changed in place because their order depends on them.
template<class Key, class Compare, class Allocator>
struct SerializeTraits<std::set<Key, Compare, Allocator> > : SerializeTraitsMap<std::set<Key, Compare, Allocator>, SerializeTypeName_set> {};

// A string: its characters as a hidden array, then alignment to 4.
template<class Traits, class Allocator>
struct SerializeTraits<std::basic_string<char, Traits, Allocator> >
    : SerializeTraitsArray<std::basic_string<char, Traits, Allocator>, SerializeTypeName_string>
{
    template<class TransferFunction>
    static void Transfer(std::basic_string<char, Traits, Allocator>& data, TransferFunction& transfer)
    {
        // The array call must come first, since Align pads from wherever the characters end: if
        // they end at position 9, the next field starts at 12.
        transfer.TransferSTLStyleArray(data, kMetaHiddenField);
        transfer.Align();
    }
};

template<class First, class Second>
struct SerializeTraits<std::pair<First, Second> >
{
    typedef std::pair<First, Second> value_type;
    static const char* GetTypeString(const void* = nullptr) { return SerializeTypeName_pair(); }
    static TransferMetaFlags GetTypeMetaFlags() { return kNoTransferFlags; }
    static constexpr bool IsBasicType() { return false; }
    // A pair can contain padding: std::pair<char, int> usually takes 8 bytes in memory for 5 bytes
    // of values, so its memory image is not its stored image.
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        // This order is the stored order, so swapping the two calls would make existing data read
        // back wrongly. Each half goes through the full Transfer, so it may itself be a container
        // or a class.
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};
