// ParticleSystem: the engine class with class ID 198, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class ParticleSystem : public Korva::Component
{
    REGISTER_DERIVED_CLASS(ParticleSystem, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // The per-frame simulation of every playing system, begun after the network update and
    // ended before the renderers update; no system plays yet.
    static void BeginUpdateAll() {}
    static void EndUpdateAll() {}
    // Waits for the frame's particle update jobs; none run on other threads yet.
    static void SyncJobs() {}
};

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
