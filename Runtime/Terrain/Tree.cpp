// Tree's registration, factory and its wind for the mesh renderer beside it.
#include "Runtime/Terrain/Tree.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Terrain/WindZone.h"

// Puts the current wind on a tree's mesh renderer just before it is drawn. Class setup registers a
// handler for the will-render message, and that handler forwards to the Tree, which samples the
// wind over the renderer's world bounds and writes it to the renderer's property block. The shared
// property name has to be initialised before the first such message arrives.
Tintcraft::FastPropertyName kSLPropWind;

namespace
{
void TreeOnWillRenderObject(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<Tree>(receiver).OnWillRenderObject();
}
}

Tree::Tree(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Tree::InitializeClass()
{
    // A repeated call keeps the name that is already initialised.
    if (!kSLPropWind.IsValid())
        kSLPropWind.Init("_Wind");
    Korva::GameObject::RegisterMessageHandler(kTreeClassID, kOnWillRenderObject, &TreeOnWillRenderObject, kMessageParamNone);
}

void Tree::CleanupClass()
{
}

int Tree::CalculateSupportedMessages()
{
    return Korva::kSupportsOnWillRenderObject;
}

void Tree::OnWillRenderObject()
{
    // A missing game object and a missing renderer both end in the one null check below.
    Korva::GameObject* gameObject = GetGameObjectPtr();
    // Exactly a mesh renderer: a skinned tree gets its wind elsewhere.
    MeshRenderer* renderer = gameObject != nullptr ? gameObject->GetComponentT<MeshRenderer>() : nullptr;
    if (renderer == nullptr)
        return;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    const Vector4f wind = WindManager::GetInstance().ComputeWindForce(bounds);
    // Only "_Wind" is replaced: what scripts put into the block stays.
    renderer->GetPropertyBlockRememberToUpdateHash().ReplacePropertyVector(kSLPropWind, wind);
    // Must follow the replacement, because the accessor above leaves the hash to its caller and it
    // has to cover the new wind.
    renderer->ComputeCustomPropertiesHash();
}

IMPLEMENT_CLASS(Tree)
IMPLEMENT_OBJECT_SERIALIZE(Tree)

IMPLEMENT_REGISTER_CLASS(Tree, &Tree::InitializeClass, nullptr, &Tree::CleanupClass)
