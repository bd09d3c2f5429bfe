// EditorExtension's registration and factory, the pattern every concrete class follows.
#include "Runtime/BaseClasses/EditorExtension.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

EditorExtension::EditorExtension(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

bool EditorExtension::IsPrefabParent() const
{
    return false;
}

IMPLEMENT_CLASS(EditorExtension)
IMPLEMENT_OBJECT_SERIALIZE(EditorExtension)
IMPLEMENT_REGISTER_CLASS(EditorExtension, nullptr, nullptr, nullptr)
