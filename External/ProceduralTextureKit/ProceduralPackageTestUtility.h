// Test support: small packages for the kit layer and the procedural material tests, written with
// the package writer.
#pragma once

#include <string>
#include <vector>

#include "External/ProceduralTextureKit/ProceduralPackage.h"

namespace ProceduralPackageTest
{
inline ProceduralPackageInput MakeInput(uint32_t uid, uint32_t type, const char* identifier, std::vector<float> defaults, std::vector<uint32_t> altered = {})
{
    ProceduralPackageInput input;
    input.uid = uid;
    input.type = type;
    input.identifier = identifier;
    for (size_t i = 0; i < defaults.size() && i < 4; ++i)
        input.defaultValue[i] = defaults[i];
    input.alteredOutputs = std::move(altered);
    return input;
}

inline ProceduralPackageNode MakeNode(uint32_t kind, std::vector<float> parameters, int32_t source0 = -1, int32_t source1 = -1, int32_t source2 = -1, uint32_t inputUID = 0)
{
    ProceduralPackageNode node;
    node.kind = kind;
    node.sources[0] = source0;
    node.sources[1] = source1;
    node.sources[2] = source2;
    node.inputUID = inputUID;
    for (size_t i = 0; i < parameters.size() && i < 8; ++i)
        node.parameters[i] = parameters[i];
    return node;
}

// One graph: "$outputsize" (uid base + 1), "$randomseed" (base + 2), "$time" (base + 3) and a
// float4 "tint" (base + 4); output base + 10 is a checker of `tiles` tiles between the tint and
// black, output base + 11 a seeded value noise of 4 cells moved by "$time".
inline ProceduralPackageGraph MakeCheckerGraph(const char* prototypeName, uint32_t base, int tiles, int log2Size = 8)
{
    ProceduralPackageGraph graph;
    graph.prototypeName = prototypeName;
    graph.inputs.push_back(MakeInput(base + 1, kProceduralInputInteger2, "$outputsize", { (float)log2Size, (float)log2Size }, { base + 10, base + 11 }));
    graph.inputs.push_back(MakeInput(base + 2, kProceduralInputInteger1, "$randomseed", { 0 }, { base + 11 }));
    graph.inputs.push_back(MakeInput(base + 3, kProceduralInputFloat1, "$time", { 0 }, { base + 11 }));
    graph.inputs.push_back(MakeInput(base + 4, kProceduralInputFloat4, "tint", { 1, 1, 1, 1 }, { base + 10 }));
    graph.nodes.push_back(MakeNode(kProceduralNodeConstantColor, { 1, 1, 1, 1 }, -1, -1, -1, base + 4));
    graph.nodes.push_back(MakeNode(kProceduralNodeChecker, { (float)tiles }, 0));
    graph.nodes.push_back(MakeNode(kProceduralNodeValueNoise, { 4, 1 }));
    graph.outputs.push_back({ base + 10, 1 });
    graph.outputs.push_back({ base + 11, 2 });
    return graph;
}

inline std::vector<uint8_t> MakeCheckerPackage(const char* prototypeName, uint32_t base = 0, int tiles = 8, int log2Size = 8)
{
    ProceduralPackage package;
    package.graphs.push_back(MakeCheckerGraph(prototypeName, base, tiles, log2Size));
    return WriteProceduralPackage(package);
}

// The checker graph with two more outputs of its noise: base + 12 and base + 13.
inline std::vector<uint8_t> MakeFourOutputPackage(const char* prototypeName, int log2Size)
{
    ProceduralPackage package;
    package.graphs.push_back(MakeCheckerGraph(prototypeName, 0, 8, log2Size));
    ProceduralPackageGraph& graph = package.graphs.back();
    graph.outputs.push_back({ 12, 2 });
    graph.outputs.push_back({ 13, 2 });
    for (ProceduralPackageInput& input : graph.inputs)
        if (input.uid != 4)
            input.alteredOutputs.insert(input.alteredOutputs.end(), { 12, 13 });
    return WriteProceduralPackage(package);
}
}
