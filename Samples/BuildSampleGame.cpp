// KorvaSampleBuilder: writes the sample game's data folder (settings and level 0 in "mainData",
// the second level in "level0", each level's shared assets, the two built-in resources files)
// from scenes made in code, shader texts of the source tree and a picture for the texture. The
// scripts' assembly is compiled into "Managed" by the build.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/KorvaPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Samples/SamplePlayground.h"
#include "Samples/SampleSceneWriting.h"
#include "Tools/DataFolderBuilder/BuiltinFontResources.h"
#include "Tools/DataFolderBuilder/BuiltinSkinResources.h"
#include "Tools/DataFolderBuilder/BuiltinSpriteResources.h"
#include "Tools/DataFolderBuilder/CookieTextures.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"
#include "Tools/DataFolderBuilder/ScriptedGameData.h"
#include "Tools/DataFolderBuilder/StoredScriptObjects.h"

namespace
{
const char* const kScriptAssembly = "SampleGame.dll";
// Where the texts of the built-in shaders live, below the source folder: one file per shader,
// named as its row of the built-in resource table (or, for the extra file, as the shader's file).
const char* const kBuiltinShaderFolder = "Runtime/Misc/BuiltinShaders";
const char* const kBuiltinExtraShaderFolder = "Runtime/Misc/BuiltinExtraShaders";
const char* const kDiffuseShaderFile = "Normal-Diffuse.shader";
const int kDiffuseShaderPathID = 1;
// Stored references reach the extra file under this name, which start-up maps into the data folder.
const char* const kBuiltinExtraResources = "resources/korva_builtin_extra";
const char* const kSampleShaderFolder = "Samples/Shaders";
const int kSampleScreenWidth = 320;
const int kSampleScreenHeight = 240;
const ColorRGBAf kSampleClearColor(0.16f, 0.24f, 0.4f, 1.0f);

// The text of the listed resource; the end-to-end test looks for it in the log.
const char kSampleGreeting[] = "Hello from the resources";

// A root game object at (x, 0, 0) with a Transform and a script component of the script stored
// at (scriptFileID, scriptPathID), written at firstPathID and the two IDs after it.
void AddScriptedRoot(DataFileBuilder& builder, int firstPathID, const char* name, float x, int scriptFileID, int scriptPathID)
{
    const ScriptReference script = { scriptFileID, scriptPathID, {} };
    AddRoot(builder, firstPathID, name, Vector3f(x, 0.0f, 0.0f), Quaternionf::identity, Vector3f::one, {}, &script);
}

// The first level's shared assets beyond its scripts: the texture, read from a picture with the
// engine's own image loading, and the material that draws with it and the project's "Diffuse".
struct SceneAssets
{
    std::string picturePath;
    int texturePathID;
    int materialPathID;
    // The sample's own shaders and the project's "Diffuse" text, for the playground's assets.
    std::string sampleShaderFolder;
    std::string diffuseShaderText;
};

bool AddSceneAssets(DataFileBuilder& builder, PreloadData& preload, const SceneAssets& assets)
{
    std::string picture;
    if (!ReadStringFromFile(&picture, assets.picturePath))
    {
        fprintf(stderr, "KorvaSampleBuilder: could not read the picture %s\n", assets.picturePath.c_str());
        return false;
    }
    Texture2D* texture = static_cast<Texture2D*>(ProduceForWriting(kTexture2DClassID));
    texture->Reset();
    texture->SetName("Wood");
    const bool loaded = LoadMemoryBufferIntoTexture(*texture, reinterpret_cast<const uint8_t*>(picture.data()), picture.size(), kLoadImageUncompressed);
    if (loaded)
    {
        builder.MapInstanceID(texture->GetInstanceID(), 0, assets.texturePathID);
        builder.AddObject(assets.texturePathID, *texture);
        preload.m_Assets.push_back(PPtr<Object>(texture));
    }
    else
    {
        fprintf(stderr, "KorvaSampleBuilder: %s is not a picture the engine reads\n", assets.picturePath.c_str());
    }
    DestroySingleObject(texture);
    if (!loaded)
        return false;

    AddSampleMaterial(builder, preload, assets.materialPathID, "Wood", 1, kDiffuseShaderPathID, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), assets.texturePathID);
    return AddPlaygroundAssets(builder, preload, assets.sampleShaderFolder, assets.diffuseShaderText);
}

