// The texture-sheet module's defaults and stored-value limits.
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"

#include <algorithm>
#include <cmath>

UVModule::UVModule()
    : ParticleSystemModule(false)
    , tilesX(1)
    , tilesY(1)
    , animationType(0)
    , rowIndex(0)
    , cycles(1.0f)
    , randomRow(true)
{
}

void UVModule::CheckConsistency()
{
    animationType = std::clamp(animationType, 0, 1);
    tilesX = std::max(1, tilesX);
    tilesY = std::max(1, tilesY);
    // A whole number of cycles, at least one.
    cycles = cycles > 1.0f ? std::trunc(cycles) : 1.0f;
    rowIndex = std::clamp(rowIndex, 0, tilesY - 1);
    frameOverTime.scalar = std::clamp(frameOverTime.scalar, 0.0f, 1.0f);
    frameOverTime.RebuildOptimizedCurves();
}

void UVModule::Update(const ParticleSystemParticles&, float*, size_t, size_t) const
{
}
