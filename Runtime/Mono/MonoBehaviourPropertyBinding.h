// The animation binding of script components: animation curves drive exactly one property of a
// MonoBehaviour, its enabled flag "m_Enabled", as a boolean.
#pragma once

#include "Runtime/Animation/GenericAnimationBindingCache.h"

class MonoBehaviourPropertyBinding final : public KorvaEngine::Animation::IAnimationBinding
{
public:
    enum { kCustomBindingType = 24 };

    float GetFloatValue(const KorvaEngine::Animation::BoundCurve& bound) const override;
    void SetFloatValue(const KorvaEngine::Animation::BoundCurve& bound, float value) const override;
    void SetPPtrValue(const KorvaEngine::Animation::BoundCurve& bound, int instanceID) const override;
    int GetPPtrValue(const KorvaEngine::Animation::BoundCurve& bound) const override;
    bool GenerateBinding(const KorvaStr& attribute, bool pptrCurve, KorvaEngine::Animation::GenericBinding& outputBinding) const override;
    int BindValue(Object& target, const KorvaEngine::Animation::GenericBinding& binding, KorvaEngine::Animation::BoundCurve& bound) const override;
};

void InitializeMonoBehaviourAnimationBindingInterface();
void CleanupMonoBehaviourAnimationBindingInterface();
