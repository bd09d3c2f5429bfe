// MinMaxGradient, the value type of every colour setting of a particle module: a constant
// colour, a gradient, or a per-particle random blend of two colours or two gradients; its
// flattened form that per-particle loops evaluate in integer arithmetic.
#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

enum MinMaxGradientState
{
    kGradientStateColor = 0,
    kGradientStateGradient = 1,
    kGradientStateRandomColors = 2,
    kGradientStateRandomGradients = 3
};

// The template parameter of the colour loops.
enum MinMaxGradientEvalMode
{
    kGradientEvalOptimized = 0,
    kGradientEvalOptimizedRandom = 1,
    kGradientEvalKeyed = 2
};

// Built on a module's stack at the start of each update call, never stored.
struct OptimizedMinMaxGradient
{
    OptimizedGradient max;
    OptimizedGradient min;
};

class MinMaxGradient
{
public:
    MinMaxGradient();

    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState;

    // max from maxGradient always; min from minGradient only for random gradients.
    void InitializeOptimized(OptimizedMinMaxGradient& optimized) const;

    DECLARE_SERIALIZE(MinMaxGradient)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(maxGradient);
        TRANSFER(minGradient);
        TRANSFER(minColor);
        TRANSFER(maxColor);
        TRANSFER(minMaxState);
        transfer.Align();
    }
};

// Per channel from + floor((to − from)·factor / 256), factor 0..256: 255 stops just short of to.
ColorRGBA32 BlendColors(ColorRGBA32 from, ColorRGBA32 to, uint32_t factor);
// The keyed evaluation at normalized time t with the random byte.
ColorRGBA32 Evaluate(const MinMaxGradient& gradient, float t, uint32_t randomByte);
// A table of one merged key gives opaque white.
ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& gradient, float t);
ColorRGBA32 EvaluateRandomGradient(const OptimizedMinMaxGradient& gradient, float t, uint32_t randomByte);
