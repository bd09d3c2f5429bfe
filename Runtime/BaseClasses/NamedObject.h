// NamedObject: the base of every asset class; adds the stored name.
#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

class NamedObject : public EditorExtension
{
    REGISTER_DERIVED_CLASS(NamedObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    NamedObject(MemLabelId label, ObjectCreationMode mode);

    const char* GetName() const override;
    // An equal name changes nothing; another is stored under the object's own memory label.
    void SetName(const char* name) override;

protected:
    KorvaStr m_Name;
};

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The name is an implementation detail of the asset, hidden in type trees.
    transfer.Transfer(m_Name, "m_Name", kMetaHiddenField);
}
