// The mesh filter: the stored mesh reference (older data names it "m_LodMesh" of type
// "PPtr<LodMesh>") and passing it on to the mesh renderer and the mesh particle emitter.
#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Particles/MeshParticleEmitter.h"
#include "Runtime/Serialize/TransferNameConversions.h"

namespace
{
// A renderer or emitter added after the filter has loaded gets the mesh through this handler,
// because AwakeFromLoad does not run again for it.
void MeshFilterDidAddComponent(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<MeshFilter>(receiver).AssignMeshToRenderer();
}
}

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The comparing variant is used here, so a receiver that already holds this mesh is not set a
    // second time.
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    // Passing false reaches the receivers even when they hold the same mesh already, so assigning
    // a mesh again is never skipped.
    PassMeshOn(false);
}

void MeshFilter::AssignMeshToRenderer()
{
    PassMeshOn(true);
}

void MeshFilter::PassMeshOn(bool onlyWhenDifferent)
{
    // Without a game object there is nobody to tell; the mesh stays stored in m_Mesh and a later
    // AssignMeshToRenderer can still pass it on.
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // Only the plain mesh renderer draws the filter's mesh: a skinned renderer has its own.
    if (MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->QueryComponentExactTypeImplementation(kMeshRendererClassID)))
    {
        if (!onlyWhenDifferent || renderer->GetSharedMesh() != m_Mesh)
            renderer->SetSharedMesh(m_Mesh);
    }
    if (MeshParticleEmitter* emitter = static_cast<MeshParticleEmitter*>(gameObject->QueryComponentImplementation(kMeshParticleEmitterClassID)))
    {
        if (!onlyWhenDifferent || emitter->GetMesh() != m_Mesh)
            emitter->SetMesh(m_Mesh);
    }
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    // The result may be null or the mesh already held. Only a copy with another instance ID is
    // stored and passed on, so repeated calls do not set the receivers again.
    Mesh* copy = Mesh::GetInstantiatedMesh(m_Mesh, *this);
    if (copy != nullptr && copy->GetInstanceID() != m_Mesh.GetInstanceID())
        SetSharedMesh(copy);
    return copy;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(mesh);
}

void MeshFilter::InitializeClass()
{
    // Older data differs in both field name and type name, so both conversions are needed for its
    // reference to land in m_Mesh.
    RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    RegisterAllowTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");
    Korva::GameObject::RegisterMessageHandler(kMeshFilterClassID, kDidAddComponent, &MeshFilterDidAddComponent, kComponentClassID);
}

void MeshFilter::CleanupClass()
{
}

IMPLEMENT_CLASS(MeshFilter)
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

IMPLEMENT_REGISTER_CLASS(MeshFilter, &MeshFilter::InitializeClass, nullptr, &MeshFilter::CleanupClass)
