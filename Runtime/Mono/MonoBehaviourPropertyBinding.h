// The animation binding of script components: animation curves drive exactly one property of a
// MonoBehaviour, its enabled flag "m_Enabled", as a boolean.
#pragma once

#include "Runtime/Animation/GenericAnimationBindingCache.h"

class MonoBehaviourPropertyBinding final : public IAnimationBinding
{
public:
    enum { kCustomBindingType = 24 };

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve& bound, int instanceID) const override;
    int GetPPtrValue(const BoundCurve& bound) const override;
    bool GenerateBinding(const KorvaStr& attribute, bool pptrCurve, GenericBinding& outputBinding) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
};

void InitializeMonoBehaviourAnimationBindingInterface();
void CleanupMonoBehaviourAnimationBindingInterface();
