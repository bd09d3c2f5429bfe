// The one entry from shader text to runtime shader, and its pre-parse step from text to parse
// tree: the latter sets the parser's process-wide state around one run of the scanner and
// grammar, starting every pass from the language's default render state, and drops the program
// variants written for other renderers.
#pragma once

#include <cstddef>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderDependencyList.h"

class ShaderErrors;

namespace Tintcraft
{
class IntShader;
class ParserShader;
struct ParserShaderState;

// Scans, parses and builds a linked runtime shader; null when the text has errors or no
// subshader can run (warnings alone do not stop it). The parse tree, when the grammar made one,
// is handed back in outTree for the caller to delete with KORVA_DELETE under kMemShader. Without
// useStoredDependencies, dependencies is emptied and filled with the shaders the build looked up.
IntShader* ParseShader(const char* text, size_t length, ShaderDependencyList& dependencies, bool useStoredDependencies, ParserShader** outTree, ShaderErrors& errors, GfxDeviceRenderer renderer);

// The parse tree of the text (the caller deletes it with KORVA_DELETE under kMemShader), or
// null when the grammar gave up; errors and warnings go to errors either way.
ParserShader* PreParseShader(const char* text, size_t length, GfxDeviceRenderer renderer, ShaderErrors& errors);
// The language defaults on a default-constructed state.
void CreateDefaultShaderState(ParserShaderState& state);
// Whether a SubProgram with this platform text is for another renderer; a null text never is.
bool ComputeIgnoreCurrentSubProgram(GfxDeviceRenderer renderer, const char* platform);
}
