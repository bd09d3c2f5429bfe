// Transform's registration and factory.
#include "Runtime/Graphics/Transform.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(Transform)
IMPLEMENT_OBJECT_SERIALIZE(Transform)

IMPLEMENT_REGISTER_CLASS(Transform, nullptr, nullptr, nullptr)
