// StoredRecordRewriter: rewrites an object's stored bytes by walking the type tree they were
// written with: into the other byte order, or without some of its top-level fields, as an
// older or another writer would have stored it. Fixtures that the engine's own writers cannot
// make (classes whose byte-swapping writer writes nothing) come from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"

struct StoredRecordRewrite
{
    bool swapByteOrder = false;
    // Top-level fields left out of the bytes and of the tree.
    std::vector<std::string> droppedFields;
    // Byte arrays whose bytes are 16-bit values (a mesh's index buffer): swapped in pairs.
    std::vector<std::string> shortArrays;
    // A raw block ("TypelessData") is copied as it is; this puts it into the output's byte
    // order, given the name of the field that holds it.
    std::function<void(const std::string& owner, uint8_t* bytes, size_t size)> rewriteTypeless;
};

struct RewrittenRecord
{
    std::vector<uint8_t> bytes;
    TypeTree tree;
    // Where each field starts in the rewritten bytes, by its path of names ("a.b"), an array's
    // elements by the path of the field that holds it and their index ("a[0].b").
    std::map<std::string, size_t> fieldStarts;
};

// The bytes must be in the machine's byte order and hold exactly what the tree describes; false
// when they do not.
bool RewriteStoredRecord(const TypeTree& tree, const std::vector<uint8_t>& bytes, const StoredRecordRewrite& rewrite, RewrittenRecord& result);
// Sets the number field at the path (as fieldStarts names it) of bytes stored with the tree to
// value, in the field's own stored type, as another writer of the stored form could store it.
// False, with the reason in error, when the path names no number field of the bytes.
bool SetStoredNumberField(const TypeTree& tree, std::vector<uint8_t>& bytes, const std::string& field, double value, std::string& error);