// Shared assets: the preload list at path ID 1, then the given scripts from path ID 2 on and, for
// the first level, its scene's assets.
bool WriteSharedAssets(const std::string& path, const std::vector<std::string>& scriptClasses, const SceneAssets* sceneAssets = nullptr)
{
    DataFileBuilder builder;
    if (sceneAssets != nullptr)
        builder.AddExternal(kBuiltinExtraResources);
    PreloadData* preload = static_cast<PreloadData*>(ProduceForWriting(kPreloadDataClassID));
    AddScriptAssets(builder, *preload, kScriptAssembly, scriptClasses);
    bool added = sceneAssets == nullptr || AddSceneAssets(builder, *preload, *sceneAssets);
    builder.AddObject(1, *preload);
    DestroySingleObject(preload);
    return added && builder.WriteToFile(path);
}

// The first level's lit scene: a camera (the listener of the game's sounds) clearing to a solid
// colour, a directional and a point light, and a cube turned by its animation and a sphere
// standing on a plane that things land on, all three drawn with the material. The meshes are
// the built-in primitives of the default resources file (file ID 3 of mainData).
void AddLitScene(DataFileBuilder& builder, int firstPathID, int materialFileID, int materialPathID)
{
    Camera* camera = static_cast<Camera*>(ProduceForWriting(kCameraClassID));
    camera->Reset();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(kSampleClearColor);
    AddRoot(builder, firstPathID, "Main Camera", Vector3f(0.0f, 2.4f, -5.0f), Facing(Vector3f(0.0f, -1.9f, 5.0f)), Vector3f::one,
        { camera, ProduceReset<AudioListener>(kAudioListenerClassID) });

    // The sun shines from the left, above and in front, so the cube's top and left faces are lit
    // and its right one shaded; the lamp warms the sphere from behind on the right.
    Light* sun = static_cast<Light*>(ProduceForWriting(kLightClassID));
    sun->Reset();
    sun->SetType(kLightDirectional);
    sun->SetColor(ColorRGBAf(1.0f, 0.96f, 0.88f, 1.0f));
    sun->SetIntensity(0.7f);
    AddRoot(builder, firstPathID + 4, "Sun", Vector3f(0.0f, 3.0f, 0.0f), Facing(Vector3f(0.8f, -0.9f, 0.5f)), Vector3f::one, { sun });
    Light* lamp = static_cast<Light*>(ProduceForWriting(kLightClassID));
    lamp->Reset();
    lamp->SetType(kLightPoint);
    lamp->SetColor(ColorRGBAf(1.0f, 0.6f, 0.3f, 1.0f));
    lamp->SetIntensity(0.6f);
    AddRoot(builder, firstPathID + 7, "Lamp", Vector3f(2.4f, 1.0f, 1.2f), Quaternionf::identity, Vector3f::one, { lamp });

    struct Shape
    {
        const char* name;
        int meshPathID;
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
    };
    const Shape shapes[] = {
        { "Cube", 10202, Vector3f(-0.9f, 0.5f, 0.0f), Yaw(20.0f), Vector3f::one },
        { "Sphere", 10200, Vector3f(1.1f, 0.5f, 0.2f), Quaternionf::identity, Vector3f::one },
        { "Ground", 10204, Vector3f(0.0f, 0.0f, 0.5f), Quaternionf::identity, Vector3f(0.5f, 0.5f, 0.5f) },
    };
    int pathID = firstPathID + 10;
    for (const Shape& shape : shapes)
    {
        std::vector<Korva::Component*> components = MeshComponents(builder, 3, shape.meshPathID, materialFileID, materialPathID);
        if (strcmp(shape.name, "Cube") == 0)
            components.push_back(MakeTurningAnimation(builder));
        if (strcmp(shape.name, "Ground") == 0)
        {
            // The plane is 10 units wide; its collider a thin slab under its top.
            BoxCollider* slab = ProduceReset<BoxCollider>(kBoxColliderClassID);
            slab->SetSize(Vector3f(10.0f, 0.2f, 10.0f));
            slab->SetCenter(Vector3f(0.0f, -0.1f, 0.0f));
            components.push_back(slab);
        }
        pathID = AddRoot(builder, pathID, shape.name, shape.position, shape.rotation, shape.scale, components);
    }
}

