// Tree's registration and factory.
#include "Runtime/Terrain/Tree.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Tree::Tree(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Tree::InitializeClass()
{
}

void Tree::CleanupClass()
{
}

IMPLEMENT_CLASS(Tree)
IMPLEMENT_OBJECT_SERIALIZE(Tree)

IMPLEMENT_REGISTER_CLASS(Tree, &Tree::InitializeClass, nullptr, &Tree::CleanupClass)
