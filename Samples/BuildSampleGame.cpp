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
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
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
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/KorvaPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderBuilder/BuiltinFontResources.h"
#include "Tools/DataFolderBuilder/BuiltinSkinResources.h"
#include "Tools/DataFolderBuilder/BuiltinSpriteResources.h"
#include "Tools/DataFolderBuilder/CookieTextures.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"
#include "Tools/DataFolderBuilder/ScriptedGameData.h"
#include "Tools/DataFolderBuilder/StoredMaterial.h"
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
// Path IDs of the first level's texture and material in "sharedassets0.assets", after its scripts.
const int kTexturePathID = 5;
const int kMaterialPathID = 6;
const int kSampleScreenWidth = 320;
const int kSampleScreenHeight = 240;
const ColorRGBAf kSampleClearColor(0.16f, 0.24f, 0.4f, 1.0f);

Object* Produce(int classID)
{
    return Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
}

// Instance IDs that only stand for references to objects of other files while a file is built.
// The text of the listed resource; the end-to-end test looks for it in the log.
const char kSampleGreeting[] = "Hello from the resources";

int gStandInID = -2000000;
int StandIn(DataFileBuilder& builder, int fileID, int pathID)
{
    gStandInID -= 2;
    builder.MapInstanceID(gStandInID, fileID, pathID);
    return gStandInID;
}

// Where a script component's script is stored: (file ID, path ID) in the writing file's terms.
struct ScriptReference
{
    int fileID;
    int pathID;
};

// A root game object with a Transform at the pose and then the components made in code, written
// at firstPathID and the IDs after it in that order; a script component, when given, comes last.
// Everything made here is destroyed once written.
void AddRoot(DataFileBuilder& builder, int firstPathID, const char* name, const Vector3f& position, const Quaternionf& rotation,
    const Vector3f& scale, const std::vector<Korva::Component*>& components, const ScriptReference* script = nullptr)
{
    Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Produce(kGameObjectClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform = static_cast<Transform*>(Produce(kTransformClassID));
    transform->SetLocalPosition(position);
    transform->SetLocalRotation(rotation);
    transform->SetLocalScale(scale);
    gameObject->AddComponentInternal(transform);
    for (Korva::Component* component : components)
        gameObject->AddComponentInternal(component);
    MonoBehaviour* behaviour = nullptr;
    if (script != nullptr)
    {
        behaviour = static_cast<MonoBehaviour*>(Produce(kMonoBehaviourClassID));
        gameObject->AddComponentInternal(behaviour);
    }
    gameObject->Activate();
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
        stored.m_Script = StandIn(builder, script->fileID, script->pathID);
        builder.AddValue(pathID, kMonoBehaviourClassID, "MonoBehaviour", stored);
    }
    DestroyObjectHighLevel(gameObject, true);
}

// A root game object at (x, 0, 0) with a Transform and a script component of the script stored
// at (scriptFileID, scriptPathID), written at firstPathID and the two IDs after it.
void AddScriptedRoot(DataFileBuilder& builder, int firstPathID, const char* name, float x, int scriptFileID, int scriptPathID)
{
    const ScriptReference script = { scriptFileID, scriptPathID };
    AddRoot(builder, firstPathID, name, Vector3f(x, 0.0f, 0.0f), Quaternionf::identity, Vector3f::one, {}, &script);
}

// The first level's shared assets beyond its scripts: the texture, read from a picture with the
// engine's own image loading, and the material that draws with it and the project's "Diffuse".
struct SceneAssets
{
    std::string picturePath;
    int texturePathID;
    int materialPathID;
};

bool AddSceneAssets(DataFileBuilder& builder, PreloadData& preload, const SceneAssets& assets)
{
    std::string picture;
    if (!ReadStringFromFile(&picture, assets.picturePath))
    {
        fprintf(stderr, "KorvaSampleBuilder: could not read the picture %s\n", assets.picturePath.c_str());
        return false;
    }
    Texture2D* texture = static_cast<Texture2D*>(Produce(kTexture2DClassID));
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

    StoredMaterial material;
    material.m_Name = "Wood";
    material.m_Shader = StandIn(builder, 1, kDiffuseShaderPathID);
    KorvaTexEnv mainTexture;
    mainTexture.m_Texture = StandIn(builder, 0, assets.texturePathID);
    material.m_SavedProperties.m_TexEnvs[Tintcraft::FastPropertyName("_MainTex")] = mainTexture;
    material.m_SavedProperties.m_Colors[Tintcraft::FastPropertyName("_Color")] = KorvaStoredColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    builder.AddValue(assets.materialPathID, kMaterialClassID, "Material", material);
    preload.m_Assets.push_back(PPtr<Object>(StandIn(builder, 0, assets.materialPathID)));
    return true;
}

// Shared assets: the preload list at path ID 1, then the given scripts from path ID 2 on and, for
// the first level, its scene's assets.
bool WriteSharedAssets(const std::string& path, const std::vector<std::string>& scriptClasses, const SceneAssets* sceneAssets = nullptr)
{
    DataFileBuilder builder;
    if (sceneAssets != nullptr)
        builder.AddExternal(kBuiltinExtraResources);
    PreloadData* preload = static_cast<PreloadData*>(Produce(kPreloadDataClassID));
    AddScriptAssets(builder, *preload, kScriptAssembly, scriptClasses);
    bool added = sceneAssets == nullptr || AddSceneAssets(builder, *preload, *sceneAssets);
    builder.AddObject(1, *preload);
    DestroySingleObject(preload);
    return added && builder.WriteToFile(path);
}

