// The shader tag table, ordered with the ASCII letters folded to lower case. Main thread only.
#include "Runtime/Shaders/ShaderTags.h"

#include <map>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/TintcraftAllocationRoot.h"
#include "Runtime/Utilities/Word.h"

namespace Tintcraft
{
namespace
{
struct compare_string_insensitive
{
    bool operator()(const KorvaStr& a, const KorvaStr& b) const { return StrICmp(a.c_str(), b.c_str()) < 0; }
};

typedef std::map<KorvaStr, int, compare_string_insensitive, stl_allocator<std::pair<const KorvaStr, int>, kMemShaderId> > ShaderTagMap;

// Constructed on first use and freed by the clean-up, so no destructor runs at process exit
// after the memory manager is gone.
ShaderTagMap* s_ShaderTagIDs = nullptr;
}

int GetShaderTagID(const KorvaStr& tag)
{
    TintcraftAllocationScope root;
    if (s_ShaderTagIDs == nullptr)
        s_ShaderTagIDs = KORVA_NEW(ShaderTagMap, kMemShader)();
    ShaderTagMap::iterator found = s_ShaderTagIDs->find(tag);
    if (found != s_ShaderTagIDs->end())
        return found->second;
    const int id = (int)s_ShaderTagIDs->size();
    s_ShaderTagIDs->insert(std::make_pair(tag, id));
    return id;
}

KorvaStr GetShaderTagName(int id)
{
    if (s_ShaderTagIDs != nullptr)
    {
        for (const ShaderTagMap::value_type& entry : *s_ShaderTagIDs)
        {
            if (entry.second == id)
                return entry.first;
        }
    }
    return KorvaStr("<unknown tag>");
}

void CleanupShaderTags()
{
    KORVA_DELETE(s_ShaderTagIDs, kMemShader);
}
}
