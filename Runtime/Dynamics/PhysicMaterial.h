// PhysicMaterial (class ID 134): the surface of colliders (friction, bounciness, how two
// surfaces' values combine, an optional second friction direction). Each live material owns one
// kit material in the main scene; colliders put its index into their shapes, so a change reaches
// every shape at once. The project's default material is copied into the scene's material 0.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"

class NxMaterial;
struct NxMaterialDesc;

class PhysicMaterial : public NamedObject
{
    REGISTER_DERIVED_CLASS(PhysicMaterial, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Combine modes as stored and in the kit; scripts number them 0 average, 1 multiply,
    // 2 minimum, 3 maximum.
    enum { kAverage = 0, kMinimum = 1, kMultiply = 2, kMaximum = 3 };

    PhysicMaterial(MemLabelId label, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool MainThreadCleanup() override;

    static void InitializeClass();
    static void CleanupClass();

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    float GetStaticFriction2() const { return m_StaticFriction2; }
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    // In the script numbering.
    int GetFrictionCombine() const;
    int GetBounceCombine() const;

    // Out-of-range values are logged, corrected and then stored and applied.
    void SetDynamicFriction(float friction);
    void SetStaticFriction(float friction);
    void SetBounciness(float bounciness);
    void SetDynamicFriction2(float friction);
    void SetStaticFriction2(float friction);
    void SetFrictionDirection2(const Vector3f& direction);
    // In the script numbering.
    void SetFrictionCombine(int mode);
    void SetBounceCombine(int mode);

    // Anisotropic friction is on while the second direction is at least 0.1 long.
    void UpdateFrictionDirection2();
    bool IsDefaultMaterial() const;
    void CopyMaterialToDefault() const;
    // The refresh of the scene's material 0 while this is the default material.
    void ChangedMaterial();

    // The material owned by the collider or other owner: the material itself when it is already
    // the owner's instance, else a new copy of it (of the reset defaults for none).
    static PhysicMaterial* GetInstantiatedMaterial(PhysicMaterial* material, const Object& owner);
    int GetOwner() const { return m_Owner; }

    // -1 while there is no kit material.
    int GetMaterialIndex() const { return m_MaterialIndex; }
    NxMaterial* GetKitMaterial() const { return m_Material; }
    // The physics manager releases and remakes kit materials with their scene.
    void SetKitMaterial(NxMaterial* material);
    // No kit material of its own: shapes use the scene's default material.
    void UseSceneDefaultMaterial() { SetKitMaterial(nullptr); m_MaterialIndex = 0; }

private:
    void FillDesc(NxMaterialDesc& desc) const;

    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    int32_t m_FrictionCombine;
    int32_t m_BounceCombine;
    Vector3f m_FrictionDirection2;
    float m_DynamicFriction2;
    float m_StaticFriction2;

    NxMaterial* m_Material;
    int m_MaterialIndex;
    int m_Owner;
};

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction");
    transfer.Transfer(m_StaticFriction, "staticFriction");
    transfer.Transfer(m_Bounciness, "bounciness");
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}
