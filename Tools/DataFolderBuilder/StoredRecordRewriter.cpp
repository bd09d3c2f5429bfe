// Walking a type tree over its stored bytes, copying each field into the rewritten record:
// numbers reversed for the other byte order, arrays by their stored counts, padding recomputed
// at every alignment mark, dropped fields left out.
#include "Tools/DataFolderBuilder/StoredRecordRewriter.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Runtime/Serialize/SerializationMetaFlags.h"

namespace
{
// Rewrites a record in one pass that moves through type tree and bytes together.
// RewriteStoredRecord starts a RecordWalker at the root; Walk recurses through the fields, hands
// arrays to WalkArray, and both move data through Copy, which advances the input position while
// appending to the output. The first mismatch between tree and bytes ends the walk with false.
// SetStoredNumberField runs the same walk with nothing to change, just to learn where the fields
// start, and then overwrites one number in place.
bool Contains(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), std::string(name)) != names.end();
}

// The second child of an array node describes its element, the first its count. Callers check that
// there are two children before calling this.
const TypeTree& ElementOf(const TypeTree& array)
{
    return *std::next(array.m_Children.begin());
}

const TypeTree* ChildNamed(const TypeTree& node, const std::string& name)
{
    for (const TypeTree& child : node.m_Children)
        if (child.m_Name == name.c_str())
            return &child;
    return nullptr;
}

// The node of the field at a path of fieldStarts: a segment "name[i]" is an element of the
// array that the field name holds.
const TypeTree* FindFieldNode(const TypeTree& root, const std::string& path)
{
    // For "m_Component[0].second" this finds m_Component, steps through its array child to the
    // element node, then finds second there. The index itself is ignored, since all elements share
    // one node.
    const TypeTree* node = &root;
    for (size_t start = 0; node != nullptr && start <= path.size();)
    {
        const size_t end = std::min(path.find('.', start), path.size());
        std::string name = path.substr(start, end - start);
        const size_t bracket = name.find('[');
        if (bracket != std::string::npos)
            name.resize(bracket);
        node = ChildNamed(*node, name);
        if (node != nullptr && bracket != std::string::npos)
        {
            const TypeTree* array = node->m_IsArray != 0 ? node : nullptr;
            for (const TypeTree& child : node->m_Children)
                if (array == nullptr && child.m_IsArray != 0)
                    array = &child;
            node = array != nullptr && array->m_Children.size() == 2 ? &ElementOf(*array) : nullptr;
        }
        // After the last segment end is path.size(), so start passes it and the loop stops.
        start = end + 1;
    }
    return node;
}

// Converts to the stored type and copies bytewise, as a field may start at an offset that is not
// aligned for T. An integer type drops the fraction: 2.7 is stored as 2.
template<class T>
void Store(uint8_t* at, double value)
{
    const T stored = (T)value;
    memcpy(at, &stored, sizeof(T));
}

// Holds references to the input, the rewrite and the output, so all three must outlive it. m_In
// counts from the start of the record, and alignment is computed from it.
class RecordWalker
{
public:
    RecordWalker(const std::vector<uint8_t>& input, const StoredRecordRewrite& rewrite, std::vector<uint8_t>& output)
        : m_Input(input), m_Rewrite(rewrite), m_Output(output)
    {
    }

