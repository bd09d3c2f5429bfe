// Cloth (class ID 183): the abstract base of the interactive and the skinned cloth. It owns the
// stored cloth parameters and their transfer to the physics kit, welds the source mesh into the
// simulation buffers the kit writes every step, cooks the kit's cloth mesh, fills the common part
// of the kit's cloth description, applies the external and random accelerations, pauses and
// resumes the simulation, and keeps the arrays the cloth renderer draws, torn vertices included.
// The derived class chooses the mesh, the scene and the further parameters (Create).
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Mesh;
class NxCloth;
class NxClothMesh;
class NxScene;
struct NxClothDesc;

class Cloth : public Behaviour
{
    REGISTER_DERIVED_CLASS(Cloth, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Cloth(MemLabelId label, ObjectCreationMode mode);
    ~Cloth() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void FixedUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Deactivate(DeactivateOperation operation) override;

    // Brings the drawn arrays up to date with the kit's last step, torn vertices included.
    virtual void ProcessMeshForRenderer();
    virtual void PauseSimulation();
    virtual void ResumeSimulation();
    virtual void Create() = 0;
    virtual void Cleanup();

    void SetBendingStiffness(float value);
    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetStretchingStiffness(float value);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetDamping(float value);
    float GetDamping() const { return m_Damping; }
    void SetThickness(float value);
    float GetThickness() const { return m_Thickness; }
    void SetUseGravity(bool value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetSelfCollision(bool value);
    bool GetSelfCollision() const { return m_SelfCollision; }
    void SetExternalAcceleration(const Vector3f& value);
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetRandomAcceleration(const Vector3f& value);
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    // Counts suspensions; the kit cloth runs only while nothing suspends it.
    void SetSuspended(bool suspended);

    NxCloth* GetKitCloth() const { return m_Cloth; }
    // The kit cloth's scene goes away and takes the cloth with it.
    void ForgetKitCloth();
    bool IsPaused() const { return m_IsPaused; }
    bool GetParametersChanged() const { return m_ParametersChanged; }
    int GetSuspendCount() const { return m_SuspendCount; }

    // What the renderer and the scripts read.
    const dynamic_array<Vector3f>& GetSimulationVertices() const { return m_Vertices; }
    const dynamic_array<Vector3f>& GetSimulationNormals() const { return m_Normals; }
    const dynamic_array<uint16_t>& GetSimulationIndices() const { return m_Indices; }
    const dynamic_array<Vector3f>& GetDrawnVertices() const { return *m_DrawnVertices; }
    const dynamic_array<Vector3f>& GetDrawnNormals() const { return *m_DrawnNormals; }
    const dynamic_array<uint16_t>& GetDrawnIndices() const { return *m_DrawnIndices; }
    const dynamic_array<Vector4f>& GetTangents() const { return m_Tangents; }
    const dynamic_array<Vector2f>& GetUV0() const { return m_UV0; }
    const dynamic_array<Vector2f>& GetUV1() const { return m_UV1; }
    dynamic_array<ColorRGBA32>& GetColors() { return m_Colors; }
    const dynamic_array<uint16_t>& GetParentIndices() const { return m_ParentIndices; }
    const dynamic_array<uint16_t>& GetRenderToSimulationMap() const { return m_RenderToSimulation; }
    bool RendersFromSimulationBuffers() const { return m_RenderToSimulation.empty(); }
    // The vertices processed here, and those the kit wrote at its last step (0 once taken).
    uint32_t GetNumVertices() const { return m_NumVertices; }
    uint32_t GetNumVerticesFromPhysics() const { return m_NumVerticesFromPhysics; }
    void SetNumVerticesFromPhysics(uint32_t count) { m_NumVerticesFromPhysics = count; }
    uint32_t GetNumRenderVertices() const { return m_NumRenderVertices; }
    uint32_t GetNumIndices() const { return m_NumIndices; }
    uint32_t GetNumIndicesFromPhysics() const { return m_NumIndicesFromPhysics; }
    uint32_t GetNumRenderIndices() const { return m_NumRenderIndices; }

    static void InitializeClass();
    static void CleanupClass();
    // The shared generator of the random accelerations, back at its seed.
    static void ResetRandSeed();
    static uint32_t RandomWord();

    // The kit's wake counter for cloth woken by a change, a force or a resume.
    static constexpr float kWakeCounter = 0.4f;
    // The solver never divides by a stiffness, thickness or density of 0.
    static constexpr float kMinKitValue = 1e-5f;
    // The range rules of the cloth parameters, each logging the rule a value broke.
    static float ClampToUnit(float value);
    static float ClampToNonNegative(float value);
    static float ClampToPositive(float value);

protected:
    // The random part of a step's acceleration: three draws serving z, y and x, each between
    // minus and plus the bound of its axis.
    Vector3f DrawRandomAcceleration() const;
    // The acceleration handed to the kit; one that is not finite is reported and becomes zero.
    Vector3f UsableAcceleration(const Vector3f& acceleration);
    bool SetupMeshData(Mesh& mesh, bool toWorldSpace, bool skinned, int tearMultiplier);
    NxClothMesh* CookClothMesh(bool tearable);
    void SetupClothDesc(NxClothDesc& desc, bool tearable);
    // Creates the kit cloth in the scene; without one (refused), the cooked mesh is released.
    bool CreateKitCloth(NxScene* scene, NxClothDesc& desc);
    void SetKitFlag(uint32_t flag, bool on);
    // Only a change wakes the cloth at the next step.
    template<class T>
    void StoreParameter(T& stored, T value)
    {
        if (value != stored)
            m_ParametersChanged = true;
        stored = value;
    }
    // A parameter of 0 to 1 whose 0 switches a kit feature (its flag) off.
    void SetSwitchedParameter(float& stored, float value, void (NxCloth::*setter)(float), uint32_t flag);

    float m_BendingStiffness;
    float m_StretchingStiffness;
    float m_Damping;
    float m_Thickness;
    bool m_UseGravity;
    bool m_SelfCollision;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;

    NxCloth* m_Cloth;
    NxScene* m_ClothScene;
    int m_SuspendCount;
    bool m_IsPaused;
    bool m_ParametersChanged;
    bool m_AccelerationReported;

    uint32_t m_NumVertices;
    uint32_t m_NumVerticesFromPhysics;
    uint32_t m_NumRenderVertices;
    uint32_t m_NumIndices;
    uint32_t m_NumIndicesFromPhysics;
    uint32_t m_NumRenderIndices;

    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<Vector3f> m_Normals;
    dynamic_array<uint16_t> m_Indices;
    dynamic_array<Vector3f> m_RenderVertices;
    dynamic_array<Vector3f> m_RenderNormals;
    dynamic_array<uint16_t> m_RenderIndices;
    dynamic_array<Vector3f>* m_DrawnVertices;
    dynamic_array<Vector3f>* m_DrawnNormals;
    dynamic_array<uint16_t>* m_DrawnIndices;
    dynamic_array<Vector4f> m_Tangents;
    dynamic_array<Vector2f> m_UV0;
    dynamic_array<Vector2f> m_UV1;
    dynamic_array<ColorRGBA32> m_Colors;
    uint32_t m_NumParentIndices;
    dynamic_array<uint16_t> m_ParentIndices;
    dynamic_array<uint16_t> m_RenderToSimulation;
    // The first render vertex of each simulation vertex, for the attributes of torn vertices.
    dynamic_array<uint16_t> m_SimulationToRender;

private:
    BehaviourListNode m_FixedUpdateNode;
};

template<class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_SelfCollision, "m_SelfCollision");
    transfer.Align();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
}
