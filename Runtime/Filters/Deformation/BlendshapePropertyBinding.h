// The animation binding of blend-shape weights: curves named "blendShape." plus a channel name
// drive that channel's weight on a skinned mesh renderer. Installed for class 137 as custom
// binding 20 when the renderer's class initialises.
#pragma once

#include "Runtime/Animation/GenericAnimationBindingCache.h"

class BlendshapePropertyBinding final : public KorvaEngine::Animation::IAnimationBinding
{
public:
    enum { kCustomBindingType = 20 };

    float GetFloatValue(const KorvaEngine::Animation::BoundCurve& bound) const override;
    void SetFloatValue(const KorvaEngine::Animation::BoundCurve& bound, float value) const override;
    void SetPPtrValue(const KorvaEngine::Animation::BoundCurve& bound, int instanceID) const override;
    int GetPPtrValue(const KorvaEngine::Animation::BoundCurve& bound) const override;
    bool GenerateBinding(const KorvaStr& attribute, bool pptrCurve, KorvaEngine::Animation::GenericBinding& outputBinding) const override;
    int BindValue(Object& target, const KorvaEngine::Animation::GenericBinding& binding, KorvaEngine::Animation::BoundCurve& bound) const override;
    KorvaStr SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const override;
    KorvaStr CurveAttributeToSerializedPath(const KorvaEngine::Animation::BoundCurve& bound) const override;
};

void InitializeBlendshapePropertyBinding();
void CleanupBlendshapePropertyBinding();
