// What drawing takes from a material: the shader it draws with and the property sheet of its
// values. Materials do not carry a shader yet, so every material answers null here: the render
// loops and the sky skip what such a material would draw, as they skip a missing shader.
#pragma once

class Material;
class Shader;

namespace Tintcraft
{
class PropertySheet;
}

Shader* GetMaterialShader(const Material* material);
const Tintcraft::PropertySheet* GetMaterialProperties(const Material* material);
