// The field-rename and type-name tables of the tolerant reader.
#include "Runtime/Serialize/TransferNameConversions.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
TranferNameConversionsManager* gNameConversions = nullptr;

RegisterRuntimeInitializeAndCleanup s_NameConversionsCallbacks(&TranferNameConversionsManager::StaticInitialize, &TranferNameConversionsManager::StaticDestroy);

bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}
}

void TranferNameConversionsManager::StaticInitialize()
{
    if (gNameConversions == nullptr)
        gNameConversions = KORVA_NEW(TranferNameConversionsManager, kMemSerialization)();
}

void TranferNameConversionsManager::StaticDestroy()
{
    KORVA_DELETE(gNameConversions, kMemSerialization);
}

TranferNameConversionsManager& TranferNameConversionsManager::Get()
{
    // Classes may register before the runtime initialisers ran (tests, tools).
    StaticInitialize();
    return *gNameConversions;
}

void RegisterAllowNameConversion(const char* ownerTypeName, const char* oldName, const char* newName)
{
    TranferNameConversionsManager& manager = TranferNameConversionsManager::Get();
    manager.m_AllowNameConversion[TranferNameConversionsManager::NamePair(ownerTypeName, newName)].insert(ConversionNameString(oldName));
}

const OldFieldNameSet* GetAllowedNameConversions(const char* ownerTypeName, const char* name)
{
    if (gNameConversions == nullptr || ownerTypeName == nullptr || name == nullptr)
        return nullptr;
    TranferNameConversionsManager::FieldRenames& renames = gNameConversions->m_AllowNameConversion;
    if (renames.empty())
        return nullptr;
    TranferNameConversionsManager::FieldRenames::const_iterator found = renames.find(TranferNameConversionsManager::NamePair(ownerTypeName, name));
    return found != renames.end() ? &found->second : nullptr;
}

void RegisterAllowTypeNameConversion(const char* storedTypeName, const char* wantedTypeName)
{
    TranferNameConversionsManager& manager = TranferNameConversionsManager::Get();
    typedef TranferNameConversionsManager::TypeNameConversions Table;
    std::pair<Table::iterator, Table::iterator> range = manager.m_AllowTypeNameConversion.equal_range(ConversionNameString(storedTypeName));
    for (Table::iterator i = range.first; i != range.second; ++i)
    {
        if (i->second == wantedTypeName)
            return;
    }
    manager.m_AllowTypeNameConversion.insert(std::make_pair(ConversionNameString(storedTypeName), ConversionNameString(wantedTypeName)));
}

bool AllowTypeNameConversion(const char* storedTypeName, const char* wantedTypeName)
{
    // Any stored reference can be read as a reference to a script class.
    if (StartsWith(wantedTypeName, "PPtr<$") && StartsWith(storedTypeName, "PPtr<"))
        return true;
    if (gNameConversions == nullptr)
        return false;
    typedef TranferNameConversionsManager::TypeNameConversions Table;
    std::pair<Table::const_iterator, Table::const_iterator> range = gNameConversions->m_AllowTypeNameConversion.equal_range(ConversionNameString(storedTypeName));
    for (Table::const_iterator i = range.first; i != range.second; ++i)
    {
        if (i->second == wantedTypeName)
            return true;
    }
    return false;
}

void ClearTypeNameConversion()
{
    if (gNameConversions == nullptr)
        return;
    gNameConversions->m_AllowNameConversion.clear();
    gNameConversions->m_AllowTypeNameConversion.clear();
}
