// The steps of packing procedural materials (ProceduralLinker.cpp) that the kit's linker calls
// back into or that run per material: the outputs' channel layouts and the collision callback.
// ProceduralMaterial::PackSubstances is the entry point.
#pragma once

#include <vector>

#include "External/ProceduralTextureKit/ProceduralTextureKit.h"

class ProceduralTexture;
struct SubstanceInput;

// Each texture gets an output in the channel layout and format it is uploaded in; false at the
// first output the kit refuses.
bool ProceduralShuffleOutputs(SubstanceLinkerHandle* linker, const std::vector<ProceduralTexture*>& textures, std::vector<SubstanceInput>& inputs);
// The kit's collision callback: resolved against the material whose package is being pushed.
void ProceduralHandleUIDConflict(SubstanceLinkerHandle* linker, SubstanceLinkerUIDCollisionType type, unsigned int previousUid, unsigned int newUid);
