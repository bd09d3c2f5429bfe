// TextAsset's content, registration and factory.
#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_PathName(KorvaStr::allocator_type(label))
    , m_Script(KorvaStr::allocator_type(label))
{
}

void TextAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
}

bool TextAsset::SetScript(const KorvaStr& content, bool)
{
    // Content that is not UTF-8 (Latin-1 text, binary data) is kept whole: scripts read the
    // exact bytes through bytes, and text decodes what it can.
    const bool pushed = push_allocation_root(this, false);
    m_Script.assign(content.data(), content.size());
    if (pushed)
        pop_allocation_root();
    return true;
}

bool TextAsset::SetScript(const KorvaStr& content)
{
    return SetScript(content, false);
}

KorvaStr TextAsset::GetScriptClassName() const
{
    return KorvaStr();
}

void TextAsset::SetScriptDontDirty(const KorvaStr& content)
{
    m_Script.assign(content.data(), content.size());
}

IMPLEMENT_CLASS(TextAsset)
IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

IMPLEMENT_REGISTER_CLASS(TextAsset, nullptr, nullptr, nullptr)
