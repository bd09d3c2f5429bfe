// Fixed-function texture stages on OpenGL: whether a pass's combiner words can run on this
// driver, the combiner object a pass keeps, and one stage's words turned into texture-environment
// state of the active unit.
#pragma once

#include <cstdint>

namespace Tintcraft
{
class PropertySheet;
struct TextureBinding;
}

struct GraphicsCaps;

class TextureCombinersGL
{
public:
    // False only for a three-operand word the driver's combiner extensions cannot express.
    static bool IsCombineModeSupported(uint32_t combiner, const GraphicsCaps& caps);
    // Null when the stages do not fit the fixed-function units or a colour word is unsupported.
    static TextureCombinersGL* Create(int count, const Tintcraft::TextureBinding* texEnvs, const Tintcraft::PropertySheet* props, const GraphicsCaps& caps);

    int count;
    // The pass's stages; the pass owns them.
    const Tintcraft::TextureBinding* texEnvs;
};

// Sets the texture environment of the active unit for one stage; a word equal to the current
// one sets nothing, and the current words take the new ones.
void ApplyCombinerGL(unsigned int& currentColor, unsigned int& currentAlpha, unsigned int color, unsigned int alpha, const GraphicsCaps& caps);