// The rotation that turns the forward axis (+z) along the direction, the up axis upwards.
Quaternionf Facing(const Vector3f& direction)
{
    Quaternionf rotation = Quaternionf::identity;
    LookRotationToQuaternion(Normalize(direction), Vector3f(0.0f, 1.0f, 0.0f), &rotation);
    return rotation;
}

// A turn about the vertical axis by the angle in degrees.
Quaternionf Yaw(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half));
}

// The first level's lit scene: a camera clearing to a solid colour, a directional and a point
// light, and a turning cube and a sphere standing on a plane, all three drawn with the material.
// The meshes are the built-in primitives of the default resources file (file ID 3 of mainData).
void AddLitScene(DataFileBuilder& builder, int firstPathID, int materialFileID, int materialPathID)
{
    Camera* camera = static_cast<Camera*>(Produce(kCameraClassID));
    camera->Reset();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(kSampleClearColor);
    AddRoot(builder, firstPathID, "Main Camera", Vector3f(0.0f, 2.4f, -5.0f), Facing(Vector3f(0.0f, -1.9f, 5.0f)), Vector3f::one, { camera });

    // The sun shines from the left, above and in front, so the cube's top and left faces are lit
    // and its right one shaded; the lamp warms the sphere from behind on the right.
    Light* sun = static_cast<Light*>(Produce(kLightClassID));
    sun->Reset();
    sun->SetType(kLightDirectional);
    sun->SetColor(ColorRGBAf(1.0f, 0.96f, 0.88f, 1.0f));
    sun->SetIntensity(0.7f);
    AddRoot(builder, firstPathID + 3, "Sun", Vector3f(0.0f, 3.0f, 0.0f), Facing(Vector3f(0.8f, -0.9f, 0.5f)), Vector3f::one, { sun });
    Light* lamp = static_cast<Light*>(Produce(kLightClassID));
    lamp->Reset();
    lamp->SetType(kLightPoint);
    lamp->SetColor(ColorRGBAf(1.0f, 0.6f, 0.3f, 1.0f));
    lamp->SetIntensity(0.6f);
    AddRoot(builder, firstPathID + 6, "Lamp", Vector3f(2.4f, 1.0f, 1.2f), Quaternionf::identity, Vector3f::one, { lamp });

    struct Shape
    {
        const char* name;
        int meshPathID;
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
        const ScriptReference* script;
    };
    const ScriptReference turner = { 1, 3 };
    const Shape shapes[] = {
        { "Cube", 10202, Vector3f(-0.9f, 0.5f, 0.0f), Yaw(20.0f), Vector3f::one, &turner },
        { "Sphere", 10200, Vector3f(1.1f, 0.5f, 0.2f), Quaternionf::identity, Vector3f::one, nullptr },
        { "Ground", 10204, Vector3f(0.0f, 0.0f, 0.5f), Quaternionf::identity, Vector3f(0.5f, 0.5f, 0.5f), nullptr },
    };
    int pathID = firstPathID + 9;
    for (const Shape& shape : shapes)
    {
        MeshFilter* filter = static_cast<MeshFilter*>(Produce(kMeshFilterClassID));
        filter->Reset();
        filter->SetSharedMesh(PPtr<Mesh>(StandIn(builder, 3, shape.meshPathID)));
        MeshRenderer* renderer = static_cast<MeshRenderer*>(Produce(kMeshRendererClassID));
        renderer->Reset();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Korva::Material>(StandIn(builder, materialFileID, materialPathID)), 0);
        AddRoot(builder, pathID, shape.name, shape.position, shape.rotation, shape.scale, { filter, renderer }, shape.script);
        pathID += 5;
    }
}

// Settings, with the scripts of both levels, and level 0: the mover, the lit scene and the frame
// logger, whose scripts and material live in "sharedassets0.assets".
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
        scripts.m_Scripts.insert(PPtr<MonoScript>(StandIn(builder, 1, 2)));
        scripts.m_Scripts.insert(PPtr<MonoScript>(StandIn(builder, 1, 3)));
        scripts.m_Scripts.insert(PPtr<MonoScript>(StandIn(builder, 1, 4)));
        scripts.m_Scripts.insert(PPtr<MonoScript>(StandIn(builder, 2, 2)));
        scripts.m_Scripts.insert(PPtr<MonoScript>(StandIn(builder, 2, 3)));
        scripts.m_AssemblyNames = { "KorvaEngine.dll", "", kScriptAssembly };
        builder.AddValue(6, kMonoManagerClassID, "MonoManager", scripts);
    }
    {
        // A text listed for loading by path, which the second level's script reads.
        TextAsset* greeting = static_cast<TextAsset*>(Produce(kTextAssetClassID));
        greeting->SetName("Greeting");
        greeting->SetScript(KorvaStr(kSampleGreeting));
        builder.AddObject(7, *greeting);
        ResourceManager resources(kMemBaseObject, kCreateOnMainThread);
        resources.AddResource("sample/greeting", PPtr<Object>(greeting));
        builder.AddValue(8, kResourceManagerClassID, "ResourceManager", resources);
    }
    AddScriptedRoot(builder, 10, "Mover", 0.0f, 1, 2);
    AddLitScene(builder, 20, 1, kMaterialPathID);
    AddScriptedRoot(builder, 60, "Frame Logger", 0.0f, 1, 4);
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
        Object* object = Produce(row.classID);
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
    Shader* diffuse = static_cast<Shader*>(Produce(kShaderClassID));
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
    const SceneAssets sceneAssets = { picture, kTexturePathID, kMaterialPathID };
    written = written && WriteSharedAssets(folder + "/sharedassets0.assets", { "SampleMover", "SampleTurner", "SampleFrameLogger" }, &sceneAssets);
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
