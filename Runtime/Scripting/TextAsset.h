// TextAsset: the asset (class ID 49) that holds a block of text or raw bytes which scripts
// read through its text and bytes properties; also the base of the script asset.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/KorvaString.h"

class TextAsset : public NamedObject
{
    REGISTER_DERIVED_CLASS(TextAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    TextAsset(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The content is kept byte for byte, whether or not it is valid UTF-8.
    virtual bool SetScript(const KorvaStr& content, bool raw);
    virtual bool SetScript(const KorvaStr& content);
    // Empty for a plain text asset; the script asset answers its class name.
    virtual KorvaStr GetScriptClassName() const;

    void SetScriptDontDirty(const KorvaStr& content);
    const KorvaStr& GetScript() const { return m_Script; }
    const KorvaStr& GetPathName() const { return m_PathName; }
    void SetPathName(const KorvaStr& pathName) { m_PathName = pathName; }

protected:
    KorvaStr m_PathName;
    KorvaStr m_Script;
};

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script");
    transfer.Transfer(m_PathName, "m_PathName");
}
