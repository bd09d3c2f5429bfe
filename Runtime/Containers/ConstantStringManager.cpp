// The common-string table of constant strings.
#include "Runtime/Containers/ConstantStringManager.h"

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cstring>

namespace
{
ConstantStringManager* gConstantStringManager = nullptr;

const char* CopyString(const char* text)
{
    const size_t length = strlen(text);
    // The table owns its copies, so the caller's text may go away. Entries must lie at even
    // addresses, because ConstantString takes a set lowest bit to mean a heap copy.
    char* copy = static_cast<char*>(KORVA_MALLOC(kMemStaticString, length + 1));
    memcpy(copy, text, length + 1);
    return copy;
}
}

static RegisterRuntimeInitializeAndCleanup s_ConstantStringManagerCallbacks(ConstantStringManager::StaticInitialize, ConstantStringManager::StaticCleanup);

ConstantStringManager::ConstantStringManager()
    : m_Strings(kMemDynamicArray)
{
    // Must stay the first entry: GetEmptyString answers m_Strings[0].
    AddConstantString("");
    AddConstantString("TextMesh");
}

ConstantStringManager::~ConstantStringManager()
{
    for (const char* text : m_Strings)
        KORVA_FREE(kMemStaticString, const_cast<char*>(text));
}

const char* ConstantStringManager::GetConstantString(const char* text) const
{
    // A linear search by content that answers the table's own pointer, not the argument. If a text
    // was added twice, the first entry wins.
    for (const char* entry : m_Strings)
    {
        if (strcmp(entry, text) == 0)
            return entry;
    }
    return nullptr;
}

void ConstantStringManager::AddConstantString(const char* text)
{
    // Growing the array moves only the pointers; the characters stay put, so entries already
    // handed out remain valid.
    m_Strings.push_back(CopyString(text));
}

void ConstantStringManager::AddConstantStrings(const char* const* texts, size_t count)
{
    m_Strings.reserve(m_Strings.size() + count);
    for (size_t i = 0; i < count; ++i)
        AddConstantString(texts[i]);
}

void ConstantStringManager::StaticInitialize()
{
    // A repeated call keeps the existing table and the strings pointing into it.
    if (gConstantStringManager == nullptr)
        gConstantStringManager = KORVA_NEW(ConstantStringManager, kMemString)();
}

void ConstantStringManager::StaticCleanup()
{
    // Frees the characters of every entry, so a ConstantString that still points into the table
    // must not be read afterwards.
    KORVA_DELETE(gConstantStringManager, kMemString);
}

ConstantStringManager* GetConstantStringManagerPtr()
{
    return gConstantStringManager;
}
