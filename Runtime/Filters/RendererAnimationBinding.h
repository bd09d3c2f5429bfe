// The animation bindings through which clips drive renderer properties: a slot's material
// (custom binding 21), a float or one component of a vector or colour property in the renderer's
// property block (22), a sprite renderer's sprite (23). Installed in the generic binding cache
// when the renderer classes initialise; the numbers are stored in clips.
#pragma once

#include "Runtime/Animation/GenericAnimationBindingCache.h"

enum
{
    kRendererMaterialSlotBinding = 21,
    kRendererMaterialPropertyBinding = 22,
    kSpriteRendererSpriteBinding = 23
};

// The kinds of a material property attribute (bits 30 and 31); 3 reads 0 and writes nothing.
enum MaterialPropertyBindingKind
{
    kMaterialPropertyVectorComponent = 0,
    kMaterialPropertyColorComponent = 1,
    kMaterialPropertyFloat = 2
};

class RendererAnimationBinding final : public KorvaEngine::Animation::IAnimationBinding
{
public:
    float GetFloatValue(const KorvaEngine::Animation::BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const KorvaEngine::Animation::BoundCurve&, float) const override {}
    void SetPPtrValue(const KorvaEngine::Animation::BoundCurve& bound, int instanceID) const override;
    int GetPPtrValue(const KorvaEngine::Animation::BoundCurve& bound) const override;
    bool GenerateBinding(const KorvaStr& attribute, bool pptrCurve, KorvaEngine::Animation::GenericBinding& outputBinding) const override;
    int BindValue(Object& target, const KorvaEngine::Animation::GenericBinding& binding, KorvaEngine::Animation::BoundCurve& bound) const override;
};

class RendererMaterialAnimationBinding final : public KorvaEngine::Animation::IAnimationBinding
{
public:
    float GetFloatValue(const KorvaEngine::Animation::BoundCurve& bound) const override;
    void SetFloatValue(const KorvaEngine::Animation::BoundCurve& bound, float value) const override;
    void SetPPtrValue(const KorvaEngine::Animation::BoundCurve&, int) const override {}
    int GetPPtrValue(const KorvaEngine::Animation::BoundCurve&) const override { return 0; }
    bool GenerateBinding(const KorvaStr& attribute, bool pptrCurve, KorvaEngine::Animation::GenericBinding& outputBinding) const override;
    int BindValue(Object& target, const KorvaEngine::Animation::GenericBinding& binding, KorvaEngine::Animation::BoundCurve& bound) const override;
};

class SpriteRendererAnimationBinding final : public KorvaEngine::Animation::IAnimationBinding
{
public:
    float GetFloatValue(const KorvaEngine::Animation::BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const KorvaEngine::Animation::BoundCurve&, float) const override {}
    void SetPPtrValue(const KorvaEngine::Animation::BoundCurve& bound, int instanceID) const override;
    int GetPPtrValue(const KorvaEngine::Animation::BoundCurve& bound) const override;
    bool GenerateBinding(const KorvaStr& attribute, bool pptrCurve, KorvaEngine::Animation::GenericBinding& outputBinding) const override;
    int BindValue(Object& target, const KorvaEngine::Animation::GenericBinding& binding, KorvaEngine::Animation::BoundCurve& bound) const override;
};

void InitializeRendererAnimationBindingInterface();
void CleanupRendererAnimationBindingInterface();
void InitializeSpriteRendererAnimationBindingInterface();
void CleanupSpriteRendererAnimationBindingInterface();
