// ParticleSystemModule: the base of the sixteen modules of a particle system, its on switch and
// the start of every module's stored block.
#pragma once

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabledByDefault) : enabled(enabledByDefault) {}
    virtual ~ParticleSystemModule() {}

    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    // Every module block begins with "enabled" padded to four bytes.
    template<class TransferFunction>
    void TransferModuleBase(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled;
};
