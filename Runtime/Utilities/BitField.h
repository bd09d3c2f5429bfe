// BitField: a stored 32-bit mask (layer masks such as a light's culling mask), kept in files
// as the type "BitField" of version 2 holding one "m_Bits".
#pragma once

#include <cstdint>

#include "Runtime/Serialize/SerializeUtility.h"

struct BitField
{
    uint32_t m_Bits = 0;

    BitField() = default;
    explicit BitField(uint32_t bits) : m_Bits(bits) {}

    DECLARE_SERIALIZE(BitField)

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", (TransferMetaFlags)0x400001);
        // Masks stored before layers 16 to 31 existed: bit 5 set there reads with those set too.
        if (transfer.IsOldVersion(1) && (m_Bits & (1u << 5)) != 0)
            m_Bits |= 0xFFFF0000u;
    }
};
