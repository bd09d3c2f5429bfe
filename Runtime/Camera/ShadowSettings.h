// ShadowSettings: the shadow record a light stores (kind, map resolution, strength, bias and
// the soft-shadow filter), read by shadow culling and shadow map rendering.
#pragma once

#include "Runtime/Serialize/SerializeUtility.h"

enum ShadowType
{
    kShadowNone = 0,
    kShadowHard = 1,
    kShadowSoft = 2
};

struct ShadowSettings
{
    int m_Type;
    // 0 (low) to 3 (very high); -1 takes the current quality level's resolution.
    int m_Resolution;
    // 1 - strength is the brightness left in full shadow.
    float m_Strength;
    float m_Bias;
    float m_Softness;
    float m_SoftnessFade;

    ShadowSettings() { Reset(); }

    void Reset()
    {
        m_Type = kShadowNone;
        m_Resolution = -1;
        m_Strength = 1.0f;
        m_Bias = 0.05f;
        m_Softness = 4.0f;
        m_SoftnessFade = 1.0f;
    }

    DECLARE_SERIALIZE(ShadowSettings)

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type", (TransferMetaFlags)2048);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};
