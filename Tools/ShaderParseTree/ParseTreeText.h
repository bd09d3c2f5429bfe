// The parse tree of a shader as indented text: the shader-level entries, the properties, and
// each subshader with its passes. A pass's render state is written as its differences from
// the language's default state, so a dump shows what the text set.
#pragma once

#include <string>

namespace Tintcraft
{
class ParserShader;
}

std::string ParseTreeToText(const Tintcraft::ParserShader& shader);
