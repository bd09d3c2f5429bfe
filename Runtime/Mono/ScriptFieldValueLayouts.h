// The stored forms of the engine's value types held in script fields: each struct has the
// memory layout of the script struct and the type name, children and flags of the engine type,
// so that the field's memory is transferred in place and arrays of it move as one block.
#pragma once

#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/SwapEndianBytes.h"

struct ScriptVector2f
{
    float x, y;
    DECLARE_SERIALIZE_COMPACT_VALUE(Vector2f)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

struct ScriptRectf
{
    float x, y, width, height;
    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(Rectf)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

// Column-major memory; stored row by row, "eRC" being row R, column C.
struct ScriptMatrix4x4f
{
    float m_Data[16];
    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(Matrix4x4f)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {
            "e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
            "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33" };
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(m_Data[column * 4 + row], kNames[row * 4 + column]);
    }
};

struct ScriptAABB
{
    Vector3f m_Center;
    Vector3f m_Extent;
    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(AABB)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
};

struct ScriptColorRGBAf
{
    float r, g, b, a;
    DECLARE_SERIALIZE_COMPACT_VALUE(ColorRGBA)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r", kMetaHiddenField);
        transfer.Transfer(g, "g", kMetaHiddenField);
        transfer.Transfer(b, "b", kMetaHiddenField);
        transfer.Transfer(a, "a", kMetaHiddenField);
    }
};

// Four bytes r, g, b, a stored as one unsigned int whose bytes keep that order in data of
// either byte order: what a byte-swapping reader reverses is reversed back.
struct ScriptColorRGBA32
{
    uint32_t rgba;
    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(ColorRGBA)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        if (transfer.ConvertEndianess() && transfer.IsWriting())
            SwapEndianBytes(rgba);
        transfer.Transfer(rgba, "rgba", kMetaHiddenField);
        if (transfer.ConvertEndianess())
            SwapEndianBytes(rgba);
    }
};

struct ScriptBitField
{
    uint32_t m_Bits;
    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(BitField)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", (TransferMetaFlags)0x400001);
    }
};