    bool Walk(const TypeTree& node, bool topLevel, std::map<std::string, size_t>* fieldStarts, const std::string& prefix = std::string())
    {
        if (node.m_IsArray != 0)
        {
            if (!WalkArray(node, fieldStarts, prefix))
                return false;
        }
        else if (node.m_Children.empty())
        {
            // A leaf is reversed as one group of its full size. Sizes of zero or less are refused
            // here, which also keeps Copy from getting a group of 0 that would never advance.
            if (node.m_ByteSize <= 0 || !Copy((size_t)node.m_ByteSize, m_Rewrite.swapByteOrder ? (size_t)node.m_ByteSize : 1))
                return false;
        }
        else
        {
            for (const TypeTree& child : node.m_Children)
            {
                // Just the root call passes topLevel, so a nested field that shares a dropped name
                // is kept.
                if (topLevel && Contains(m_Rewrite.droppedFields, child.m_Name.c_str()))
                {
                    // Skipped in the input, absent from the output.
                    std::vector<uint8_t> discard;
                    const StoredRecordRewrite plain;
                    RecordWalker skipper(m_Input, plain, discard);
                    // The skipper starts at the same input position, so that the padding inside
                    // the dropped field is measured from the record's start. Its output goes to
                    // discard, and its position alone is taken back.
                    skipper.m_In = m_In;
                    if (!skipper.Walk(child, false, nullptr))
                        return false;
                    m_In = skipper.m_In;
                    continue;
                }
                const std::string path = prefix + child.m_Name.c_str();
                if (fieldStarts != nullptr)
                    (*fieldStarts)[path] = m_Output.size();
                // Fields inside fields are named by their path; the elements of an array by the
                // path of the field that holds it and their index ("m_Component[0].second"), the
                // field being the array or, for its "Array", the vector around it.
                const bool vectorArray = child.m_IsArray != 0 && child.m_Name == "Array" && !prefix.empty();
                // For a vector m_Component the child "Array" passes on the prefix "m_Component.",
                // which makes its elements "m_Component[0]" and not "m_Component.Array[0]".
                if (!Walk(child, false, fieldStarts, vectorArray ? prefix : path + "."))
                    return false;
            }
        }
        if ((node.m_MetaFlag & kMetaAlignAfter) != 0)
        {
            // The two positions are aligned separately because they drift apart once a field is
            // dropped: input 13 moves to 16 while output 6 moves to 8. New output padding is zero.
            m_In = (m_In + 3) & ~(size_t)3;
            m_Output.resize((m_Output.size() + 3) & ~(size_t)3, 0);
        }
        // Aligning can step past the end when the last padding is missing: position 5 of 6 bytes
        // becomes 8, and the walk fails.
        return m_In <= m_Input.size();
    }

    size_t GetInputPosition() const { return m_In; }

private:
    // owner is the path its elements are named by, with a trailing ".".
    bool WalkArray(const TypeTree& node, std::map<std::string, size_t>* fieldStarts, const std::string& owner)
    {
        if (node.m_Children.size() != 2)
            return false;
        int32_t count = 0;
        if (m_In + 4 > m_Input.size())
            return false;
        // The count is read from the input, in machine order, since the copy in the output may
        // already be reversed. A negative one is refused before it is used as a size.
        memcpy(&count, m_Input.data() + m_In, 4);
        if (!Copy(4, m_Rewrite.swapByteOrder ? 4 : 1) || count < 0)
            return false;
        const TypeTree& element = ElementOf(node);
        const bool raw = node.m_Type == "TypelessData";
        // The array node's father is the field that holds it, so shortArrays lists field names.
        // The count is still in bytes.
        const bool shorts = node.m_Father != nullptr && Contains(m_Rewrite.shortArrays, node.m_Father->m_Name.c_str()) && element.m_ByteSize == 1;
        if (raw || shorts)
        {
            const size_t start = m_Output.size();
            if (!Copy((size_t)count, 1))
                return false;
            uint8_t* copied = m_Output.data() + start;
            if (shorts && m_Rewrite.swapByteOrder)
            {
                // Bytes 01 02 03 04 become 02 01 04 03; a last odd byte stays as it is.
                for (size_t i = 0; i + 1 < (size_t)count; i += 2)
                    std::swap(copied[i], copied[i + 1]);
            }
            if (raw && m_Rewrite.rewriteTypeless && node.m_Father != nullptr)
                m_Rewrite.rewriteTypeless(node.m_Father->m_Name.c_str(), copied, (size_t)count);
            return true;
        }
        // Drops the trailing dot, so "m_Component." gives "m_Component[0]". Without an owner the
        // elements have no path, and no starts are recorded for them.
        const std::string elementPath = owner.empty() ? std::string() : owner.substr(0, owner.size() - 1);
        for (int32_t i = 0; i < count; ++i)
        {
            std::map<std::string, size_t>* starts = elementPath.empty() ? nullptr : fieldStarts;
            const std::string path = elementPath + "[" + std::to_string(i) + "]";
            if (starts != nullptr)
                (*starts)[path] = m_Output.size();
            if (!Walk(element, false, starts, path + "."))
                return false;
        }
        return true;
    }

