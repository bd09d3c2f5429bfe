// Name-table and name helpers of the animation assets.
#include "Runtime/Animation/KinetraUtility.h"

#include <cstring>
#include <string>

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/PathNameUtility.h"

// Keeps tables from the CRC-32 of a name to its text, and builds and shortens names.
// ProccessString fills a table and returns the ID that FindString looks up later. FileNameNoExt
// works on the result of FileName, so a dot in a directory name is gone before the extension is
// cut.
uint32_t ProccessString(TOSVector& table, const KorvaStr& name)
{
    // The ID covers the characters up to the first NUL, like every name ID of the runtime.
    const size_t length = strnlen(name.c_str(), name.size());
    const uint32_t id = CRCDone(CRCFeed(CRCBegin(), name.c_str(), length));
    table.insert(TOSVector::value_type(id, name));
    return id;
}

KorvaStr FindString(const TOSVector& table, uint32_t id)
{
    TOSVector::const_iterator it = table.find(id);
    return it != table.end() ? it->second : KorvaStr();
}

KorvaStr BuildTransitionName(const KorvaStr& from, const KorvaStr& to)
{
    KorvaStr name(from);
    name += " -> ";
    name += to;
    return name;
}

KorvaStr FileName(const KorvaStr& path)
{
    std::string standard(path.c_str(), path.size());
    // Backslashes are turned first so that the path helpers below split at one separator.
    for (char& c : standard)
        if (c == '\\')
            c = '/';
    standard = StandardizePathName(standard);
    const std::string last = GetLastPathNameComponent(standard);
    return KorvaStr(last.c_str(), last.size());
}

KorvaStr FileNameNoExt(const KorvaStr& path)
{
    const KorvaStr name = FileName(path);
    const std::string cut = DeletePathNameExtension(std::string(name.c_str(), name.size()));
    return KorvaStr(cut.c_str(), cut.size());
}
