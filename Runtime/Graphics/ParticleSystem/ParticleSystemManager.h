// The particle system manager: the list of particle systems that are updated each frame. Each
// listed system knows its index in the list, so leaving it is a constant-time swap with the last.
#pragma once

#include "Runtime/Containers/dynamic_array.h"

class ParticleSystem;

struct ParticleSystemManager
{
    ParticleSystemManager();

    dynamic_array<ParticleSystem*> activeEmitters;
};

// Main thread only.
ParticleSystemManager& GetParticleSystemManager();
