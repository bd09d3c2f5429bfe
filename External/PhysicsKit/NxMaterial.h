// A physics kit material: friction and bounciness with the rules that combine the values of two
// touching shapes. Materials belong to a scene and are named by their index there; index 0 is
// the scene's default material, which every shape without a material of its own uses.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"

class NxScene;

// Stored in this numbering; when two shapes disagree the larger mode wins.
enum NxCombineMode
{
    NX_CM_AVERAGE = 0,
    NX_CM_MIN = 1,
    NX_CM_MULTIPLY = 2,
    NX_CM_MAX = 3
};

enum NxMaterialFlag
{
    NX_MF_ANISOTROPIC = 0x1,
    NX_MF_DISABLE_FRICTION = 0x10,
    NX_MF_DISABLE_STRONG_FRICTION = 0x20
};

typedef uint16_t NxMaterialIndex;

struct NxMaterialDesc
{
    float dynamicFriction = 0.0f;
    float staticFriction = 0.0f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    NxVec3 dirOfAnisotropy = NxVec3(1.0f, 0.0f, 0.0f);
    NxU32 flags = 0;
    NxCombineMode frictionCombineMode = NX_CM_AVERAGE;
    NxCombineMode restitutionCombineMode = NX_CM_AVERAGE;

    void setToDefault() { *this = NxMaterialDesc(); }
    // Friction at or above 0 and finite, restitution in 0..1, a known combine mode.
    bool isValid() const;
};

class NxMaterial
{
public:
    NxMaterial(NxScene& scene, NxMaterialIndex index, const NxMaterialDesc& desc) : m_Scene(scene), m_Index(index), m_Desc(desc) {}

    // A descriptor that is not valid is refused (reported) and changes nothing.
    void loadFromDesc(const NxMaterialDesc& desc);
    void saveToDesc(NxMaterialDesc& desc) const { desc = m_Desc; }
    NxMaterialIndex getMaterialIndex() const { return m_Index; }
    NxScene& getScene() const { return m_Scene; }

    // Each setter refuses (reports) what the descriptor's rules refuse and keeps the old value.
    void setDynamicFriction(float friction);
    void setStaticFriction(float friction);
    void setRestitution(float restitution);
    void setDynamicFrictionV(float friction);
    void setStaticFrictionV(float friction);
    void setDirOfAnisotropy(const NxVec3& direction);
    void setFlags(NxU32 flags);
    void setFrictionCombineMode(NxCombineMode mode);
    void setRestitutionCombineMode(NxCombineMode mode);

    float getDynamicFriction() const { return m_Desc.dynamicFriction; }
    float getStaticFriction() const { return m_Desc.staticFriction; }
    float getRestitution() const { return m_Desc.restitution; }
    float getDynamicFrictionV() const { return m_Desc.dynamicFrictionV; }
    float getStaticFrictionV() const { return m_Desc.staticFrictionV; }
    const NxVec3& getDirOfAnisotropy() const { return m_Desc.dirOfAnisotropy; }
    NxU32 getFlags() const { return m_Desc.flags; }
    NxCombineMode getFrictionCombineMode() const { return m_Desc.frictionCombineMode; }
    NxCombineMode getRestitutionCombineMode() const { return m_Desc.restitutionCombineMode; }

private:
    void change(NxMaterialDesc changed, const char* operation);
    template<class T>
    void changeField(T NxMaterialDesc::*field, const T& value, const char* operation)
    {
        NxMaterialDesc changed = m_Desc;
        changed.*field = value;
        change(changed, operation);
    }

    NxScene& m_Scene;
    NxMaterialIndex m_Index;
    NxMaterialDesc m_Desc;
};
