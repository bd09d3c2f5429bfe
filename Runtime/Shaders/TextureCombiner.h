// The 32-bit descriptor of one combine function of a fixed-function texture stage, as the parser
// builds it, and its decoding into operation, sources, operands and scale.
#pragma once

#include <cstdint>

namespace combiner
{
enum Source
{
    kSrcPrevious = 0,
    kSrcTexture = 1,
    kSrcConstant = 2,
    kSrcPrimaryColor = 3
};

// Bit 0 takes the alpha, bit 1 one minus the value.
enum Operand
{
    kOperColor = 0,
    kOperAlpha = 1,
    kOperOneMinusColor = 2,
    kOperOneMinusAlpha = 3
};

enum Operation
{
    kOpReplace = 0,
    kOpModulate = 1,
    kOpAdd = 2,
    kOpAddSigned = 3,
    kOpSubtract = 4,
    kOpLerp = 5,
    kOpDot3 = 6,
    kOpDot3RGBA = 7,
    kOpMulAdd = 8,
    kOpMulSub = 9,
    kOpMulAddSigned = 10
};

// Without the flag, the signed multiply-add of the three-argument form decodes as lerp.
void DecodeTextureCombinerDescriptor(uint32_t descriptor, Operation& operation, Source sources[3], Operand operands[3], int& scale, bool supportsMulAddSigned);
}
