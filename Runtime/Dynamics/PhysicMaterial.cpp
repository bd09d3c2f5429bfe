// PhysicMaterial: its kit material made or reloaded at each awake, the setters that correct,
// store and apply a value, the second friction direction, the copy into the scene's default
// material, the conversion of combine modes between the stored and the script numbering, and the
// per-collider instances that scripts make by reading a collider's material.
#include "Runtime/Dynamics/PhysicMaterial.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/NxMaterial.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Below this length the second direction means no anisotropy.
const float kMinimumDirectionLength = 0.1f;

// The stored and the script numbering differ in 1 and 2 (minimum and multiply); anything
// outside 1 to 3 is average either way.
int SwapMinimumAndMultiply(int mode)
{
    // The swap is its own inverse, so one function serves both ways: script 1 (multiply) is stored
    // as 2, and a stored 2 reads back as 1. A mode such as 7 or -1 becomes 0.
    switch (mode)
    {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 3;
    default:
        return 0;
    }
}

// Stored data is not checked on load, so it can hold a number outside the enum. Only 1 to 3 are
// cast, which relies on the kit using the same numbers as the stored ones; a stored 9 gives
// average.
NxCombineMode KitCombineMode(int storedMode)
{
    return storedMode >= 1 && storedMode <= 3 ? (NxCombineMode)storedMode : NX_CM_AVERAGE;
}

// What the kit can take of a stored friction.
float UsableFriction(float friction)
{
    // Infinity would pass the comparison with zero, hence the separate finite test; infinity and
    // NaN both end as 0.
    return std::isfinite(friction) && friction > 0.0f ? friction : 0.0f;
}

// Used by the friction setters. Unlike UsableFriction it logs, and its result is stored in the
// field, so a script that sets -1 reads 0 back.
float NonNegativeOrZero(const PhysicMaterial& material, float value, const char* property)
{
    if (std::isfinite(value) && value >= 0.0f)
        return value;
    ErrorString(Format("Physics material %s cannot have %s = %f", material.GetName(), property, value));
    return 0.0f;
}
}

// No kit material exists yet, so the index is -1; AwakeFromLoad makes it. The owner stays 0 until
// GetInstantiatedMaterial marks the object as an instance.
PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_DynamicFriction(0.4f)
    , m_StaticFriction(0.4f)
    , m_Bounciness(0.0f)
    , m_FrictionCombine(kAverage)
    , m_BounceCombine(kAverage)
    , m_FrictionDirection2(0.0f, 0.0f, 0.0f)
    , m_DynamicFriction2(0.0f)
    , m_StaticFriction2(0.0f)
    , m_Material(nullptr)
    , m_MaterialIndex(-1)
    , m_Owner(0)
{
}

// After MainThreadCleanup the pointer is already null and nothing is released a second time.
PhysicMaterial::~PhysicMaterial()
{
    SetKitMaterial(nullptr);
}

// Transfer only asks for "bounciness"; this conversion lets data written under the older spelling
// fill the same field.
void PhysicMaterial::InitializeClass()
{
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}

void PhysicMaterial::CleanupClass()
{
}

// Only the stored values change. The kit material, its index and the owner stay, and the kit sees
// the new values at the next AwakeFromLoad.
void PhysicMaterial::Reset()
{
    Super::Reset();
    m_DynamicFriction = 0.4f;
    m_StaticFriction = 0.4f;
    m_Bounciness = 0.0f;
    m_FrictionCombine = kAverage;
    m_BounceCombine = kAverage;
    m_FrictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
    m_DynamicFriction2 = 0.0f;
    m_StaticFriction2 = 0.0f;
}

void PhysicMaterial::FillDesc(NxMaterialDesc& desc) const
{
    // Stored values the kit cannot take are corrected in its description only.
    desc.dynamicFriction = UsableFriction(m_DynamicFriction);
    desc.staticFriction = UsableFriction(m_StaticFriction);
    // Clamping leaves NaN as it is, so the finite test comes first. A stored 1.5 gives 1, a stored
    // infinity 0.
    desc.restitution = std::isfinite(m_Bounciness) ? std::clamp(m_Bounciness, 0.0f, 1.0f) : 0.0f;
    desc.dynamicFrictionV = UsableFriction(m_DynamicFriction2);
    desc.staticFrictionV = UsableFriction(m_StaticFriction2);
    // Anisotropy starts switched off here; AwakeFromLoad turns it on afterwards through
    // UpdateFrictionDirection2 if the stored direction is long enough.
    desc.dirOfAnisotropy = NxVec3(1.0f, 0.0f, 0.0f);
    desc.flags = 0;
    desc.frictionCombineMode = KitCombineMode(m_FrictionCombine);
    desc.restitutionCombineMode = KitCombineMode(m_BounceCombine);
}

