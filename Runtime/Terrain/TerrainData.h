// TerrainData (class ID 156): a terrain asset: its heightmap, splat, detail and tree databases. It tells the game objects that use it what changed
// through "OnTerrainChanged" with the flags below.
#pragma once

#include <set>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

class TerrainData : public NamedObject
{
    REGISTER_DERIVED_CLASS(TerrainData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The flags of "OnTerrainChanged".
    enum ChangedFlags
    {
        kHeightmapChanged = 1,
        kTreeInstancesChanged = 2,
        kHeightmapChangedDelayed = 4,
        kPrototypesChanged = 8,
        kDetailLayerChanged = 16,
        kTerrainDataDestroyed = 256
    };

    // Materials and textures terrain code makes for itself: hidden, never saved.
    static const int kGeneratedObjectHideFlags = 13;

    TerrainData(MemLabelId label, ObjectCreationMode mode);
    ~TerrainData() override;

    // What a script's constructor makes: a registered asset of a 33 x 33 heightmap, bound to the
    // script object when one is given, then woken as created from code.
    static TerrainData* CreateFromCode(ScriptingObjectPtr wrapper = nullptr);

    static void InitializeClass();
    static void CleanupClass();

    // The game objects that use the asset, by instance ID (0 for null); they hear of changes.
    void AddUser(Korva::GameObject* user);
    void RemoveUser(Korva::GameObject* user);
    bool HasUser(Korva::GameObject* user) const;
    // Sends "OnTerrainChanged" with the one flag to every user that resolves, in instance-ID
    // order; entry 0 and users that are gone are skipped and kept.
    void UpdateUsers(ChangedFlags flag);
    void SetLightmapIndexOnUsers(int lightmapIndex);

    // Appends the ten shaders the terrain draws with (none for one not registered), then logs
    // an error for every entry of the list that is none or cannot be loaded.
    static void ExtractPreloadShaders(std::vector<PPtr<Object> >& shaders);

    // On the loading thread, before anyone sees the asset: the base map is computed (not sent)
    // and the detail atlas packed (not registered). Nobody is told anything here.
    void AwakeFromLoadThreaded() override;
    // Stored arrays that disagree with their shapes are first replaced by empty, consistent ones;
    // then the databases wake in order and the users hear 8 twice.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }
    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_TreeDatabase.GetTreePrototypes(); }
    void SetTreePrototypes(const std::vector<TreePrototype>& prototypes) { m_TreeDatabase.GetTreePrototypes() = prototypes; }
    const std::vector<TreeInstance>& GetTreeInstances() const { return m_TreeDatabase.GetInstances(); }
    void SetTreeInstances(const std::vector<TreeInstance>& instances) { m_TreeDatabase.GetInstances() = instances; }

private:
    // Constructed in this order and destroyed backwards; the tree database comes before the
    // detail database, which stores its arrays.
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::set<int> m_Users;
};

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER_WITH_FLAGS(m_SplatDatabase, kMetaHiddenField);
    TRANSFER_WITH_FLAGS(m_DetailDatabase, kMetaHiddenField);
    TRANSFER_WITH_FLAGS(m_Heightmap, kMetaHiddenField);
    // Checked as it is read: other objects (a navigation agent's height query) read the
    // heights before this terrain data wakes.
    if (transfer.IsReading())
        m_Heightmap.ResetIfSamplesMismatch();
}
