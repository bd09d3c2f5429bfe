// TextMesh's registration and factory.
#include "Runtime/Filters/Misc/TextMesh.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

TextMesh::TextMesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void TextMesh::InitializeClass()
{
}

void TextMesh::CleanupClass()
{
}

IMPLEMENT_CLASS(TextMesh)
IMPLEMENT_OBJECT_SERIALIZE(TextMesh)

IMPLEMENT_REGISTER_CLASS(TextMesh, &TextMesh::InitializeClass, nullptr, &TextMesh::CleanupClass)
