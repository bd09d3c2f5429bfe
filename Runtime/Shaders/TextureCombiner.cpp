// Decoding of texture combiner descriptors.
#include "Runtime/Shaders/TextureCombiner.h"

namespace combiner
{
namespace
{
// The operation codes end at 10, so in the two-argument form, where bits 8 to 15 hold the code,
// this bit stays clear.
const uint32_t kThreeArgumentBit = 1u << 15;
// Indexed by bits 13 and 14, so the order matters: 0xAA00 has bit 13 set and bit 14 clear, entry
// 1, multiply-add.
const Operation kThreeArgumentOperations[4] = { kOpLerp, kOpMulAdd, kOpMulAddSigned, kOpMulSub };
}

void DecodeTextureCombinerDescriptor(uint32_t descriptor, Operation& operation, Source sources[3], Operand operands[3], int& scale, bool supportsMulAddSigned)
{
    sources[0] = (Source)((descriptor >> 16) & 3);
    operands[0] = (Operand)((descriptor >> 18) & 0x3F);
    sources[1] = (Source)(descriptor & 3);
    operands[1] = (Operand)((descriptor >> 2) & 0x3F);
    scale = (int)(descriptor >> 24);
    if ((descriptor & kThreeArgumentBit) != 0)
    {
        sources[2] = (Source)((descriptor >> 8) & 3);
        // Bits 11 and 12 become operand bits 1 and 2; the third argument always takes alpha.
        operands[2] = (Operand)((((descriptor >> 11) & 3) << 1) | 1);
        const uint32_t selector = (descriptor >> 13) & 3;
        operation = kThreeArgumentOperations[selector];
        if (!supportsMulAddSigned && selector == 2)
            operation = kOpLerp;
    }
    else
    {
        operation = (Operation)((descriptor >> 8) & 0xFF);
        // This form has no third argument; fixed values keep the outputs defined for callers that
        // read all three.
        sources[2] = kSrcPrevious;
        operands[2] = kOperColor;
    }
}
}
