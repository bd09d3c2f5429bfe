// The tables of stored names that the tolerant reader accepts for current ones: field renames
// (owner type, old field name → current field name) and type names (stored type accepted where
// the code asks for another). Classes register their renames from their class initialisation.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

#include "Runtime/Containers/stl_allocator.h"

typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemSerializationId, 16> > ConversionNameString;
typedef std::set<ConversionNameString, std::less<ConversionNameString>, stl_allocator<ConversionNameString, kMemSerializationId> > OldFieldNameSet;

class TranferNameConversionsManager
{
public:
    typedef std::pair<ConversionNameString, ConversionNameString> NamePair;
    // (owner type, current field name) → the old field names.
    typedef std::map<NamePair, OldFieldNameSet, std::less<NamePair>, stl_allocator<std::pair<const NamePair, OldFieldNameSet>, kMemSerializationId> > FieldRenames;
    // stored type name → the wanted type names it may be read as.
    typedef std::multimap<ConversionNameString, ConversionNameString, std::less<ConversionNameString>, stl_allocator<std::pair<const ConversionNameString, ConversionNameString>, kMemSerializationId> > TypeNameConversions;

    FieldRenames m_AllowNameConversion;
    TypeNameConversions m_AllowTypeNameConversion;

    // The process's tables, made on first use and freed by the runtime clean-up.
    static TranferNameConversionsManager& Get();
    static void StaticInitialize();
    static void StaticDestroy();
};

void RegisterAllowNameConversion(const char* ownerTypeName, const char* oldName, const char* newName);
// The old names registered for (owner type, current field name), or null.
const OldFieldNameSet* GetAllowedNameConversions(const char* ownerTypeName, const char* name);
void RegisterAllowTypeNameConversion(const char* storedTypeName, const char* wantedTypeName);
// True when the pair is registered, or when a stored reference type is read as a script-class
// reference ("PPtr<" stored, "PPtr<$" wanted).
bool AllowTypeNameConversion(const char* storedTypeName, const char* wantedTypeName);
// Empties both tables.
void ClearTypeNameConversion();
