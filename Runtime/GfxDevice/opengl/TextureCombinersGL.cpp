// Combiner words to GL_COMBINE state. A word holds source and operand of A (bits 16-23) and B
// (bits 0-7), a function (bits 8-15, or with bit 15 set a three-operand operation with source C)
// and a scale (bits 24-31).
#include "Runtime/GfxDevice/opengl/TextureCombinersGL.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderLibraryHooks.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Shaders/TextureBinding.h"

namespace
{
// The tables are indexed by fields of the word: two bits for source, operand and operation, three
// for the function.
const GLint kCombinerSourceTable[4] = { GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR };
const GLint kCombinerOperandTable[4] = { GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA };
const GLint kCombinerFuncTable[8] = { GL_REPLACE, GL_MODULATE, GL_ADD, GL_ADD_SIGNED, GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA };
const GLint kCombinerBlendFuncTableATI[4] = { GL_INTERPOLATE, GL_MODULATE_ADD_ATI, GL_MODULATE_SIGNED_ADD_ATI, GL_MODULATE_SUBTRACT_ATI };
// Entry 0 is not reached, since plain interpolation goes through GL_COMBINE. Entry 3 has no
// four-argument form, and IsCombineModeSupported refuses it there.
const GLint kCombinerBlendFuncTableNV[4] = { GL_INTERPOLATE, GL_ADD, GL_ADD_SIGNED, 0 };

enum
{
    kThreeOperandBit = 0x8000,
    kDot3RGB = 6
};

// Bits 8 to 15 are decoded both ways: function counts only while threeOperand is false, and
// sourceC, operandC and operation only while it is true.
struct CombinerWord
{
    unsigned int sourceA, operandA, sourceB, operandB, function;
    bool threeOperand;
    unsigned int sourceC, operandC, operation;
    float scale;
};

// Picks bits without validating them. Word 0x01010100 gives sourceA 1 (the texture), operandA 0,
// function 1 (modulate), sourceB 0 (the previous stage), operandB 0 and scale 1: texture times
// previous colour, unscaled.
CombinerWord DecodeCombiner(unsigned int word)
{
    CombinerWord decoded;
    decoded.sourceB = word & 3;
    decoded.operandB = (word >> 2) & 3;
    decoded.function = (word >> 8) & 0xFF;
    decoded.threeOperand = (word & kThreeOperandBit) != 0;
    decoded.sourceC = (word >> 8) & 3;
    decoded.operandC = (word >> 11) & 3;
    decoded.operation = (word >> 13) & 3;
    decoded.sourceA = (word >> 16) & 3;
    decoded.operandA = (word >> 18) & 3;
    decoded.scale = (float)((word >> 24) & 0xFF);
    return decoded;
}

// The GL names of one channel set, colour or alpha.
struct CombinerTargets
{
    GLenum combine, source[4], operand[4], scale;
    bool alpha;
};

const CombinerTargets kColorTargets = { GL_COMBINE_RGB, { GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB, GL_SOURCE3_RGB_NV }, { GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB, GL_OPERAND3_RGB_NV }, GL_RGB_SCALE, false };
const CombinerTargets kAlphaTargets = { GL_COMBINE_ALPHA, { GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA, GL_SOURCE3_ALPHA_NV }, { GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA, GL_OPERAND3_ALPHA_NV }, GL_ALPHA_SCALE, true };

// For alpha only the inversion matters: codes 0 and 1 give the alpha, 2 and 3 one minus it, so
// colour code 2 becomes one minus alpha.
GLint CombinerOperand(unsigned int code, bool alpha)
{
    // The alpha combiner reads every operand in its alpha form.
    if (alpha)
        return code < 2 ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    return kCombinerOperandTable[code];
}

void SetCombinerArgument(const CombinerTargets& targets, int argument, unsigned int source, GLint operand)
{
    glTexEnvi(GL_TEXTURE_ENV, targets.source[argument], kCombinerSourceTable[source]);
    glTexEnvi(GL_TEXTURE_ENV, targets.operand[argument], operand);
}

void ApplyCombinerWord(const CombinerTargets& targets, unsigned int word, const GraphicsCaps& caps)
{
    const CombinerWord w = DecodeCombiner(word);
    const bool alpha = targets.alpha;
    // The three-operand operations by the ATI combiner (or plain interpolation), else the NV
    // four-argument combiner computes A*C + B (minus 0.5 when signed) as A*C + B*(1-0).
    if (!w.threeOperand)
    {
        unsigned int function = w.function & 7;
        // GL_DOT3_RGB is no valid function for GL_COMBINE_ALPHA, so alpha falls back to entry 0,
        // GL_REPLACE, and takes argument A.
        if (alpha && function == kDot3RGB)
            function = 0;
        glTexEnvi(GL_TEXTURE_ENV, targets.combine, kCombinerFuncTable[function]);
        SetCombinerArgument(targets, 0, w.sourceA, CombinerOperand(w.operandA, alpha));
        SetCombinerArgument(targets, 1, w.sourceB, CombinerOperand(w.operandB, alpha));
    }
    else if (w.operation == 0 || caps.hasTextureEnvCombine3ATI)
    {
        // C goes into argument 2, the weight of GL_INTERPOLATE (A*C + B*(1-C)) and the multiplier
        // of the ATI functions (A*C + B). It is read as alpha in both channel sets.
        SetCombinerArgument(targets, 0, w.sourceA, CombinerOperand(w.operandA, alpha));
        SetCombinerArgument(targets, 1, w.sourceB, CombinerOperand(w.operandB, alpha));
        glTexEnvi(GL_TEXTURE_ENV, targets.combine, kCombinerBlendFuncTableATI[w.operation]);
        SetCombinerArgument(targets, 2, w.sourceC, w.operandC == 0 ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA);
    }
    else
    {
        // The four-argument mode computes Arg0*Arg1 + Arg2*Arg3, so C moves to argument 1 and B to
        // argument 2, and argument 3 must be one: zero read through a one-minus operand. With A
        // 0.5, C 0.5 and B 0.25 the sum is 0.25 + 0.25 = 0.5. This mode replaces the GL_COMBINE
        // set by the caller.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE4_NV);
        SetCombinerArgument(targets, 0, w.sourceA, CombinerOperand(w.operandA, alpha));
        SetCombinerArgument(targets, 2, w.sourceB, CombinerOperand(w.operandB, alpha));
        glTexEnvi(GL_TEXTURE_ENV, targets.combine, kCombinerBlendFuncTableNV[w.operation]);
        SetCombinerArgument(targets, 1, w.sourceC, w.operandC == 0 ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, targets.source[3], GL_ZERO);
        glTexEnvi(GL_TEXTURE_ENV, targets.operand[3], alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR);
    }
    glTexEnvf(GL_TEXTURE_ENV, targets.scale, w.scale);
}
}

