// Writes the first level of the every-asset-kind game: the sample's settings, scripts and mover,
// the global managers of the newer subsystems, terrain data with its collider, a navigation mesh
// that takes its heights from that terrain and an agent on it, a particle system, a 2D body, a
// text mesh in a dynamic font of the system's, a looping 3D sound and its listener, a mesh
// collider, a movie texture and a humanoid character whose Animator plays a controller. Changes
// are written into the stored bytes, by field path.
#include "Tools/DataFolderBuilder/EveryAssetKindGame.h"

#include <cstdio>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorControllerTestAccess.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/memory/allocator.h"
#include "Runtime/kinetra/statemachine/statemachine.h"
#include "Tests/Framework/TestMovieEncoder.h"
#include "Tools/DataFolderBuilder/AnimationClipFixtures.h"
#include "Tools/DataFolderBuilder/AnimatorControllerFixtures.h"
#include "Tools/DataFolderBuilder/AvatarFixtures.h"
#include "Tools/DataFolderBuilder/BuiltinFontResources.h"
#include "Tools/DataFolderBuilder/BuiltinResourceRows.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"
#include "Tools/DataFolderBuilder/ScriptedGameData.h"
#include "Tools/DataFolderBuilder/StoredAudioClip.h"
#include "Tools/DataFolderBuilder/StoredMaterial.h"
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
const char kFontShaderRow[] = "Font.shader";
// The game's font: a family of the system's fonts, its data not stored.
const char kFontFamily[] = "DejaVu Serif";
const char kFontFamilyFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const int kFontSize = 16;

