// The texture-sheet module's defaults and stored-value limits, and the render-time sheet
// position of each particle, over the whole sheet or along one row.
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemModuleMath.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// The frame curve's factor and the random row come from the particle seed plus these.
const uint32_t kFrameRandomConstant = 0x13740583u;
const uint32_t kRowRandomConstant = 0xAF502044u;
}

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

void UVModule::GetNumTiles(int& outTilesX, int& outTilesY) const
{
    outTilesX = tilesX;
    outTilesY = tilesY;
}

void UVModule::Update(const ParticleSystemParticles& particles, float* sheetIndex, size_t from, size_t to) const
{
    if (animationType != 0 && animationType != 1)
        return;
    // The height of one row as a share of the sheet.
    const float rowShare = (float)tilesX * (1.0f / (float)((int64_t)tilesX * (int64_t)tilesY));
    for (size_t i = from; i < to; ++i)
    {
        const float t = NormalizedAge(particles.startLifetime[i], particles.lifetime[i]);
        const float value = Evaluate(frameOverTime, t, GenerateRandom(particles.randomSeed[i] + kFrameRandomConstant)) * cycles;
        const float frame = value - std::floor(value);
        if (animationType == 0)
        {
            sheetIndex[i] = frame;
            continue;
        }
        // A draw of exactly 1 would land one row below the sheet.
        const float row = randomRow
            ? std::min(std::floor(GenerateRandom(particles.randomSeed[i] + kRowRandomConstant) * (float)tilesY), (float)(tilesY - 1))
            : std::floor((float)tilesY * ((float)rowIndex * rowShare));
        sheetIndex[i] = (row * rowShare) * (1.0f - frame) + (row * rowShare + rowShare) * frame;
    }
}
