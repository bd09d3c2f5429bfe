// The one particle system manager of the process, made at start-up and gone at exit.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemManager.h"

namespace
{
ParticleSystemManager gParticleSystemManager;
}

ParticleSystemManager::ParticleSystemManager()
    : activeEmitters(MemLabelId(kMemDynamicArrayId))
    , worldCollisionJobGroup(-1)
    , jobGroup(-1)
    , needSync(false)
{
    activeEmitters.reserve(32);
}

ParticleSystemManager& GetParticleSystemManager()
{
    return gParticleSystemManager;
}
