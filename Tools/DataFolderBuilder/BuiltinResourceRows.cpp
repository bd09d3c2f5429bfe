#include "Tools/DataFolderBuilder/BuiltinResourceRows.h"

#include <cstring>

const BuiltinResourceManager::Resource* FindBuiltinResourceRow(const char* name, int classID)
{
    for (const BuiltinResourceManager::Resource& row : GetBuiltinResourceManager().GetResources())
        if (row.classID == classID && strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}
