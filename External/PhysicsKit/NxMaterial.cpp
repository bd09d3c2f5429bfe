// Materials: the validity rules of a descriptor and the loading of one into a live material.
#include "External/PhysicsKit/NxMaterial.h"

#include "External/PhysicsKit/BulletBridge.h"

namespace
{
bool IsCombineMode(NxCombineMode mode)
{
    return (int)mode >= NX_CM_AVERAGE && (int)mode <= NX_CM_MAX;
}
}

bool NxMaterialDesc::isValid() const
{
    return IsFiniteValue(dynamicFriction) && dynamicFriction >= 0.0f && IsFiniteValue(staticFriction) && staticFriction >= 0.0f
        && IsFiniteValue(restitution) && restitution >= 0.0f && restitution <= 1.0f && IsFiniteValue(dynamicFrictionV)
        && IsFiniteValue(staticFrictionV) && IsFiniteValue(dirOfAnisotropy) && IsCombineMode(frictionCombineMode)
        && IsCombineMode(restitutionCombineMode);
}

void NxMaterial::loadFromDesc(const NxMaterialDesc& desc)
{
    if (!desc.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxMaterial::loadFromDesc: the material descriptor is not valid");
        return;
    }
    m_Desc = desc;
}
