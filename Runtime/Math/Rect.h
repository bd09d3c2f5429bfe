// Rectf, an axis-aligned rectangle as position and size in floats. Only what its users need
// lives here.
#pragma once

class Rectf
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    bool operator==(const Rectf& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }

    static const char* GetTypeString() { return "Rectf"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};
