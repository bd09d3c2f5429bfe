// NamedObject's name handling and registration.
#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

#include <cstring>

NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Name(KorvaStr::allocator_type(label))
{
}

const char* NamedObject::GetName() const
{
    return m_Name.c_str();
}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.assign(name);
}

IMPLEMENT_ABSTRACT_CLASS(NamedObject)
IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
IMPLEMENT_REGISTER_CLASS(NamedObject, nullptr, nullptr, nullptr)
