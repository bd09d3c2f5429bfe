// MeshFilter: the component (class ID 33) that holds the shared mesh of its game object and
// hands it to the components that draw or emit it: the mesh renderer and the mesh particle
// emitter of the same game object.
#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

class Mesh;

class MeshFilter : public Korva::Component
{
    REGISTER_DERIVED_CLASS(MeshFilter, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshFilter(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    static void InitializeClass();
    static void CleanupClass();

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // Stores the mesh and passes it on to the renderer and the mesh emitter at once.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // This filter's own copy of its mesh, made on first use; it becomes the shared mesh.
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);

    // Passes the mesh on to the renderer and emitter whose mesh differs; also run when a
    // component joins the game object.
    void AssignMeshToRenderer();
    void OnDidAddMesh() { AssignMeshToRenderer(); }

private:
    // Tells the game object's mesh renderer (exactly that class) and mesh particle emitter
    // (or a subclass) of the mesh; only those whose mesh differs when onlyWhenDifferent is set.
    void PassMeshOn(bool onlyWhenDifferent);

    PPtr<Mesh> m_Mesh;
};

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", (TransferMetaFlags)0x800);
}
