// Writes the first level of the every-asset-kind game: the sample's settings, scripts and mover,
// the global managers of the newer subsystems, terrain data with its collider, a navigation mesh
// that takes its heights from that terrain and an agent on it, a particle system, a 2D body and
// a text mesh in the built-in font. Changes are written into the stored bytes, by field path.
#include "Tools/DataFolderBuilder/EveryAssetKindGame.h"

#include <cstdio>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Tools/DataFolderBuilder/BuiltinResourceRows.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"
#include "Tools/DataFolderBuilder/ScriptedGameData.h"
#include "Tools/DataFolderBuilder/StoredNavMesh.h"
#include "Tools/DataFolderBuilder/StoredRecordRewriter.h"
#include "Tools/DataFolderBuilder/StandInReferences.h"
#include "Tools/DataFolderBuilder/StoredScriptObjects.h"
#include "Tools/DataFolderBuilder/StoredTerrainData.h"

namespace
{
// The sample game's files: its scripts' two asset files and the built-in resources.
const int kFirstAssetsFileID = 1;
const int kSecondAssetsFileID = 2;
const int kBuiltinResourcesFileID = 3;
const int kEveryKindScriptManagerPathID = 6;
const int kMoverPathID = 10;
const char kBuiltinFontRow[] = "Arial.ttf";



// A root game object with a Transform and the components, written at firstPathID and after it;
// a script component, when given, comes last. Stored switches only: nothing wakes.
void AddRoot(DataFileBuilder& builder, StandIns& standIns, int firstPathID, const char* name, const std::vector<Korva::Component*>& components,
    int scriptFileID = 0, int scriptPathID = 0)
{
    Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(ProduceForWriting(kGameObjectClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform = static_cast<Transform*>(ProduceForWriting(kTransformClassID));
    gameObject->AddComponentInternal(transform);
    for (Korva::Component* component : components)
        gameObject->AddComponentInternal(component);
    MonoBehaviour* behaviour = nullptr;
    if (scriptPathID != 0)
    {
        behaviour = static_cast<MonoBehaviour*>(ProduceForWriting(kMonoBehaviourClassID));
        gameObject->AddComponentInternal(behaviour);
    }
    gameObject->MarkActiveRecursively(true);
    int pathID = firstPathID;
    builder.MapInstanceID(gameObject->GetInstanceID(), 0, pathID++);
    builder.MapInstanceID(transform->GetInstanceID(), 0, pathID++);
    for (Korva::Component* component : components)
        builder.MapInstanceID(component->GetInstanceID(), 0, pathID++);
    if (behaviour != nullptr)
        builder.MapInstanceID(behaviour->GetInstanceID(), 0, pathID);
    pathID = firstPathID;
    builder.AddObject(pathID++, *gameObject);
    builder.AddObject(pathID++, *transform);
    for (Korva::Component* component : components)
        builder.AddObject(pathID++, *component);
    if (behaviour != nullptr)
    {
        StoredScriptComponent stored;
        stored.m_GameObject = gameObject;
        stored.m_Script = standIns.For(scriptFileID, scriptPathID);
        builder.AddValue(pathID, kMonoBehaviourClassID, "MonoBehaviour", stored);
    }
    DestroyObjectHighLevel(gameObject, true);
}

template<class T>
T* Make(int classID)
{
    return static_cast<T*>(ProduceForWriting(classID));
}

void AddManager(DataFileBuilder& builder, int64_t pathID, int classID)
{
    Object* manager = ProduceForWriting(classID);
    manager->Reset();
    builder.AddObject(pathID, *manager);
    DestroySingleObject(manager);
}

bool ApplyChange(DataFileBuilder& builder, const StoredFieldChange& change)
{
    const TypeTree* tree = nullptr;
    std::vector<uint8_t>* bytes = builder.GetStoredBytes(change.pathID, tree);
    std::string error = "there is none";
    if (bytes == nullptr || !SetStoredNumberField(*tree, *bytes, change.field, change.value, error))
    {
        fprintf(stderr, "WriteEveryAssetKindMainData: the object at path ID %lld cannot be changed: %s\n", (long long)change.pathID, error.c_str());
        return false;
    }
    return true;
}
}

bool WriteEveryAssetKindMainData(const std::string& path, const std::vector<StoredFieldChange>& changes)
{
    DataFileBuilder builder;
    builder.AddExternal("sharedassets0.assets");
    builder.AddExternal("sharedassets1.assets");
    builder.AddExternal("library/korva default resources");
    StandIns standIns(builder, -3100000);

    GameSettings settings;
    settings.levels = { "Assets/Samples/EveryKind.scene", "Assets/Samples/Harbour.scene" };
    AddGameSettings(builder, settings);
    {
        // The sample's scripts: the mover, turner and frame logger, then the finisher and logger.
        StoredMonoManager scripts;
        for (int pathID = 2; pathID <= 4; ++pathID)
            scripts.m_Scripts.insert(PPtr<MonoScript>(standIns.For(kFirstAssetsFileID, pathID)));
        for (int pathID = 2; pathID <= 3; ++pathID)
            scripts.m_Scripts.insert(PPtr<MonoScript>(standIns.For(kSecondAssetsFileID, pathID)));
        scripts.m_AssemblyNames = { "KorvaEngine.dll", "", "SampleGame.dll" };
        builder.AddValue(kEveryKindScriptManagerPathID, kMonoManagerClassID, "MonoManager", scripts);
    }
    AddRoot(builder, standIns, kMoverPathID, "Mover", {}, kFirstAssetsFileID, 2);

    AddManager(builder, kEveryKindPhysics2DSettings, kPhysics2DSettingsClassID);
    AddManager(builder, kEveryKindTimeManager, kTimeManagerClassID);
    AddManager(builder, kEveryKindAudioManager, kAudioManagerClassID);
    AddManager(builder, kEveryKindPhysicsManager, kPhysicsManagerClassID);

    {
        StoredTerrainData terrain;
        terrain.m_Name = "Ground";
        StoredHeightmap& heightmap = terrain.m_Heightmap;
        heightmap.m_Width = heightmap.m_Height = 33;
        heightmap.m_Levels = 1;
        heightmap.m_Heights.assign(33 * 33, 100);
        heightmap.m_PrecomputedError.assign(5, 0.0f);
        heightmap.m_MinMaxPatchHeights.assign(10, 0.0f);
        heightmap.m_Scale = Vector3f(1.0f, 20.0f, 1.0f);
        builder.AddValue(kEveryKindTerrainData, kTerrainDataClassID, "TerrainData", terrain);
    }
    // The heights of the navigation mesh come from the terrain data of this file.
    if (!AddStoredNavMesh(builder, kEveryKindNavMesh, "Ground mesh", MakeNavMeshQuadGridSet(), { { Vector3f(0.0f, 0.0f, 0.0f), 0, (int32_t)kEveryKindTerrainData } }))
        return false;
    {
        NavMeshSettings* settingsManager = Make<NavMeshSettings>(kNavMeshSettingsClassID);
        settingsManager->SetNavMesh(PPtr<NavMesh>(standIns.For(0, kEveryKindNavMesh)));
        builder.AddObject(kEveryKindNavMeshSettings, *settingsManager);
        DestroySingleObject(settingsManager);
    }

    AddRoot(builder, standIns, kEveryKindBody2D, "Body 2D", { Make<Korva::Component>(kRigidbody2DClassID), Make<Korva::Component>(kBoxCollider2DClassID) });
    AddRoot(builder, standIns, kEveryKindParticles, "Particles",
        { Make<Korva::Component>(kParticleSystemClassID), Make<Korva::Component>(kParticleSystemRendererClassID) });
    {
        TerrainCollider* collider = Make<TerrainCollider>(kTerrainColliderClassID);
        collider->SetTerrainData(PPtr<TerrainData>(standIns.For(0, kEveryKindTerrainData)));
        AddRoot(builder, standIns, kEveryKindTerrain, "Terrain", { collider });
    }
    AddRoot(builder, standIns, kEveryKindAgent, "Agent", { Make<Korva::Component>(kNavMeshAgentClassID) });
    {
        TextMesh* text = Make<TextMesh>(kTextMeshClassID);
        text->SetText(KorvaStr("every asset kind"));
        if (const BuiltinResourceManager::Resource* font = FindBuiltinResourceRow(kBuiltinFontRow, kFontClassID))
            text->SetFont(PPtr<Font>(standIns.For(kBuiltinResourcesFileID, font->pathID)));
        AddRoot(builder, standIns, kEveryKindText, "Text", { text, Make<Korva::Component>(kMeshRendererClassID) });
    }
    {
        Object* loose = ProduceForWriting(kCircleCollider2DClassID);
        builder.AddObject(kEveryKindLooseCollider, *loose);
        DestroySingleObject(loose);
    }

    for (const StoredFieldChange& change : changes)
    {
        if (!ApplyChange(builder, change))
            return false;
    }
    return builder.WriteToFile(path);
}
