// Helpers for the Transfer templates of serializable classes: the TRANSFER macros and the
// declarations that give a class its type name in type trees.
#pragma once

#include <type_traits>

#include "Runtime/Serialize/SerializationMetaFlags.h"

// Visits a field under its own name: TRANSFER(m_Name) is transfer.Transfer(m_Name, "m_Name").
#define TRANSFER(x) transfer.Transfer(x, #x)
#define TRANSFER_WITH_FLAGS(x, metaFlags) transfer.Transfer(x, #x, metaFlags)

// The type name of a class in type trees; fields of this class are then visited through its
// Transfer template.
#define DECLARE_SERIALIZE(TypeName) \
    static const char* GetTypeString() { return #TypeName; }

// As DECLARE_SERIALIZE, for a class whose stored image is exactly its memory image (plain data
// of basic values without padding): arrays of it are read as one block.
#define DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(TypeName) \
    DECLARE_SERIALIZE(TypeName) \
    static constexpr bool AllowTransferOptimization() { return true; }

// The small math value types (vectors, quaternions, colours, rectangles): plain data, and their
// type-tree nodes carry kMetaCompactValue.
#define DECLARE_SERIALIZE_COMPACT_VALUE(TypeName) \
    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(TypeName) \
    static TransferMetaFlags GetTypeMetaFlags() { return kMetaCompactValue; }

// Records whose blob image is their memory image (no offset pointers, no padding): the blob
// writer copies an array of them in one piece. At global scope, after the type.
template<class T>
struct IsBlobPlainData : std::is_arithmetic<T> {};
#define DECLARE_BLOB_PLAIN_DATA(Type) \
    template<> \
    struct IsBlobPlainData<Type> : std::true_type {};