// Settings, with the scripts of both levels and the registry of the terrain engine's shaders, and
// level 0: the mover, the lit scene, the frame logger and the playground, whose scripts and
// assets live in "sharedassets0.assets".
bool WriteMainData(const std::string& path)
{
    DataFileBuilder builder;
    builder.AddExternal("sharedassets0.assets");
    builder.AddExternal("sharedassets1.assets");
    builder.AddExternal("library/korva default resources");
    GameSettings settings;
    settings.levels = { "Assets/Samples/Meadow.scene", "Assets/Samples/Harbour.scene" };
    settings.screenWidth = kSampleScreenWidth;
    settings.screenHeight = kSampleScreenHeight;
    AddGameSettings(builder, settings);
    {
        StoredMonoManager scripts;
        for (int script = kSampleMoverScript; script < kSampleScriptEnd; ++script)
            scripts.m_Scripts.insert(PPtr<MonoScript>(StandIn(builder, 1, script)));
        scripts.m_Scripts.insert(PPtr<MonoScript>(StandIn(builder, 2, 2)));
        scripts.m_Scripts.insert(PPtr<MonoScript>(StandIn(builder, 2, 3)));
        scripts.m_AssemblyNames = { "KorvaEngine.dll", "", kScriptAssembly };
        builder.AddValue(6, kMonoManagerClassID, "MonoManager", scripts);
    }
    {
        // A text listed for loading by path, which the second level's script reads.
        TextAsset* greeting = static_cast<TextAsset*>(ProduceForWriting(kTextAssetClassID));
        greeting->SetName("Greeting");
        greeting->SetScript(KorvaStr(kSampleGreeting));
        builder.AddObject(7, *greeting);
        ResourceManager resources(kMemBaseObject, kCreateOnMainThread);
        resources.AddResource("sample/greeting", PPtr<Object>(greeting));
        builder.AddValue(8, kResourceManagerClassID, "ResourceManager", resources);
    }
    AddScriptedRoot(builder, 10, "Mover", 0.0f, 1, kSampleMoverScript);
    AddLitScene(builder, 20, 1, kSampleMaterialPathID);
    AddScriptedRoot(builder, 60, "Frame Logger", 0.0f, 1, kSampleFrameLoggerScript);
    AddPlaygroundShaderRegistry(builder, 16);
    AddPlayground(builder, 100, 9);
    return builder.WriteToFile(path);
}

// The second level: the finisher and the frame logger, whose scripts live in "sharedassets1.assets".
bool WriteSecondLevel(const std::string& path)
{
    DataFileBuilder builder;
    builder.AddExternal("sharedassets1.assets");
    AddScriptedRoot(builder, 10, "Finisher", 10.0f, 1, 2);
    AddScriptedRoot(builder, 20, "Frame Logger", 0.0f, 1, 3);
    return builder.WriteToFile(path);
}

// The text of a built-in shader kept in the source tree, false when there is no file of that
// name (the shader is then written without a text).
bool ReadShaderText(const std::string& folder, const char* name, KorvaStr& text)
{
    const std::string path = AppendPathName(folder, name);
    std::string read;
    if (!IsFileCreated(path) || !ReadStringFromFile(&read, path))
        return false;
    text.assign(read.data(), read.size());
    return true;
}

// The engine's own assets, one object per row of the fixed table whose class the runtime has;
// script rows name classes of the engine assembly, shader rows take their text from the file of
// the row's name in the built-in shaders folder.
bool WriteBuiltinResources(const std::string& path, const std::string& shaderFolder)
{
    GetBuiltinResourceManager().InitializeResources();
    DataFileBuilder builder;
    std::vector<Object*> objects;
    bool filled = true;
    for (const BuiltinResourceManager::Resource& row : GetBuiltinResourceManager().GetResources())
    {
        if (row.classID == -1 || row.classID == kMonoBehaviourClassID)
            continue;
        if (IsDefaultSpriteResource(row.name) || IsBuiltinFontResource(row.name) || IsBuiltinSkinResource(row.name))
            continue;
        Object* object = ProduceForWriting(row.classID);
        if (object == nullptr)
            continue;
        if (row.classID == kMonoScriptClassID)
            static_cast<MonoScript*>(object)->Init(KorvaStr(row.name), KorvaStr("KorvaEngine"), KorvaStr("KorvaEngine.dll"));
        object->Reset();
        object->SetName(row.name);
        if (row.classID == kMeshClassID)
            BuildBuiltinPrimitiveMesh(*static_cast<Mesh*>(object), row.name);
        // Spot lights without a cookie of their own take this one.
        if (row.classID == kTexture2DClassID && strcmp(row.name, "Soft.psd") == 0)
            filled = filled && FillCookieTexture(*static_cast<Texture2D*>(object), SoftSpotCookieAlpha);
        KorvaStr text;
        if (row.classID == kShaderClassID && ReadShaderText(shaderFolder, row.name, text))
            static_cast<Shader*>(object)->SetScript(text);
        builder.AddObject(row.pathID, *object);
        objects.push_back(object);
    }
    for (Object* object : objects)
        DestroySingleObject(object);
    if (!filled || !AddDefaultSpriteResources(builder) || !AddBuiltinFontResources(builder, shaderFolder) || !AddBuiltinSkinResources(builder))
        return false;
    return builder.WriteToFile(path);
}