// A root game object with a Transform at the position and the components, written at
// firstPathID and after it; a script component, when given, comes last. Stored switches only:
// nothing wakes.
void AddRoot(DataFileBuilder& builder, StandIns& standIns, int firstPathID, const char* name, const std::vector<Korva::Component*>& components,
    int scriptFileID = 0, int scriptPathID = 0, const Vector3f& position = Vector3f::zero)
{
    Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(ProduceForWriting(kGameObjectClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform = static_cast<Transform*>(ProduceForWriting(kTransformClassID));
    transform->SetLocalPosition(position);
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
    const int pathID = AddGameObjectForWriting(builder, firstPathID, *gameObject, *transform, components, behaviour);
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

// The text mesh's font: dynamic, its face looked up among the system's fonts by its family, its
// glyphs drawn into an atlas texture that the font's material shows.
bool AddFont(DataFileBuilder& builder, StandIns& standIns)
{
    const int shaderPathID = BuiltinResourceRowPathID(kFontShaderRow, kShaderClassID);
    std::string faceBytes;
    float ascent = 0.0f;
    float lineSpacing = 0.0f;
    if (shaderPathID == 0 || !ReadStringFromFile(&faceBytes, kFontFamilyFile) || !MeasureFontFace(faceBytes, kFontSize, ascent, lineSpacing))
    {
        fprintf(stderr, "WriteEveryAssetKindMainData: no font shader row, or %s is no font\n", kFontFamilyFile);
        return false;
    }
    // Stored empty: the font fills it at run time.
    Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
    texture->SetName("Serif Atlas");
    builder.AddObject(kEveryKindFontTexture, *texture);
    StoredMaterial material;
    material.m_Name = "Serif Material";
    material.m_Shader = PPtr<Shader>(standIns.For(kBuiltinResourcesFileID, shaderPathID));
    material.m_SavedProperties.m_TexEnvs[Tintcraft::FastPropertyName("_MainTex")].m_Texture = texture;
    builder.AddValue(kEveryKindFontMaterial, kMaterialClassID, "Material", material);

    Font* font = Make<Font>(kFontClassID);
    font->SetName("Serif");
    font->SetConvertCase(Font::kDynamicFont);
    FontNames names;
    names.push_back(KorvaStr(kFontFamily));
    font->SetFontNames(names);
    font->SetFontSize(kFontSize);
    font->SetAscent(ascent);
    font->SetLineSpacing(lineSpacing);
    font->SetTexture(PPtr<Texture>(texture->GetInstanceID()));
    font->SetMaterial(PPtr<Korva::Material>(standIns.For(0, kEveryKindFontMaterial)));
    builder.AddObject(kEveryKindFont, *font);
    DestroySingleObject(font);
    DestroySingleObject(texture);
    return true;
}

// A short hum played in a loop from two units beside a listener at the origin.
void AddSound(DataFileBuilder& builder, StandIns& standIns)
{
    StoredAudioClip hum;
    hum.m_Name = "Hum";
    hum.m_3D = true;
    hum.m_AudioData = MakeFadingToneWave(220.0f, 0.1f, 11025);
    builder.AddValue(kEveryKindAudioClip, kAudioClipClassID, "AudioClip", hum);
    // An unstored clip lends the source's reference its instance ID.
    AudioClip* clipReference = Make<AudioClip>(kAudioClipClassID);
    builder.MapInstanceID(clipReference->GetInstanceID(), 0, kEveryKindAudioClip);
    AudioSource* source = Make<AudioSource>(kAudioSourceClassID);
    source->Reset();
    source->SetAudioClip(clipReference);
    source->SetLoop(true);
    source->SetPlayOnAwake(true);
    AddRoot(builder, standIns, kEveryKindSpeaker, "Speaker", { source }, 0, 0, Vector3f(2.0f, 0.0f, 0.0f));
    DestroySingleObject(clipReference);
    AddRoot(builder, standIns, kEveryKindListener, "Listener", { Make<Korva::Component>(kAudioListenerClassID) });
}

// A mesh as its own writer stores it, and a collider of it.
bool AddRock(DataFileBuilder& builder, StandIns& standIns)
{
    Mesh* mesh = Make<Mesh>(kMeshClassID);
    mesh->SetName("Rock");
    BuildProceduralMesh(*mesh, kProceduralSphere, 6);
    mesh->SetIsReadable(true);
    std::vector<uint8_t> bytes;
    TypeTree tree;
    const bool written = WriteMeshRecord(*mesh, bytes, tree);
    DestroySingleObject(mesh);
    if (!written)
    {
        fprintf(stderr, "WriteEveryAssetKindMainData: the rock's mesh could not be written\n");
        return false;
    }
    builder.AddRawObject(kEveryKindMesh, kMeshClassID, kMeshClassID, &tree, bytes.data(), bytes.size());
    MeshCollider* collider = Make<MeshCollider>(kMeshColliderClassID);
    collider->SetSharedMesh(PPtr<Mesh>(standIns.For(0, kEveryKindMesh)));
    AddRoot(builder, standIns, kEveryKindRock, "Rock", { collider }, 0, 0, Vector3f(-3.0f, 0.0f, 0.0f));
    return true;
}

// A few frames of a small Theora picture, loaded as the level wakes.
void AddMovie(DataFileBuilder& builder)
{
    TestMovie::Options options;
    options.width = 32;
    options.height = 32;
    options.frames = 4;
    const std::vector<uint8_t> movieData = TestMovie::Make(options);
    MovieTexture* movie = Make<MovieTexture>(kMovieTextureClassID);
    movie->SetName("Clouds");
    movie->SetMovieData(movieData.data(), movieData.size());
    builder.AddObject(kEveryKindMovieTexture, *movie);
    DestroySingleObject(movie);
}

// The synthetic humanoid the avatar is made from, as a hierarchy under a root with an Animator
// that plays the sample controller and its clip on the avatar. The clip is stored before the
// controller and both before the Animator, so that their references are written as rows.
void AddCharacter(DataFileBuilder& builder)
{
    AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
    clip->SetName("Walk");
    FillSampleAnimatorClip(*clip);
    builder.AddObject(kEveryKindAnimationClip, *clip);

    kinetra::memory::ChainedAllocator constantMemory(1 << 16);
    AnimatorController* controller = Make<AnimatorController>(kAnimatorControllerClassID);
    controller->SetName("Locomotion");
    FillSampleAnimatorController(*controller, constantMemory);
    // Its stored size is its blob's, as another writer stores it; its blend trees play clips 0 to 4.
    if (kinetra::animation::ControllerConstant* constant = controller->GetAsset())
    {
        BlobWrite::container_type blob(kMemTempAlloc);
        BlobWrite write(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
        write.Transfer(*constant, "Base");
        AnimatorControllerTestAccess::SetControllerSize(*controller, (uint32_t)blob.size());
    }
    for (int slot = 0; slot < 5; ++slot)
        AnimatorControllerTestAccess::GetClips(*controller).push_back(PPtr<AnimationClip>(clip));
    builder.AddObject(kEveryKindAnimatorController, *controller);

    Avatar* avatar = Make<Avatar>(kAvatarClassID);
    avatar->SetName("Hero");
    FillSampleHumanoidAvatar(*avatar);
    builder.AddObject(kEveryKindAvatar, *avatar);

    Animator* animator = Make<Animator>(kAnimatorClassID);
    animator->Reset();
    animator->SetAvatar(avatar);
    animator->SetRuntimeAnimatorController(controller);

    const humantest::Humanoid humanoid;
    const int32_t nodeCount = humanoid.NodeCount();
    // The root's game object and Transform lead, the bones follow from kEveryKindCharacter + 10.
    const auto nodePathID = [](int32_t node) { return node == 0 ? (int)kEveryKindCharacter : (int)kEveryKindCharacter + 10 + 2 * (node - 1); };
    std::vector<Korva::GameObject*> gameObjects((size_t)nodeCount);
    std::vector<Transform*> transforms((size_t)nodeCount);
    for (int32_t i = 0; i < nodeCount; ++i)
    {
        gameObjects[(size_t)i] = Make<Korva::GameObject>(kGameObjectClassID);
        gameObjects[(size_t)i]->Reset();
        gameObjects[(size_t)i]->SetName(i == 0 ? "Hero" : humanoid.m_Names[(size_t)i].c_str());
        transforms[(size_t)i] = Make<Transform>(kTransformClassID);
        gameObjects[(size_t)i]->AddComponentInternal(transforms[(size_t)i]);
        const int32_t parent = humanoid.m_Skeleton->m_Node[i].m_ParentId;
        if (parent != -1)
        {
            const math::float4 offset = humanoid.m_GlobalRest->m_X[i].t - humanoid.m_GlobalRest->m_X[parent].t;
            transforms[(size_t)i]->SetLocalPosition(Vector3f(offset.x, offset.y, offset.z));
            transforms[(size_t)parent]->AppendChildInternal(*transforms[(size_t)i]);
        }
        builder.MapInstanceID(gameObjects[(size_t)i]->GetInstanceID(), 0, nodePathID(i));
        builder.MapInstanceID(transforms[(size_t)i]->GetInstanceID(), 0, nodePathID(i) + 1);
    }
    gameObjects[0]->AddComponentInternal(animator);
    builder.MapInstanceID(animator->GetInstanceID(), 0, kEveryKindCharacter + 2);
    gameObjects[0]->MarkActiveRecursively(true);
    for (int32_t i = 0; i < nodeCount; ++i)
    {
        builder.AddObject(nodePathID(i), *gameObjects[(size_t)i]);
        builder.AddObject(nodePathID(i) + 1, *transforms[(size_t)i]);
    }
    builder.AddObject(kEveryKindCharacter + 2, *animator);
    DestroyObjectHighLevel(gameObjects[0], true);
    DestroySingleObject(avatar);
    DestroySingleObject(controller);
    DestroySingleObject(clip);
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
    if (!AddFont(builder, standIns))
        return false;
    {
        TextMesh* text = Make<TextMesh>(kTextMeshClassID);
        text->SetText(KorvaStr("every asset kind"));
        text->SetFont(PPtr<Font>(standIns.For(0, kEveryKindFont)));
        AddRoot(builder, standIns, kEveryKindText, "Text", { text, Make<Korva::Component>(kMeshRendererClassID) });
    }
    {
        Object* loose = ProduceForWriting(kCircleCollider2DClassID);
        builder.AddObject(kEveryKindLooseCollider, *loose);
        DestroySingleObject(loose);
    }
    AddSound(builder, standIns);
    if (!AddRock(builder, standIns))
        return false;
    AddMovie(builder);
    AddCharacter(builder);

    for (const StoredFieldChange& change : changes)
    {
        if (!ApplyChange(builder, change))
            return false;
    }
    return builder.WriteToFile(path);
}
