// The stored forms of a colour and a two-float vector in assets that keep them as compact values:
// "ColorRGBA" with its four channels as hidden fields, and "Vector2f". Each wraps the caller's
// value for the length of one transfer.
#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeUtility.h"

struct StoredCompactColor
{
    ColorRGBAf& color;
    DECLARE_SERIALIZE(ColorRGBA)
    static TransferMetaFlags GetTypeMetaFlags() { return kMetaCompactValue; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(color.r, "r", kMetaHiddenField);
        transfer.Transfer(color.g, "g", kMetaHiddenField);
        transfer.Transfer(color.b, "b", kMetaHiddenField);
        transfer.Transfer(color.a, "a", kMetaHiddenField);
    }
};

struct StoredCompactVector2
{
    Vector2f& vector;
    DECLARE_SERIALIZE(Vector2f)
    static TransferMetaFlags GetTypeMetaFlags() { return kMetaCompactValue; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vector.x, "x");
        transfer.Transfer(vector.y, "y");
    }
};
