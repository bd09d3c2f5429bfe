// The shader parse over a 200 KB synthetic shader of several hundred SubPrograms (program text,
// bindings, parameters, keywords) against memcpy of the same bytes, the bandwidth bound; both
// report bytes per second, so read the pair as a ratio.
#include "Runtime/Shaders/ShaderParseEntry.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ParseTree.h"

namespace
{
// Builds one large shader text and times two things over it: a full parse including the freeing of
// its tree, and a plain copy. Both benchmarks make the text before their timed loop and count its
// size once per iteration, which keeps their rates comparable. The text has to parse without
// giving up, or the parse benchmark stops with an error.
const size_t kSyntheticShaderBytes = 200 * 1024;

std::string MakeSyntheticShader()
{
    std::string text = "Shader \"Bench/Synthetic\" {\nProperties {\n"
                       "  _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
                       "  _MainTex (\"Base\", 2D) = \"white\" {}\n}\n";
    int pass = 0;
    // The size is tested before a whole SubShader is appended, so the text ends somewhat above the
    // target and is never cut inside a block.
    while (text.size() < kSyntheticShaderBytes)
    {
        text += "SubShader { Tags { \"Queue\" = \"Geometry\" } LOD 200\n Pass { Name \"P" + std::to_string(pass++) + "\"\n"
                "  ZWrite On Blend SrcAlpha OneMinusSrcAlpha Cull Back\n"
                "  Program \"vp\" {\n";
        for (int variant = 0; variant < 8; ++variant)
        {
            // The platform matches the renderer passed to PreParseShader below; a SubProgram for
            // another platform would be dropped and its contents would not reach the tree.
            text += "   SubProgram \"opengl \" {\n"
                    "    Keywords { \"DIRECTIONAL\" \"SHADOWS_OFF\" \"LIGHTMAP_OFF\" }\n"
                    "    Bind \"vertex\" Vertex\n    Bind \"normal\" Normal\n"
                    "    Vector 5 [_Color]\n    Matrix 0 [_Object2World]\n    Float 9 [_Scale]\n"
                    "    SetTexture 0 [_MainTex] 2D\n"
                    "    \"!!ARBvp1.0\nPARAM c[10] = { program.local[0..9] };\nTEMP R0;\nDP4 result.position.x, vertex.position, c[1];\nMOV result.color, c[5];\nEND\n\"\n"
                    "   }\n";
        }
        text += "  }\n }\n}\n";
    }
    text += "Fallback \"VertexLit\"\n}\n";
    return text;
}

void BM_ParseSyntheticShader(benchmark::State& state)
{
    const std::string text = MakeSyntheticShader();
    for (auto _ : state)
    {
        // Made anew in each iteration, so messages cannot pile up across parses.
        ShaderErrors errors;
        Tintcraft::ParserShader* shader = Tintcraft::PreParseShader(text.data(), text.size(), kGfxRendererOpenGL, errors);
        if (shader == nullptr)
        {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the synthetic shader did not parse");
            break;
        }
        benchmark::DoNotOptimize(shader->m_SubShaders.size());
        KORVA_DELETE(shader, kMemShader);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_ParseSyntheticShader)->Unit(benchmark::kMicrosecond);

void BM_MemcpySyntheticShader(benchmark::State& state)
{
    const std::string text = MakeSyntheticShader();
    // Allocated and zero-filled before timing, so the loop measures the copy alone.
    std::vector<char> copy(text.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        // Together with DoNotOptimize this makes the copied bytes count as observed, so the
        // compiler cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_MemcpySyntheticShader)->Unit(benchmark::kMicrosecond);
}
