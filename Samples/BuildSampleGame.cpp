// KorvaSampleBuilder: writes the sample game's data folder (settings and level 0 in "mainData",
// the second level in "level0", each level's shared assets, the two built-in resources files)
// from scenes made in code and the shader texts of the source tree. The scripts' assembly is
// compiled into "Managed" by the build.
#include <sys/stat.h>

#include <cerrno>

#include <cstdio>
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
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderBuilder/BuiltinSpriteResources.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"

namespace
{
const char* const kScriptAssembly = "SampleGame.dll";
// Where the texts of the built-in shaders live, below the source folder: one file per shader,
// named as its row of the built-in resource table (or, for the extra file, as the shader's file).
const char* const kBuiltinShaderFolder = "Runtime/Misc/BuiltinShaders";
const char* const kBuiltinExtraShaderFolder = "Runtime/Misc/BuiltinExtraShaders";
const char* const kDiffuseShaderFile = "Normal-Diffuse.shader";
const int kDiffuseShaderPathID = 1;

Object* Produce(int classID)
{
    return Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
}

// The script component as it is stored: its engine fields, with no script fields, so that it
// can be written without the script runtime.
struct StoredScriptComponent
{
    PPtr<Korva::GameObject> m_GameObject;
    uint8_t m_Enabled = 1;
    PPtr<MonoScript> m_Script;
    KorvaStr m_Name;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject", (TransferMetaFlags)0x10041);
        transfer.Transfer(m_Enabled, "m_Enabled", (TransferMetaFlags)0x101);
        transfer.Align();
        transfer.TransferWithTypeString(m_Script, "m_Script", "PPtr<MonoScript>");
        transfer.Transfer(m_Name, "m_Name", kMetaHiddenField);
        transfer.Align();
    }
};

// The global script manager as it is stored: the build's script assets and the assemblies.
struct StoredMonoManager
{
    std::set<PPtr<MonoScript> > m_Scripts;
    std::vector<KorvaStr> m_AssemblyNames;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Scripts, "m_Scripts");
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    }
};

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

// A root game object at (x, 0, 0) with a Transform and a script component of the script stored
// at (scriptFileID, scriptPathID), written at firstPathID and the two IDs after it.
void AddScriptedRoot(DataFileBuilder& builder, int firstPathID, const char* name, float x, int scriptFileID, int scriptPathID)
{
    Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Produce(kGameObjectClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform = static_cast<Transform*>(Produce(kTransformClassID));
    transform->SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Produce(kMonoBehaviourClassID));
    gameObject->AddComponentInternal(transform);
    gameObject->AddComponentInternal(behaviour);
    gameObject->Activate();
    builder.MapInstanceID(gameObject->GetInstanceID(), 0, firstPathID);
    builder.MapInstanceID(transform->GetInstanceID(), 0, firstPathID + 1);
    builder.MapInstanceID(behaviour->GetInstanceID(), 0, firstPathID + 2);
    builder.AddObject(firstPathID, *gameObject);
    builder.AddObject(firstPathID + 1, *transform);

    StoredScriptComponent stored;
    stored.m_GameObject = gameObject;
    stored.m_Script = StandIn(builder, scriptFileID, scriptPathID);
    builder.AddValue(firstPathID + 2, kMonoBehaviourClassID, "MonoBehaviour", stored);
    DestroyObjectHighLevel(gameObject, true);
}

// Shared assets: the preload list at path ID 1, then the given scripts from path ID 2 on.
bool WriteSharedAssets(const std::string& path, const std::vector<const char*>& scriptClasses)
{
    DataFileBuilder builder;
    PreloadData* preload = static_cast<PreloadData*>(Produce(kPreloadDataClassID));
    std::vector<MonoScript*> scripts;
    for (size_t i = 0; i < scriptClasses.size(); ++i)
    {
        MonoScript* script = static_cast<MonoScript*>(Produce(kMonoScriptClassID));
        script->Init(KorvaStr(scriptClasses[i]), KorvaStr(""), KorvaStr(kScriptAssembly));
        script->SetName(scriptClasses[i]);
        builder.MapInstanceID(script->GetInstanceID(), 0, (int)i + 2);
        preload->m_Assets.push_back(PPtr<Object>(script));
        scripts.push_back(script);
    }
    builder.AddObject(1, *preload);
    for (size_t i = 0; i < scripts.size(); ++i)
        builder.AddObject((int)i + 2, *scripts[i]);
    DestroySingleObject(preload);
    for (MonoScript* script : scripts)
        DestroySingleObject(script);
    return builder.WriteToFile(path);
}

