// Materials: the validity rules of a descriptor, the loading of one into a live material and the
// setters of its single values, which the same rules hold.
#include "External/PhysicsKit/NxMaterial.h"

#include "External/PhysicsKit/BulletBridge.h"

namespace
{
bool IsCombineMode(NxCombineMode mode)
{
    // Compared as int because a cast can put a number outside the named modes into the enum: 3
    // passes, 4 and -1 do not.
    return (int)mode >= NX_CM_AVERAGE && (int)mode <= NX_CM_MAX;
}
}

// Each field is judged alone: a static friction below the dynamic one passes, and the direction
// need only be finite, whatever its length. The flags are not looked at.
bool NxMaterialDesc::isValid() const
{
    return IsFiniteValue(dynamicFriction) && dynamicFriction >= 0.0f && IsFiniteValue(staticFriction) && staticFriction >= 0.0f
        && IsFiniteValue(restitution) && restitution >= 0.0f && restitution <= 1.0f && IsFiniteValue(dynamicFrictionV)
        && dynamicFrictionV >= 0.0f && IsFiniteValue(staticFrictionV) && staticFrictionV >= 0.0f && IsFiniteValue(dirOfAnisotropy) && IsCombineMode(frictionCombineMode)
        && IsCombineMode(restitutionCombineMode);
}

void NxMaterial::loadFromDesc(const NxMaterialDesc& desc)
{
    if (!desc.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxMaterial::loadFromDesc: the material descriptor is not valid");
        return;
    }
    // Reached only once the whole descriptor has passed, so a refused one leaves no field half
    // loaded.
    m_Desc = desc;
}

// The setters come here through changeField, which copies m_Desc and alters one field of the copy.
// The check covers the whole copy, not just the new value, and m_Desc is replaced only when it
// passes: a restitution of 1.5 is reported under the setter's name and the old one stays.
void NxMaterial::change(NxMaterialDesc changed, const char* operation)
{
    if (!changed.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxMaterial::%s: the value is not valid for a material", operation);
        return;
    }
    m_Desc = changed;
}

void NxMaterial::setDynamicFriction(float friction)
{
    changeField(&NxMaterialDesc::dynamicFriction, friction, "setDynamicFriction");
}

void NxMaterial::setStaticFriction(float friction)
{
    changeField(&NxMaterialDesc::staticFriction, friction, "setStaticFriction");
}

void NxMaterial::setRestitution(float restitution)
{
    changeField(&NxMaterialDesc::restitution, restitution, "setRestitution");
}

void NxMaterial::setDynamicFrictionV(float friction)
{
    changeField(&NxMaterialDesc::dynamicFrictionV, friction, "setDynamicFrictionV");
}

void NxMaterial::setStaticFrictionV(float friction)
{
    changeField(&NxMaterialDesc::staticFrictionV, friction, "setStaticFrictionV");
}

void NxMaterial::setDirOfAnisotropy(const NxVec3& direction)
{
    changeField(&NxMaterialDesc::dirOfAnisotropy, direction, "setDirOfAnisotropy");
}

void NxMaterial::setFlags(NxU32 flags)
{
    // No rule covers the flags, so a new value here is never itself a reason for refusal, even
    // with bits that NxMaterialFlag does not name.
    changeField(&NxMaterialDesc::flags, flags, "setFlags");
}

void NxMaterial::setFrictionCombineMode(NxCombineMode mode)
{
    changeField(&NxMaterialDesc::frictionCombineMode, mode, "setFrictionCombineMode");
}

void NxMaterial::setRestitutionCombineMode(NxCombineMode mode)
{
    // Checked apart from the friction mode, so the two may differ.
    changeField(&NxMaterialDesc::restitutionCombineMode, mode, "setRestitutionCombineMode");
}