bool TextureCombinersGL::IsCombineModeSupported(uint32_t combiner, const GraphicsCaps& caps)
{
    if ((combiner & kThreeOperandBit) == 0)
        return true;
    const unsigned int operation = (combiner >> 13) & 3;
    if (operation == 0 || caps.hasTextureEnvCombine3ATI)
        return true;
    // The four-argument combiner has no multiply-subtract.
    return caps.hasTextureEnvCombine4NV && operation != 3;
}

// Every check comes before the allocation, so a refusal leaves nothing to free. A count of 0 is
// accepted even with null texEnvs. The array is kept by pointer, not copied, so it must outlive
// the object.
TextureCombinersGL* TextureCombinersGL::Create(int count, const Tintcraft::TextureBinding* texEnvs, const Tintcraft::PropertySheet* props, const GraphicsCaps& caps)
{
    if (count < 0 || count > caps.maxTexUnits || (count > 0 && texEnvs == nullptr))
        return nullptr;
    for (int stage = 0; stage < count; ++stage)
        if (!IsCombineModeSupported(texEnvs[stage].m_CombColor, caps))
            return nullptr;
    if (props != nullptr)
    {
        const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
        for (int stage = 0; stage < count; ++stage)
        {
            TextureDimension dimension;
            TexGenMode texGen;
            library.getTexEnvInfo(props, texEnvs[stage].m_TextureName, dimension, texGen);
            if (!library.isTexEnvSupported(texEnvs[stage].m_TextureName, dimension, texGen))
                return nullptr;
        }
    }
    TextureCombinersGL* combiners = KORVA_NEW(TextureCombinersGL, kMemGfxDevice)();
    combiners->count = count;
    combiners->texEnvs = texEnvs;
    return combiners;
}

// The current words must describe the unit that is active now: with the record of another unit, a
// word this unit still needs could be skipped as equal.
void ApplyCombinerGL(unsigned int& currentColor, unsigned int& currentAlpha, unsigned int color, unsigned int alpha, const GraphicsCaps& caps)
{
    if (color != currentColor)
    {
        // An earlier three-operand word may have left the unit in GL_COMBINE4_NV, so the mode is
        // set again before a colour word.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        ApplyCombinerWord(kColorTargets, color, caps);
        currentColor = color;
    }
    if (alpha != currentAlpha)
    {
        ApplyCombinerWord(kAlphaTargets, alpha, caps);
        currentAlpha = alpha;
    }
}
