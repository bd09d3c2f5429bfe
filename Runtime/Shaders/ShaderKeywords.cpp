// The process-wide keyword table and the global keyword set. Main thread only.
#include "Runtime/Shaders/ShaderKeywords.h"

#include <map>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Gives each keyword name a small number and holds the global keyword set. The table is made by
// Initialize or by the first Create, and the predefined names go in before others. Numbers follow
// insertion order without gaps and stay fixed until Cleanup drops the whole table.
ShaderKeywordSet g_ShaderKeywords;

namespace keywords
{
namespace
{
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemShaderId> > KeywordName;
typedef std::map<KeywordName, ShaderKeyword, std::less<KeywordName>, stl_allocator<std::pair<const KeywordName, ShaderKeyword>, kMemShaderId> > KeywordMap;

KeywordMap* s_KeywordMap = nullptr;
// Whether the full table was reported; once per table, so a flood of new names gives one line.
bool s_ReportedFullTable = false;

// Always numbers 0 to 18, whichever keyword is asked for first.
const char* const kPredefinedKeywords[] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE",
    "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
};
}

void Initialize()
{
    if (s_KeywordMap != nullptr)
        return;
    // Assigned before the loop below, because Create calls Initialize again while the pointer is
    // null.
    s_KeywordMap = KORVA_NEW(KeywordMap, kMemShader)();
    s_ReportedFullTable = false;
    for (const char* name : kPredefinedKeywords)
        Create(name);
}

void Cleanup()
{
    KORVA_DELETE(s_KeywordMap, kMemShader);
    s_ReportedFullTable = false;
}

ShaderKeyword Create(const char* name)
{
    if (s_KeywordMap == nullptr)
        Initialize();
    // A null name counts as the empty name, so both get the same number.
    KeywordName key(name != nullptr ? name : "");
    KeywordMap::iterator found = s_KeywordMap->find(key);
    if (found != s_KeywordMap->end())
        return found->second;
    // The table's size is the next free number: after the 19 predefined names, the first new one
    // gets 19.
    const ShaderKeyword number = (ShaderKeyword)s_KeywordMap->size();
    if (number >= kMaxShaderKeywords)
    {
        if (!s_ReportedFullTable)
        {
            s_ReportedFullTable = true;
            WarningString(Format("Maximum number (%d) of shader keywords exceeded, keyword %s will be ignored.", (int)kMaxShaderKeywords, key.c_str()));
        }
        // Equal to kMaxShaderKeywords and not stored, so every further new name gets this same
        // number, while names already in the table keep theirs.
        return number;
    }
    s_KeywordMap->insert(std::make_pair(key, number));
    return number;
}

ShaderKeyword Create(const KorvaStr& name)
{
    return Create(name.c_str());
}
}
