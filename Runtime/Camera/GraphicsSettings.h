// GraphicsSettings: the global game manager (class ID 30, manager-context slot 6) that holds the
// project's list of always-included shaders. Its class set-up also makes the render manager.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
// The stored references name the shader class.
#include "Runtime/Shaders/Shader.h"

class GraphicsSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(GraphicsSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef dynamic_array<PPtr<Shader>, 16> ShaderArray;

    GraphicsSettings(MemLabelId label, ObjectCreationMode mode);

    // The player keeps the stored list as it is.
    void Reset() override;
    void SetDefaultAlwaysIncludedShaders() {}

    // Whether the list names the shader, by instance ID.
    bool IsAlwaysIncludedShader(PPtr<Shader> shader) const;
    const ShaderArray& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }
    void SetAlwaysIncludedShaders(const ShaderArray& shaders) { m_AlwaysIncludedShaders = shaders; }

    static void InitializeClass();
    static void CleanupClass();

private:
    ShaderArray m_AlwaysIncludedShaders;
};

GraphicsSettings* GetGraphicsSettingsPtr();

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
}
