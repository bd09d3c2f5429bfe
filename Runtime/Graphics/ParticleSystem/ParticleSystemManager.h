// The particle system manager: the list of particle systems that are updated each frame and the
// two job groups of the frame's update. Each listed system knows its index in the list, so
// leaving it is a constant-time swap with the last.
#pragma once

#include "Runtime/Containers/dynamic_array.h"

class ParticleSystem;

struct ParticleSystemManager
{
    ParticleSystemManager();

    dynamic_array<ParticleSystem*> activeEmitters;
    // The jobs of systems with a ray budget, waited for before the scripts' late update, and
    // all other jobs, waited for before the renderers update.
    int worldCollisionJobGroup;
    int jobGroup;
    // Jobs were started and the frame's completion has not run.
    bool needSync;
};

// Main thread only.
ParticleSystemManager& GetParticleSystemManager();