// The second built-in file, which only stored references of game data reach: the project's
// shaders, each from its text in the source tree.
bool WriteBuiltinExtraResources(const std::string& path, const std::string& shaderFolder)
{
    KorvaStr text;
    if (!ReadShaderText(shaderFolder, kDiffuseShaderFile, text))
    {
        fprintf(stderr, "KorvaSampleBuilder: no shader text %s in %s\n", kDiffuseShaderFile, shaderFolder.c_str());
        return false;
    }
    DataFileBuilder builder;
    Shader* diffuse = static_cast<Shader*>(ProduceForWriting(kShaderClassID));
    diffuse->Reset();
    diffuse->SetName(kDiffuseShaderFile);
    diffuse->SetScript(text);
    builder.AddObject(kDiffuseShaderPathID, *diffuse);
    DestroySingleObject(diffuse);
    return builder.WriteToFile(path);
}

bool MakeFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}
}

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        fprintf(stderr, "usage: KorvaSampleBuilder <data folder> <source folder> <texture picture>\n");
        return 2;
    }
    MemoryManager::StaticInitialize();
    // The scenes are written, not played: components that join the running world as they wake
    // (an agent its navigation mesh's crowd, which is not loaded here) stay out of it.
    SetIsWorldPlaying(false);
    BaseObjectManager::StaticInitialize();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    InitPathNamePersistentManager();
    Korva::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Korva::GameObject::InitializeMessageHandlers();
    BuiltinResourceManager::StaticInitialize();

    const std::string folder = argv[1];
    const std::string source = argv[2];
    const std::string picture = argv[3];
    // The built-in resources lie beside the data folder, in the application's contents folder.
    const std::string resources = DeleteLastPathNameComponent(folder) + "/Resources";
    bool written = MakeFolder(folder) && MakeFolder(resources) && MakeFolder(folder + "/Resources");
    written = written && WriteMainData(folder + "/mainData");
    KorvaStr diffuseText;
    if (!ReadShaderText(AppendPathName(source, kBuiltinExtraShaderFolder), kDiffuseShaderFile, diffuseText))
    {
        fprintf(stderr, "KorvaSampleBuilder: no shader text %s in %s\n", kDiffuseShaderFile, source.c_str());
        return 1;
    }
    const SceneAssets sceneAssets = { picture, kSampleTexturePathID, kSampleMaterialPathID, AppendPathName(source, kSampleShaderFolder),
        std::string(diffuseText.c_str(), diffuseText.size()) };
    // In the order of SampleScriptPathID.
    written = written && WriteSharedAssets(folder + "/sharedassets0.assets",
        { "SampleMover", "SampleReporter", "SampleFrameLogger", "SampleBall", "SampleFountain", "SampleWalker", "SampleTerrain", "SampleHud" }, &sceneAssets);
    written = written && WriteSecondLevel(folder + "/level0");
    written = written && WriteSharedAssets(folder + "/sharedassets1.assets", { "SampleFinisher", "SampleFrameLogger" });
    written = written && WriteBuiltinResources(resources + "/korva default resources", AppendPathName(source, kBuiltinShaderFolder));
    written = written && WriteBuiltinExtraResources(folder + "/Resources/korva_builtin_extra", AppendPathName(source, kBuiltinExtraShaderFolder));
    if (!written)
    {
        fprintf(stderr, "KorvaSampleBuilder: could not write the data folder %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
