// The pre-parse step from shader text to parse tree: it sets the parser's process-wide state
// around one run of the scanner and grammar, starting every pass from the language's default
// render state, and drops the program variants written for other renderers.
#pragma once

#include <cstddef>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderErrors;

namespace Tintcraft
{
class ParserShader;
struct ParserShaderState;

// The parse tree of the text (the caller deletes it with KORVA_DELETE under kMemShader), or
// null when the grammar gave up; errors and warnings go to errors either way.
ParserShader* PreParseShader(const char* text, size_t length, GfxDeviceRenderer renderer, ShaderErrors& errors);
// The language defaults on a default-constructed state.
void CreateDefaultShaderState(ParserShaderState& state);
// Whether a SubProgram with this platform text is for another renderer; a null text never is.
bool ComputeIgnoreCurrentSubProgram(GfxDeviceRenderer renderer, const char* platform);
}
