// RectOffset: four signed pixel offsets from the edges of a rectangle: the borders, margins,
// padding and overflow of GUI styles. Plain data, stored as its four ints.
#pragma once

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/SerializeUtility.h"

class RectOffset
{
public:
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    int GetHorizontal() const { return m_Left + m_Right; }
    int GetVertical() const { return m_Top + m_Bottom; }
    // The rectangle grown by the offsets on every side, and shrunk by them.
    Rectf Add(const Rectf& rect) const
    {
        return Rectf(rect.x - (float)m_Left, rect.y - (float)m_Top, rect.width + (float)GetHorizontal(), rect.height + (float)GetVertical());
    }
    Rectf Remove(const Rectf& rect) const
    {
        return Rectf(rect.x + (float)m_Left, rect.y + (float)m_Top, rect.width - (float)GetHorizontal(), rect.height - (float)GetVertical());
    }

    bool operator==(const RectOffset& other) const
    {
        return m_Left == other.m_Left && m_Right == other.m_Right && m_Top == other.m_Top && m_Bottom == other.m_Bottom;
    }

    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(RectOffset)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Left);
        TRANSFER(m_Right);
        TRANSFER(m_Top);
        TRANSFER(m_Bottom);
    }
};