void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The kit's description would take 0 in their place without a word.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        // This has to come before FillDesc, which replaces non-finite values silently. The last
        // arguments equal the values that Reset gives the fields.
        CheckStoredFinite(*this, "dynamicFriction", m_DynamicFriction, 0.4f);
        CheckStoredFinite(*this, "staticFriction", m_StaticFriction, 0.4f);
        CheckStoredFinite(*this, "bounciness", m_Bounciness, 0.0f);
        CheckStoredFinite(*this, "frictionDirection2", m_FrictionDirection2, Vector3f::zero);
        CheckStoredFinite(*this, "dynamicFriction2", m_DynamicFriction2, 0.0f);
        CheckStoredFinite(*this, "staticFriction2", m_StaticFriction2, 0.0f);
    }
    Super::AwakeFromLoad(mode);
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    NxMaterialDesc desc;
    FillDesc(desc);
    // An existing kit material is reloaded in place, so its index stays the same and shapes that
    // hold the index see the new values without being touched.
    if (m_Material == nullptr)
    {
        // Creation can yield null. The index is then -1, and the calls below do nothing to the kit
        // because they test the pointer.
        m_Material = scene->createMaterial(desc);
        m_MaterialIndex = m_Material != nullptr ? (int)m_Material->getMaterialIndex() : -1;
    }
    else
    {
        m_Material->loadFromDesc(desc);
    }
    // The order matters: the description just loaded has no anisotropy, and ChangedMaterial copies
    // the kit material's state, so the direction must be in the kit before the copy is made.
    UpdateFrictionDirection2();
    ChangedMaterial();
}

bool PhysicMaterial::MainThreadCleanup()
{
    SetKitMaterial(nullptr);
    return Super::MainThreadCleanup();
}

// Takes over the given kit material and releases the one held before, through that material's own
// scene, which must therefore still exist. Passing the current pointer releases nothing and only
// refreshes the index. No stored values are loaded into the new material here.
void PhysicMaterial::SetKitMaterial(NxMaterial* material)
{
    if (m_Material != nullptr && m_Material != material)
        m_Material->getScene().releaseMaterial(*m_Material);
    m_Material = material;
    m_MaterialIndex = material != nullptr ? (int)material->getMaterialIndex() : -1;
}

int PhysicMaterial::GetFrictionCombine() const
{
    return SwapMinimumAndMultiply(m_FrictionCombine);
}

int PhysicMaterial::GetBounceCombine() const
{
    return SwapMinimumAndMultiply(m_BounceCombine);
}

// The pattern of the setters: store the value, pass it to the kit material if there is one, then
// refresh the scene's default. Without a kit material the stored value reaches the kit through
// FillDesc at a later awake.
void PhysicMaterial::SetDynamicFriction(float friction)
{
    m_DynamicFriction = NonNegativeOrZero(*this, friction, "dynamicFriction");
    if (m_Material != nullptr)
        m_Material->setDynamicFriction(m_DynamicFriction);
    ChangedMaterial();
}

void PhysicMaterial::SetStaticFriction(float friction)
{
    m_StaticFriction = NonNegativeOrZero(*this, friction, "staticFriction");
    if (m_Material != nullptr)
        m_Material->setStaticFriction(m_StaticFriction);
    ChangedMaterial();
}

void PhysicMaterial::SetDynamicFriction2(float friction)
{
    m_DynamicFriction2 = NonNegativeOrZero(*this, friction, "dynamicFriction2");
    if (m_Material != nullptr)
        m_Material->setDynamicFrictionV(m_DynamicFriction2);
    ChangedMaterial();
}

void PhysicMaterial::SetStaticFriction2(float friction)
{
    m_StaticFriction2 = NonNegativeOrZero(*this, friction, "staticFriction2");
    if (m_Material != nullptr)
        m_Material->setStaticFrictionV(m_StaticFriction2);
    ChangedMaterial();
}

void PhysicMaterial::SetBounciness(float bounciness)
{
    // Written as a negated range test so that NaN, which fails every comparison, also enters the
    // branch.
    if (!(bounciness >= 0.0f && bounciness <= 1.0f))
    {
        ErrorString(Format("Physics material %s cannot have bounciness = %f", GetName(), bounciness));
        // NaN is handled apart because clamping would return it unchanged. 1.5 becomes 1, -0.5
        // becomes 0 and infinity becomes 1.
        bounciness = std::isnan(bounciness) ? 0.0f : std::clamp(bounciness, 0.0f, 1.0f);
    }
    m_Bounciness = bounciness;
    if (m_Material != nullptr)
        m_Material->setRestitution(bounciness);
    ChangedMaterial();
}

