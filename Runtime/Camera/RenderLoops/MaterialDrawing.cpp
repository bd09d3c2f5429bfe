// The shader and values of a material for drawing; none while materials hold neither.
#include "Runtime/Camera/RenderLoops/MaterialDrawing.h"

Shader* GetMaterialShader(const Material*)
{
    return nullptr;
}

const Tintcraft::PropertySheet* GetMaterialProperties(const Material*)
{
    return nullptr;
}
