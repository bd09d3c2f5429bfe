// UVModule: the texture-sheet animation, one sheet position per particle at render time, over
// the whole sheet or along one row.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

class ParticleSystemParticles;

class UVModule : public ParticleSystemModule
{
public:
    UVModule();

    void CheckConsistency();
    void GetNumTiles(int& outTilesX, int& outTilesY) const;
    // At render time, over the particles [from, to) being drawn: writes the texture-sheet positions of those entries.
    void Update(const ParticleSystemParticles& particles, float* sheetIndex, size_t from, size_t to) const;

    MinMaxCurve frameOverTime;
    int32_t tilesX;
    int32_t tilesY;
    // 0 over the whole sheet, 1 over one row.
    int32_t animationType;
    int32_t rowIndex;
    float cycles;
    bool randomRow;

    DECLARE_SERIALIZE(UVModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(frameOverTime);
        TRANSFER(tilesX);
        TRANSFER(tilesY);
        TRANSFER(animationType);
        TRANSFER(rowIndex);
        TRANSFER(cycles);
        TRANSFER(randomRow);
        transfer.Align();
    }
};
