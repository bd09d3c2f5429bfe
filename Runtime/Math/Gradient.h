// GradientNEW: a colour gradient over the time 0 to 1 with up to eight colour keys and,
// independently, up to eight alpha keys, each key time 16 bits. A plain value of fixed size that
// particle systems and script gradients hold.
#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeUtility.h"

class GradientNEW
{
public:
    enum { kMaxKeys = 8 };

    // Opaque white from time 0 to time 1.
    GradientNEW();

    // Fewer than two keys become two keys of key 0's colour (or alpha) spanning 0 to 1.
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    // Colour key i uses the r, g, b of entry i, alpha key i its a.
    ColorRGBA32 m_Keys[kMaxKeys];
    // 0 is time 0.0, 65535 time 1.0.
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

    DECLARE_SERIALIZE(GradientNEW)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template<class TransferFunction>
void GradientNEW::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = { "key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7" };
    static const char* const kColorTimeNames[kMaxKeys] = { "ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7" };
    static const char* const kAlphaTimeNames[kMaxKeys] = { "atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7" };
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_Keys[i], kKeyNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
    TRANSFER(m_NumColorKeys);
    TRANSFER(m_NumAlphaKeys);
    transfer.Align();
    if (transfer.IsReading())
    {
        // Stored counts past the eight entries would make evaluation read beyond them.
        if (m_NumColorKeys > kMaxKeys)
            m_NumColorKeys = kMaxKeys;
        if (m_NumAlphaKeys > kMaxKeys)
            m_NumAlphaKeys = kMaxKeys;
        ValidateColorKeys();
        ValidateAlphaKeys();
    }
}
