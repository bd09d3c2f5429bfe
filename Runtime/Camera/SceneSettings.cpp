// The scene's occlusion data: loading it through the occlusion kit (unusable data is dropped
// with a warning), handing it back byte for byte when stored, and releasing it only after the
// renderer registry has let go of it.
#include "Runtime/Camera/SceneSettings.h"

#include "External/OcclusionKit/OcclusionTome.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void RequestRegistryRebuild()
{
    if (Korva::Scene* scene = Korva::GetScenePtr())
        scene->CleanupPVSAndRequestRebuild();
}
} // namespace

SceneSettings::SceneSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_UmbraTome(nullptr)
    , m_PVSObjectsArray(kMemRenderer)
    , m_PVSPortalsArray(kMemRenderer)
{
}

SceneSettings::~SceneSettings()
{
    Cleanup();
}

// The renderer registry lives as long as the class.
void SceneSettings::InitializeClass()
{
    Korva::Scene::InitializeClass();
}

void SceneSettings::CleanupClass()
{
    Korva::Scene::CleanupClass();
}

void SceneSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RequestRegistryRebuild();
}

void SceneSettings::SetUmbraTome(const RendererTable& renderers, const PortalTable& portals, const uint8_t* data, size_t byteCount)
{
    RequestRegistryRebuild();
    Cleanup();
    if (&renderers != &m_PVSObjectsArray)
        m_PVSObjectsArray.assign(renderers.begin(), renderers.end());
    if (&portals != &m_PVSPortalsArray)
        m_PVSPortalsArray.assign(portals.begin(), portals.end());
    LoadTome(data, byteCount);
}

void SceneSettings::InvalidatePVSOnScene()
{
    RequestRegistryRebuild();
}

void SceneSettings::Cleanup()
{
    if (m_UmbraTome == nullptr)
        return;
    Korva::Scene* scene = Korva::GetScenePtr();
    if (scene != nullptr && scene->m_OcclusionData == m_UmbraTome)
        scene->CleanupPVSAndRequestRebuild();
    Umbra::TomeLoader::freeTome(m_UmbraTome);
    m_UmbraTome = nullptr;
}

void SceneSettings::LoadTome(const uint8_t* data, size_t byteCount)
{
    if (data == nullptr || byteCount == 0)
        return;
    const Umbra::Tome* tome = Umbra::TomeLoader::loadFromBuffer(data, byteCount);
    if (tome == nullptr || tome->getStatus() != 0)
    {
        WarningString("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.");
        Umbra::TomeLoader::freeTome(tome);
        return;
    }
    m_UmbraTome = tome;
}

void SceneSettings::CopyTomeBytes(dynamic_array<uint8_t>& bytes) const
{
    bytes.clear();
    if (m_UmbraTome != nullptr)
        bytes.assign(m_UmbraTome->getData(), m_UmbraTome->getData() + m_UmbraTome->getSize());
}

size_t SceneSettings::GetUmbraTotalDataSize() const
{
    return m_UmbraTome != nullptr ? m_UmbraTome->getStatistic(Umbra::Tome::STAT_TOTAL_DATA_SIZE) : 0;
}

size_t SceneSettings::GetPortalDataSize() const
{
    return m_UmbraTome != nullptr ? m_UmbraTome->getStatistic(Umbra::Tome::STAT_PORTAL_DATA_SIZE) : 0;
}

SceneSettings& GetSceneSettings()
{
    return *GetSceneSettingsPtr();
}

SceneSettings* GetSceneSettingsPtr()
{
    return ClassTestedCast<SceneSettings>(GetManagerPtrFromContext(ManagerContext::kSceneSettings));
}

IMPLEMENT_CLASS(SceneSettings)
IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)

IMPLEMENT_REGISTER_CLASS(SceneSettings, &SceneSettings::InitializeClass, nullptr, &SceneSettings::CleanupClass)
