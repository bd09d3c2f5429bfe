// The Tintcraft parser's process-wide state and entry points. The scanner (TintcraftScanner.l)
// and the grammar (TintcraftGrammar.y) are generated at build time; they read and fill the
// globals below, which the pre-parse step sets for the duration of one parse. One shader is
// parsed at a time: the parse is not re-entrant.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderErrors;
class StackAllocator;

namespace Tintcraft
{
class ParserShader;
class ParserProgram;
struct ParserShaderState;

// The parser's stacks start with this many entries, double when full and stop at the limit.
enum
{
    kParserInitialStackDepth = 200,
    kParserMaximumStackDepth = 10000
};

extern ParserShader* g_ParserCurrentShader;
extern ShaderErrors* g_ParserCurrentErrors;
extern GfxDeviceRenderer g_ParserCurrentRendererType;
// Holds the texts of identifier, string and property-reference tokens while they travel from
// the scanner to the grammar action that consumes them.
extern StackAllocator* g_ParserAllocator;
// One state per open nesting level; the bottom is the default state, owned by the pre-parse
// step, every other entry by the stack.
extern std::vector<ParserShaderState*> g_StateStack;
// The programs of the pass being parsed, by program kind.
extern ParserProgram* g_CurrentPrograms[6];
// The name read from the Shader line of the last parse; it outlives the parse.
extern std::string g_LastParsedShaderName;

// The current line of the scanner.
int GetParserLine();

// A copy of text in g_ParserAllocator, and giving it back.
char* ParserCopyText(const char* text, size_t length);
void ParserFreeText(char* text);

// Empties the last parsed name and the state stack (library clean-up).
void ResetParserState();
}

// The scanner over one text held in memory: a private copy followed by two zero bytes.
void SetupLexer(const char* text, size_t length);
int yylex();
void TearDownLexer();
// "Parse error: %s" at the current line, as an error of the current parse.
void yyerror(const char* message);
// 0 when the text is a whole shader, 1 after a syntax error, 2 when the stack cannot grow.
int yyparse();