    // Copies size bytes, reversing each group of `group` bytes.
    bool Copy(size_t size, size_t group)
    {
        if (m_In + size > m_Input.size())
            return false;
        const uint8_t* source = m_Input.data() + m_In;
        for (size_t at = 0; at < size; at += group)
        {
            // With a group of 4, 01 02 03 04 is appended as 04 03 02 01; a group of 1 copies
            // unchanged.
            for (size_t k = 0; k < group && at + k < size; ++k)
                m_Output.push_back(source[at + (group - 1 - k)]);
        }
        m_In += size;
        return true;
    }

    const std::vector<uint8_t>& m_Input;
    const StoredRecordRewrite& m_Rewrite;
    std::vector<uint8_t>& m_Output;
    size_t m_In = 0;
};
}

bool RewriteStoredRecord(const TypeTree& tree, const std::vector<uint8_t>& bytes, const StoredRecordRewrite& rewrite, RewrittenRecord& result)
{
    result.bytes.clear();
    result.fieldStarts.clear();
    RecordWalker walker(bytes, rewrite, result.bytes);
    // Bytes left over after the walk also count as a mismatch. On false, result may hold a partly
    // written record.
    if (!walker.Walk(tree, true, &result.fieldStarts) || walker.GetInputPosition() != bytes.size())
        return false;
    result.tree = tree;
    for (TypeTree::iterator child = result.tree.m_Children.begin(); child != result.tree.m_Children.end();)
    {
        if (Contains(rewrite.droppedFields, child->m_Name.c_str()))
            child = result.tree.m_Children.erase(child);
        else
            ++child;
    }
    // The tree must describe the shortened record, so its sizes are computed again after the
    // fields are removed.
    int index = 0;
    RecalculateTypeTreeByteSize(result.tree, index);
    return true;
}

bool SetStoredNumberField(const TypeTree& tree, std::vector<uint8_t>& bytes, const std::string& field, double value, std::string& error)
{
    RewrittenRecord walked;
    // A default rewrite neither swaps nor drops, so output offsets equal input offsets and
    // fieldStarts can index bytes directly.
    if (!RewriteStoredRecord(tree, bytes, StoredRecordRewrite(), walked))
    {
        error = "the stored bytes do not follow their type tree";
        return false;
    }
    const TypeTree* node = FindFieldNode(tree, field);
    const std::map<std::string, size_t>::const_iterator start = walked.fieldStarts.find(field);
    // An index beyond the stored count still finds a node, but has no entry in fieldStarts: "a[5]"
    // fails here when a holds 3 elements. A node with children is a struct or array, not a number.
    if (node == nullptr || start == walked.fieldStarts.end() || !node->m_Children.empty() || node->m_ByteSize <= 0
        || start->second + (size_t)node->m_ByteSize > bytes.size())
    {
        error = "no number field " + field;
        return false;
    }
    uint8_t* at = bytes.data() + start->second;
    const std::string type = node->m_Type.c_str();
    // Floating-point types are told apart by name, as a float and a 32-bit integer have the same
    // size; the rest are chosen by size alone.
    if (type == "float")
        Store<float>(at, value);
    else if (type == "double")
        Store<double>(at, value);
    else if (node->m_ByteSize == 8)
        Store<int64_t>(at, value);
    else if (node->m_ByteSize == 4)
        Store<int32_t>(at, value);
    else if (node->m_ByteSize == 2)
        Store<int16_t>(at, value);
    else
        Store<int8_t>(at, value);
    return true;
}