// Settings, with the scripts of both levels, and level 0: the mover, whose script lives in
// "sharedassets0.assets".
bool WriteMainData(const std::string& path)
{
    DataFileBuilder builder;
    builder.AddExternal("sharedassets0.assets");
    builder.AddExternal("sharedassets1.assets");
    {
        PlayerSettings player(kMemBaseObject, kCreateOnMainThread);
        // The log goes to the console (or -logfile), where the caller reads it.
        player.SetUsePlayerLog(false);
        builder.AddValue(1, kPlayerSettingsClassID, "PlayerSettings", player);
    }
    {
        InputManager input(kMemBaseObject, kCreateOnMainThread);
        builder.AddValue(2, kInputManagerClassID, "InputManager", input);
    }
    {
        BuildSettings build(kMemBaseObject, kCreateOnMainThread);
        build.levels.push_back("Assets/Samples/Meadow.scene");
        build.levels.push_back("Assets/Samples/Harbour.scene");
        build.m_Version = kKorvaVersion;
        builder.AddValue(3, kBuildSettingsClassID, "BuildSettings", build);
    }
    {
        GraphicsSettings graphics(kMemBaseObject, kCreateOnMainThread);
        builder.AddValue(4, kGraphicsSettingsClassID, "GraphicsSettings", graphics);
    }
    {
        QualitySettings quality(kMemBaseObject, kCreateOnMainThread);
        quality.Reset();
        builder.AddValue(5, kQualitySettingsClassID, "QualitySettings", quality);
    }
    {
        StoredMonoManager scripts;
        scripts.m_Scripts.insert(PPtr<MonoScript>(StandIn(builder, 1, 2)));
        scripts.m_Scripts.insert(PPtr<MonoScript>(StandIn(builder, 2, 2)));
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
    return builder.WriteToFile(path);
}

// The second level: the finisher, whose script lives in "sharedassets1.assets".
bool WriteSecondLevel(const std::string& path)
{
    DataFileBuilder builder;
    builder.AddExternal("sharedassets1.assets");
    AddScriptedRoot(builder, 10, "Finisher", 10.0f, 1, 2);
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
    for (const BuiltinResourceManager::Resource& row : GetBuiltinResourceManager().GetResources())
    {
        if (row.classID == -1 || row.classID == kMonoBehaviourClassID)
            continue;
        if (IsDefaultSpriteResource(row.name))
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
        KorvaStr text;
        if (row.classID == kShaderClassID && ReadShaderText(shaderFolder, row.name, text))
            static_cast<Shader*>(object)->SetScript(text);
        builder.AddObject(row.pathID, *object);
        objects.push_back(object);
    }
    for (Object* object : objects)
        DestroySingleObject(object);
    if (!AddDefaultSpriteResources(builder))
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
    if (argc != 3)
    {
        fprintf(stderr, "usage: KorvaSampleBuilder <data folder> <source folder>\n");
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
    // The built-in resources lie beside the data folder, in the application's contents folder.
    const std::string resources = DeleteLastPathNameComponent(folder) + "/Resources";
    bool written = MakeFolder(folder) && MakeFolder(resources) && MakeFolder(folder + "/Resources");
    written = written && WriteMainData(folder + "/mainData");
    written = written && WriteSharedAssets(folder + "/sharedassets0.assets", { "SampleMover" });
    written = written && WriteSecondLevel(folder + "/level0");
    written = written && WriteSharedAssets(folder + "/sharedassets1.assets", { "SampleFinisher" });
    written = written && WriteBuiltinResources(resources + "/korva default resources", AppendPathName(source, kBuiltinShaderFolder));
    written = written && WriteBuiltinExtraResources(folder + "/Resources/korva_builtin_extra", AppendPathName(source, kBuiltinExtraShaderFolder));
    if (!written)
    {
        fprintf(stderr, "KorvaSampleBuilder: could not write the data folder %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