// The direction is stored unchecked, whatever its length; UpdateFrictionDirection2 decides whether
// the kit can use it.
void PhysicMaterial::SetFrictionDirection2(const Vector3f& direction)
{
    m_FrictionDirection2 = direction;
    UpdateFrictionDirection2();
    ChangedMaterial();
}

void PhysicMaterial::SetFrictionCombine(int mode)
{
    // Converted first, because the field and the kit share one numbering: script 2 is stored as 1
    // and reaches the kit as NX_CM_MIN.
    m_FrictionCombine = SwapMinimumAndMultiply(mode);
    if (m_Material != nullptr)
        m_Material->setFrictionCombineMode(KitCombineMode(m_FrictionCombine));
    ChangedMaterial();
}

void PhysicMaterial::SetBounceCombine(int mode)
{
    m_BounceCombine = SwapMinimumAndMultiply(mode);
    if (m_Material != nullptr)
        m_Material->setRestitutionCombineMode(KitCombineMode(m_BounceCombine));
    ChangedMaterial();
}

void PhysicMaterial::UpdateFrictionDirection2()
{
    if (m_Material == nullptr)
        return;
    const float length = Magnitude(m_FrictionDirection2);
    // The stored direction is never normalised; the kit gets the unit one.
    if (!(length >= kMinimumDirectionLength) || !std::isfinite(length))
    {
        m_Material->setDirOfAnisotropy(NxVec3(0.0f, 0.0f, 0.0f));
        // Only the anisotropy bit is changed; other flags of the kit material are kept.
        m_Material->setFlags(m_Material->getFlags() & ~(NxU32)NX_MF_ANISOTROPIC);
        return;
    }
    // The length is at least 0.1 here, so the division cannot be by zero; (0, 0, 3) becomes (0, 0,
    // 1).
    m_Material->setDirOfAnisotropy(m_FrictionDirection2 / length);
    m_Material->setFlags(m_Material->getFlags() | NX_MF_ANISOTROPIC);
}

bool PhysicMaterial::IsDefaultMaterial() const
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->GetDefaultMaterialPtr() == this;
}

// Copies from the kit material, not from the fields, so material 0 gets the corrected values and
// the unit direction. Material 0 itself stays in place, and shapes with index 0 follow at once.
void PhysicMaterial::CopyMaterialToDefault() const
{
    NxScene* scene = GetDynamicsScene();
    if (m_Material == nullptr || scene == nullptr)
        return;
    NxMaterialDesc desc;
    m_Material->saveToDesc(desc);
    scene->getMaterialFromIndex(0)->loadFromDesc(desc);
}

void PhysicMaterial::ChangedMaterial()
{
    if (IsDefaultMaterial())
        CopyMaterialToDefault();
}

// An instance belonging to a different owner is copied again, not shared. The new instance is not
// put on the collider here; a caller that does not do so gets another copy at its next read.
PhysicMaterial* PhysicMaterial::GetInstantiatedMaterial(PhysicMaterial* material, const Object& owner)
{
    if (material != nullptr && material->m_Owner == owner.GetInstanceID())
        return material;
    PhysicMaterial* instance = CreateObjectFromCode<PhysicMaterial>(kAwakeDefault);
    if (material != nullptr)
    {
        instance->SetName((KorvaStr(material->GetName()) + " (Instance)").c_str());
        // The fields are copied directly, in the stored numbering. Passing them through the
        // combine setters would swap minimum and multiply.
        instance->m_FrictionCombine = material->m_FrictionCombine;
        instance->m_BounceCombine = material->m_BounceCombine;
        instance->m_DynamicFriction = material->m_DynamicFriction;
        instance->m_StaticFriction = material->m_StaticFriction;
        instance->m_Bounciness = material->m_Bounciness;
        instance->m_DynamicFriction2 = material->m_DynamicFriction2;
        instance->m_StaticFriction2 = material->m_StaticFriction2;
        instance->m_FrictionDirection2 = material->m_FrictionDirection2;
    }
    else
    {
        // The reset defaults, not those of the project's default material.
        instance->SetName("Default (Instance)");
    }
    instance->m_Owner = owner.GetInstanceID();
    // The fields were written without the setters, so this awake is what brings them to the kit
    // material.
    instance->AwakeFromLoad(kAwakeDefault);
    return instance;
}

IMPLEMENT_CLASS(PhysicMaterial)
IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

IMPLEMENT_REGISTER_CLASS(PhysicMaterial, &PhysicMaterial::InitializeClass, nullptr, &PhysicMaterial::CleanupClass)
