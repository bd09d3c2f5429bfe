// Test support: procedural packages, textures and materials made from code, matching the
// checker graph of ProceduralPackageTest::MakeCheckerGraph (output 10, "$outputsize" UID 1).
#pragma once

#include <vector>

#include "External/ProceduralTextureKit/ProceduralPackageTestUtility.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"

namespace ProceduralTestObjects
{
template<class T>
T* ProduceReset(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    object->Reset();
    return object;
}

inline SubstanceArchive* MakeArchive(const std::vector<uint8_t>& package)
{
    SubstanceArchive* archive = ProduceReset<SubstanceArchive>(kSubstanceArchiveClassID);
    archive->GetPackageData().assign(package.begin(), package.end());
    return archive;
}

// Output `uid` of the package, generated raw (RGBA32).
inline ProceduralTexture* MakeRawTexture(uint32_t uid)
{
    ProceduralTexture* texture = ProduceReset<ProceduralTexture>(kProceduralTextureClassID);
    texture->SetSubstanceTextureUID(((uint64_t)uid << 32) | uid);
    texture->SetSubstanceOutputFormat(1);
    return texture;
}

inline SubstanceInput MakeInput(const char* name, int internalType, uint32_t uid, std::vector<float> value)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.internalIdentifier = uid;
    for (size_t i = 0; i < value.size() && i < 4; ++i)
        input.value.scalar[i] = value[i];
    return input;
}

// A material of the checker graph with the texture of its checker output and an output size;
// not awake yet.
inline ProceduralMaterial* MakeCheckerMaterial(SubstanceArchive* archive, ProceduralTexture* texture, int log2Size)
{
    ProceduralMaterial* material = ProduceReset<ProceduralMaterial>(kProceduralMaterialClassID);
    material->SetName("checker");
    material->SetPrototypeName("checker");
    material->GetSubstancePackageReference() = PPtr<SubstanceArchive>(archive);
    material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(texture));
    material->GetSubstanceInputs().push_back(MakeInput("$outputsize", 8, 1, { (float)log2Size, (float)log2Size }));
    material->GetSubstanceInputs().back().alteredTexturesUID = { 10 };
    return material;
}

// A material of MakeFourOutputPackage with a raw texture per output (10 to 13); "tint" alters
// output 10 only, the other inputs every output of the noise; not awake yet.
inline ProceduralMaterial* MakeFourOutputMaterial(SubstanceArchive* archive, int log2Size, std::vector<ProceduralTexture*>& textures)
{
    ProceduralMaterial* material = ProduceReset<ProceduralMaterial>(kProceduralMaterialClassID);
    material->SetName("four");
    material->SetPrototypeName("four");
    material->GetSubstancePackageReference() = PPtr<SubstanceArchive>(archive);
    for (uint32_t uid = 10; uid <= 13; ++uid)
    {
        textures.push_back(MakeRawTexture(uid));
        material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(textures.back()));
    }
    std::vector<SubstanceInput>& inputs = material->GetSubstanceInputs();
    inputs.push_back(MakeInput("$outputsize", 8, 1, { (float)log2Size, (float)log2Size }));
    inputs.back().alteredTexturesUID = { 10, 11, 12, 13 };
    inputs.push_back(MakeInput("$randomseed", 4, 2, { 0 }));
    inputs.back().alteredTexturesUID = { 11, 12, 13 };
    inputs.push_back(MakeInput("$time", 0, 3, { 0 }));
    inputs.back().alteredTexturesUID = { 11, 12, 13 };
    inputs.push_back(MakeInput("tint", 3, 4, { 1, 1, 1, 1 }));
    inputs.back().alteredTexturesUID = { 10 };
    return material;
}
}
