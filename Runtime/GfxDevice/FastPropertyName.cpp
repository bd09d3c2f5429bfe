// The process-wide property name table: interning under one lock (the loading thread interns
// the names of stored property sheets), name look-up by id, the 28-bit hash and clean-up.
#include "Runtime/GfxDevice/FastPropertyName.h"

#include <cstring>
#include <map>
#include <mutex>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/TintcraftAllocationRoot.h"

namespace Tintcraft
{
static_assert((uint32_t)FastPropertyName::kBuiltinVectorTag == (uint32_t)kShaderPropBuiltinVectorMask, "vector tag");
static_assert((uint32_t)FastPropertyName::kBuiltinMatrixTag == (uint32_t)kShaderPropBuiltinMatrixMask, "matrix tag");
static_assert((uint32_t)FastPropertyName::kBuiltinTexEnvTag == (uint32_t)kShaderPropBuiltinTexEnvMask, "texture tag");

typedef std::map<const char*, int, CStringCompare, stl_allocator<std::pair<const char* const, int>, kMemShaderId> > FastPropertyMap;

FastPropertyMap* gFastPropertyMap = nullptr;
int gFastPropertyFreeIndex = 1;

namespace
{
// Constant-initialised, so that names interned by other files' static initialisation find the
// lock ready whatever the order of initialisation.
std::mutex gFastPropertyLock;

// The reflected CRC-32 table of polynomial 0xEDB88320 (the checksum of zlib and PNG).
struct Crc32Table
{
    uint32_t entries[256];
    constexpr Crc32Table() : entries()
    {
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
    }
};
constexpr Crc32Table kCrc32Table;

int ClassifyNewName(const char* name)
{
    int builtinIndex = -1;
    if (IsVectorBuiltinParam(name, &builtinIndex))
        return (int)(FastPropertyName::kBuiltinVectorTag | (uint32_t)builtinIndex);
    if (IsMatrixBuiltinParam(name, &builtinIndex))
        return (int)(FastPropertyName::kBuiltinMatrixTag | (uint32_t)builtinIndex);
    if (IsTexEnvBuiltinParam(name, &builtinIndex))
        return (int)(FastPropertyName::kBuiltinTexEnvTag | (uint32_t)builtinIndex);
    return gFastPropertyFreeIndex++;
}
}

bool CStringCompare::operator()(const char* a, const char* b) const
{
    return strcmp(a, b) < 0;
}

uint32_t GenerateFastPropertyName28BitHash(const char* name)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char* c = (const unsigned char*)name; *c != 0; ++c)
        crc = kCrc32Table.entries[(crc ^ *c) & 0xFF] ^ (crc >> 8);
    return ~crc & 0x0FFFFFFFu;
}

void FastPropertyName::Init(const char* name)
{
    if (name == nullptr)
        name = "";
    std::lock_guard<std::mutex> lock(gFastPropertyLock);
    if (gFastPropertyMap == nullptr)
    {
        InitializeBuiltinShaderParamNames();
        gFastPropertyMap = KORVA_NEW(FastPropertyMap, kMemShader)();
    }
    FastPropertyMap::iterator found = gFastPropertyMap->find(name);
    if (found != gFastPropertyMap->end())
    {
        index = found->second;
        return;
    }
    index = ClassifyNewName(name);
    TintcraftAllocationScope root;
    const size_t length = strlen(name) + 1;
    char* copy = (char*)KORVA_MALLOC(kMemShader, length);
    memcpy(copy, name, length);
    gFastPropertyMap->insert(std::make_pair((const char*)copy, (int)index));
}

void FastPropertyName::InitBy28BitHash(uint32_t hash)
{
    index = -1;
    std::lock_guard<std::mutex> lock(gFastPropertyLock);
    if (gFastPropertyMap == nullptr)
        return;
    for (const FastPropertyMap::value_type& entry : *gFastPropertyMap)
    {
        // No early exit: among names sharing a hash the one sorting last wins.
        if (GenerateFastPropertyName28BitHash(entry.first) == hash)
            index = entry.second;
    }
}

const char* FastPropertyName::GetName() const
{
    if (index == -1)
        return "<noninit>";
    if (IsBuiltinMatrix())
        return GetBuiltinMatrixParamName(BuiltinIndex());
    if (IsBuiltinTexEnv())
        return GetBuiltinTexEnvParamName(BuiltinIndex());
    if (IsBuiltinVector())
        return GetBuiltinVectorParamName(BuiltinIndex());
    std::lock_guard<std::mutex> lock(gFastPropertyLock);
    if (gFastPropertyMap != nullptr)
    {
        for (const FastPropertyMap::value_type& entry : *gFastPropertyMap)
        {
            if (entry.second == index)
                return entry.first;
        }
    }
    return "<noninit>";
}

void CleanupFastPropertyNames()
{
    std::lock_guard<std::mutex> lock(gFastPropertyLock);
    if (gFastPropertyMap != nullptr)
    {
        for (const FastPropertyMap::value_type& entry : *gFastPropertyMap)
            KORVA_FREE(kMemShader, (void*)entry.first);
        KORVA_DELETE(gFastPropertyMap, kMemShader);
    }
    CleanupBuiltinShaderParamNames();
}
}
