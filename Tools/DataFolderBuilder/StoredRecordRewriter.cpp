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
bool Contains(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), std::string(name)) != names.end();
}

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
            if (node.m_ByteSize <= 0 || !Copy((size_t)node.m_ByteSize, m_Rewrite.swapByteOrder ? (size_t)node.m_ByteSize : 1))
                return false;
        }
        else
        {
            for (const TypeTree& child : node.m_Children)
            {
                if (topLevel && Contains(m_Rewrite.droppedFields, child.m_Name.c_str()))
                {
                    // Skipped in the input, absent from the output.
                    std::vector<uint8_t> discard;
                    const StoredRecordRewrite plain;
                    RecordWalker skipper(m_Input, plain, discard);
                    skipper.m_In = m_In;
                    if (!skipper.Walk(child, false, nullptr))
                        return false;
                    m_In = skipper.m_In;
                    continue;
                }
                const std::string path = prefix + child.m_Name.c_str();
                if (fieldStarts != nullptr)
                    (*fieldStarts)[path] = m_Output.size();
                // Fields inside fields are named by their path, an array's first element and its
                // fields by the array's path and "[0]".
                if (!Walk(child, false, fieldStarts, child.m_IsArray != 0 ? path : path + "."))
                    return false;
            }
        }
        if ((node.m_MetaFlag & kMetaAlignAfter) != 0)
        {
            m_In = (m_In + 3) & ~(size_t)3;
            m_Output.resize((m_Output.size() + 3) & ~(size_t)3, 0);
        }
        return m_In <= m_Input.size();
    }

    size_t GetInputPosition() const { return m_In; }

private:
    bool WalkArray(const TypeTree& node, std::map<std::string, size_t>* fieldStarts, const std::string& path)
    {
        if (node.m_Children.size() != 2)
            return false;
        int32_t count = 0;
        if (m_In + 4 > m_Input.size())
            return false;
        memcpy(&count, m_Input.data() + m_In, 4);
        if (!Copy(4, m_Rewrite.swapByteOrder ? 4 : 1) || count < 0)
            return false;
        const TypeTree& element = ElementOf(node);
        const bool raw = node.m_Type == "TypelessData";
        const bool shorts = node.m_Father != nullptr && Contains(m_Rewrite.shortArrays, node.m_Father->m_Name.c_str()) && element.m_ByteSize == 1;
        if (raw || shorts)
        {
            const size_t start = m_Output.size();
            if (!Copy((size_t)count, 1))
                return false;
            uint8_t* copied = m_Output.data() + start;
            if (shorts && m_Rewrite.swapByteOrder)
            {
                for (size_t i = 0; i + 1 < (size_t)count; i += 2)
                    std::swap(copied[i], copied[i + 1]);
            }
            if (raw && m_Rewrite.rewriteTypeless && node.m_Father != nullptr)
                m_Rewrite.rewriteTypeless(node.m_Father->m_Name.c_str(), copied, (size_t)count);
            return true;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            const bool named = i == 0 && fieldStarts != nullptr;
            if (named)
                (*fieldStarts)[path + "[0]"] = m_Output.size();
            if (!Walk(element, false, named ? fieldStarts : nullptr, path + "[0]."))
                return false;
        }
        return true;
    }

    static const TypeTree& ElementOf(const TypeTree& array) { return *std::next(array.m_Children.begin()); }

    // Copies size bytes, reversing each group of `group` bytes.
    bool Copy(size_t size, size_t group)
    {
        if (m_In + size > m_Input.size())
            return false;
        const uint8_t* source = m_Input.data() + m_In;
        for (size_t at = 0; at < size; at += group)
        {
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
    int index = 0;
    RecalculateTypeTreeByteSize(result.tree, index);
    return true;
}
