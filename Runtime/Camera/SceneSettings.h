// SceneSettings (class ID 29): the scene's manager of baked occlusion data (manager-context
// slot 17). It owns the loaded data and the two tables the data's user IDs index: renderers
// for static objects, portals for gates (a gate's user ID minus the renderer table's length).
// The renderer registry borrows the data to build its static nodes and gate states; the class
// registration creates and destroys that registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Filters/Renderer.h"

namespace Umbra
{
class Tome;
}

class SceneSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(SceneSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef dynamic_array<PPtr<Renderer> > RendererTable;
    typedef dynamic_array<PPtr<OcclusionPortal> > PortalTable;

    SceneSettings(MemLabelId label, ObjectCreationMode mode);
    ~SceneSettings() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Replaces both tables and the data (copied from the bytes; none for a count of 0).
    void SetUmbraTome(const RendererTable& renderers, const PortalTable& portals, const uint8_t* data, size_t byteCount);
    // The loaded data; null without (or with unusable) occlusion data.
    const Umbra::Tome* GetUmbraTome() const { return m_UmbraTome; }
    const RendererTable& GetPVSObjectsArray() const { return m_PVSObjectsArray; }
    const PortalTable& GetPVSPortalsArray() const { return m_PVSPortalsArray; }
    void InvalidatePVSOnScene();
    // Releases the data; a registry using it lets go of it first.
    void Cleanup();
    size_t GetUmbraTotalDataSize() const;
    size_t GetPortalDataSize() const;

private:
    void LoadTome(const uint8_t* data, size_t byteCount);
    void CopyTomeBytes(dynamic_array<uint8_t>& bytes) const;

    const Umbra::Tome* m_UmbraTome;
    RendererTable m_PVSObjectsArray;
    PortalTable m_PVSPortalsArray;
};

SceneSettings& GetSceneSettings();
SceneSettings* GetSceneSettingsPtr();

template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);

    dynamic_array<uint8_t> pvsData(kMemTempAlloc);
    if (transfer.IsWriting())
        CopyTomeBytes(pvsData);
    transfer.Transfer(pvsData, "m_PVSData");
    transfer.Align();
    if (transfer.IsReading())
    {
        // The tolerant reader replaces the data only when the stored object carries some.
        bool stored = true;
        if constexpr (requires { transfer.DidReadLastField(); })
            stored = transfer.DidReadLastField();
        if (stored)
        {
            Cleanup();
            LoadTome(pvsData.data(), pvsData.size());
        }
    }

    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}
