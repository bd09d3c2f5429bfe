// The rows of the built-in resources table, for writers of the file and of references into it.
#include "Tools/DataFolderBuilder/BuiltinResourceRows.h"

#include <cstring>

namespace
{
// Both parts of the key are compared because a name can recur under another class, as "Arial.ttf"
// does for a texture, a material and a font.
const BuiltinResourceManager::Resource* FindRow(const BuiltinResourceManager& table, const char* name, int classID)
{
    for (const BuiltinResourceManager::Resource& row : table.GetResources())
        if (row.classID == classID && strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}
}

const BuiltinResourceManager::Resource* FindBuiltinResourceRow(const char* name, int classID)
{
    return FindRow(GetBuiltinResourceManager(), name, classID);
}

int BuiltinResourceRowPathID(const char* name, int classID)
{
    if (const BuiltinResourceManager::Resource* row = FindBuiltinResourceRow(name, classID))
        return row->pathID;
    // A filled table without the row is a final answer; only an empty one leads to the private
    // table below.
    if (!GetBuiltinResourceManager().GetResources().empty())
        return 0;
    BuiltinResourceManager table;
    table.InitializeResources();
    const BuiltinResourceManager::Resource* row = FindRow(table, name, classID);
    // The path ID is copied out because the row belongs to the local table.
    return row != nullptr ? row->pathID : 0;
}
