// Mesh's registration and factory.
#include "Runtime/Filters/Mesh/Mesh.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

VBO* Mesh::GetSharedVBO(unsigned int)
{
    return m_VBO;
}

IMPLEMENT_CLASS(Mesh)
IMPLEMENT_OBJECT_SERIALIZE(Mesh)

IMPLEMENT_REGISTER_CLASS(Mesh, nullptr, nullptr, nullptr)
