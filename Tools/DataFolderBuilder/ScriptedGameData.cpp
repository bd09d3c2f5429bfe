// Writes a game's settings and a first level of scripted game objects: the game objects and
// transforms are engine objects written with their own transfer functions, the script
// components are written in their stored form with the scripts' reference fields.
#include "Tools/DataFolderBuilder/ScriptedGameData.h"

#include <cstdio>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/StandInReferences.h"
#include "Tools/DataFolderBuilder/StoredScriptObjects.h"

namespace
{
// The level's objects follow the settings and the script manager: game object i at
// kFirstLevelPathID + 3i, its transform after it, its script component after that.
const int kScriptManagerPathID = 6;
// In this file IDs 1 to 5 hold the settings and 6 the script manager. Game object 2 lands at 106,
// its transform at 107 and its script component at 108; without a script 108 stays unused, so the
// other IDs never depend on who has one.
const int kFirstLevelPathID = 100;
// Script class i sits at 2 + i in sharedassets0.assets, where ID 1 is the preload data. The
// level's references and AddScriptAssets both count from here, so they have to agree.
const int kFirstScriptPathID = 2;

// Runs before anything is produced or written, because WriteLevelFile uses these indices without
// checking them again. It stops at the first bad entry and names it on stderr.
bool CheckLevel(const ScriptedLevel& level)
{
    const int count = (int)level.gameObjects.size();
    for (int i = 0; i < count; ++i)
    {
        const ScriptedGameObject& gameObject = level.gameObjects[(size_t)i];
        // A parent earlier in the list rules out cycles and means its transform already exists
        // when the child is attached. -1 marks a root, and it is the only value game object 0 can
        // have.
        if (gameObject.parent < -1 || gameObject.parent >= i)
        {
            fprintf(stderr, "WriteScriptedGameData: game object %d (%s) has the parent %d, which is not before it\n", i, gameObject.name.c_str(), gameObject.parent);
            return false;
        }
        if (gameObject.script < -1 || gameObject.script >= (int)level.scriptClasses.size())
        {
            fprintf(stderr, "WriteScriptedGameData: game object %d (%s) has the script %d of %zu\n", i, gameObject.name.c_str(), gameObject.script, level.scriptClasses.size());
            return false;
        }
        // Reference fields are stored inside the script component, so without one there is nowhere
        // to write them.
        if (gameObject.script == -1 && !gameObject.references.empty())
        {
            fprintf(stderr, "WriteScriptedGameData: game object %d (%s) has reference fields but no script\n", i, gameObject.name.c_str());
            return false;
        }
        for (const ScriptFieldReference& reference : gameObject.references)
        {
            // The range tests come first so that the lookup of the target's script stays within
            // the list. Unlike a parent, a target may be the object itself or a later one; -1 is a
            // null reference.
            if (reference.target < -1 || reference.target >= count || (reference.target != -1 && level.gameObjects[(size_t)reference.target].script == -1))
            {
                fprintf(stderr, "WriteScriptedGameData: the field %s of game object %d (%s) references %d, which has no script component\n",
                    reference.field.c_str(), i, gameObject.name.c_str(), reference.target);
                return false;
            }
        }
    }
    return true;
}

// Expects a level that passed CheckLevel. Settings and script manager go in first, then the engine
// objects are produced, linked, switched on or off, added to the builder and destroyed, and only
// then is the file written.
bool WriteLevelFile(const std::string& path, const ScriptedLevel& level)
{
    DataFileBuilder builder;
    // The order of these calls fixes the file numbers used below: 1 is sharedassets0.assets and 2
    // + i is the file of laterScripts[i], while 0 means this file itself. An external added in
    // between would shift the references to the wrong file.
    builder.AddExternal("sharedassets0.assets");
    for (const ExternalScript& script : level.laterScripts)
        builder.AddExternal(script.file);
    StandIns standIns(builder);

    GameSettings settings;
    settings.levels.push_back("Assets/Level.scene");
    settings.levels.insert(settings.levels.end(), level.laterLevels.begin(), level.laterLevels.end());
    settings.displayResolutionDialog = level.displayResolutionDialog;
    AddGameSettings(builder, settings);
    {
        StoredMonoManager scripts;
        for (size_t i = 0; i < level.scriptClasses.size(); ++i)
            scripts.m_Scripts.insert(PPtr<MonoScript>(standIns.For(1, kFirstScriptPathID + (int)i)));
        scripts.m_AssemblyNames = { "KorvaEngine.dll", "", KorvaStr(level.assembly.c_str()) };
        for (size_t i = 0; i < level.laterScripts.size(); ++i)
        {
            // Script and assembly name are added in the same pass; the names follow the three
            // fixed ones, so laterScripts[0] has its assembly at index 3.
            scripts.m_Scripts.insert(PPtr<MonoScript>(standIns.For(2 + (int)i, level.laterScripts[i].pathID)));
            scripts.m_AssemblyNames.push_back(KorvaStr(level.laterScripts[i].assembly.c_str()));
        }
        builder.AddValue(kScriptManagerPathID, kMonoManagerClassID, "MonoManager", scripts);
    }

    // Every object first, so that the hierarchy and the references can be linked in any order.
    const size_t count = level.gameObjects.size();
    // Three parallel arrays indexed like level.gameObjects; a behaviour stays null where the game
    // object has no script.
    std::vector<Korva::GameObject*> gameObjects(count);
    std::vector<Transform*> transforms(count);
    std::vector<MonoBehaviour*> behaviours(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        const ScriptedGameObject& description = level.gameObjects[i];
        const int pathID = kFirstLevelPathID + 3 * (int)i;
        gameObjects[i] = static_cast<Korva::GameObject*>(ProduceForWriting(kGameObjectClassID));
        gameObjects[i]->Reset();
        gameObjects[i]->SetName(description.name.c_str());
        transforms[i] = static_cast<Transform*>(ProduceForWriting(kTransformClassID));
        gameObjects[i]->AddComponentInternal(transforms[i]);
        // IDs are mapped for the whole level before the first AddObject, so a reference to an
        // object further down the list already has a place in the file.
        builder.MapInstanceID(gameObjects[i]->GetInstanceID(), 0, pathID);
        builder.MapInstanceID(transforms[i]->GetInstanceID(), 0, pathID + 1);
        if (description.script != -1)
        {
            behaviours[i] = static_cast<MonoBehaviour*>(ProduceForWriting(kMonoBehaviourClassID));
            gameObjects[i]->AddComponentInternal(behaviours[i]);
            builder.MapInstanceID(behaviours[i]->GetInstanceID(), 0, pathID + 2);
        }
        if (description.parent != -1)
            transforms[(size_t)description.parent]->AppendChildInternal(*transforms[i]);
    }
    // Stored switches only: nothing is woken while the level is written.
    for (size_t i = 0; i < count; ++i)
    {
        // Starting from the roots is enough, since the call goes down the hierarchy. This has to
        // finish before the next loop, or it would switch inactive objects on again.
        if (level.gameObjects[i].parent == -1)
            gameObjects[i]->MarkActiveRecursively(true);
    }
    for (size_t i = 0; i < count; ++i)
    {
        // Switches off the whole branch: if 1 is inactive and 2 is its child, 2 is stored inactive
        // too, even when its own description says active.
        if (!level.gameObjects[i].active)
            gameObjects[i]->MarkActiveRecursively(false);
    }
    for (size_t i = 0; i < count; ++i)
    {
        const ScriptedGameObject& description = level.gameObjects[i];
        const int pathID = kFirstLevelPathID + 3 * (int)i;
        builder.AddObject(pathID, *gameObjects[i]);
        builder.AddObject(pathID + 1, *transforms[i]);
        if (description.script == -1)
            continue;
        // The produced MonoBehaviour is never written itself. It lends its instance ID, mapped to
        // pathID + 2, to the game object's component list and to references, and this stored form
        // is written at that ID.
        StoredScriptComponent stored;
        stored.m_GameObject = gameObjects[i];
        stored.m_Script = standIns.For(1, kFirstScriptPathID + description.script);
        for (const ScriptFieldReference& reference : description.references)
        {
            StoredScriptReference field;
            field.field = reference.field;
            // A null reference still gets its entry, with the field name alone.
            if (reference.target != -1)
            {
                // The class recorded is that of the target's script. CheckLevel has made sure the
                // target has one, so neither this index nor the behaviour below is missing.
                field.className = level.scriptClasses[(size_t)level.gameObjects[(size_t)reference.target].script];
                field.target = PPtr<Object>(behaviours[(size_t)reference.target]);
            }
            stored.m_References.push_back(field);
        }
        // Each script class's layout is a type of its own in the file.
        builder.AddValue(pathID + 2, kMonoBehaviourClassID, "MonoBehaviour", stored, -2 - description.script);
    }
    // Destroying a root takes its children and components with it, so only roots are named here.
    // WriteToFile runs afterwards, so the builder must not need the live objects once they are
    // added.
    for (size_t i = 0; i < count; ++i)
    {
        if (level.gameObjects[i].parent == -1)
            DestroyObjectHighLevel(gameObjects[i], true);
    }
    return builder.WriteToFile(path);
}
}

// The caller owns the result and has to destroy it. Callers cast it with static_cast, so the class
// ID must match the type they cast to.
Object* ProduceForWriting(int classID)
{
    return Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
}

// Maps every ID first and adds the objects second, so they can refer to each other. The script is
// mapped but not added: its stored form is left to the caller, at the returned ID. With
// firstPathID 10 and two components, the objects take 10 to 13 and 14 is returned, which is simply
// the next free ID if there is no script.
int AddGameObjectForWriting(DataFileBuilder& builder, int firstPathID, Korva::GameObject& gameObject, Transform& transform,
    const std::vector<Korva::Component*>& components, const MonoBehaviour* script)
{
    int pathID = firstPathID;
    builder.MapInstanceID(gameObject.GetInstanceID(), 0, pathID++);
    builder.MapInstanceID(transform.GetInstanceID(), 0, pathID++);
    for (Korva::Component* component : components)
        builder.MapInstanceID(component->GetInstanceID(), 0, pathID++);
    if (script != nullptr)
        builder.MapInstanceID(script->GetInstanceID(), 0, pathID);
    // The second pass must count in the same order as the first, or objects would be written at
    // IDs other than those their references were mapped to.
    pathID = firstPathID;
    builder.AddObject(pathID++, gameObject);
    builder.AddObject(pathID++, transform);
    for (Korva::Component* component : components)
        builder.AddObject(pathID++, *component);
    return pathID;
}

// Takes path IDs 1 to 5 in the builder's file, so a caller's own objects start at 6 or above. Each
// manager is a local that lives only until its value has been added.
void AddGameSettings(DataFileBuilder& builder, const GameSettings& settings)
{
    {
        PlayerSettings player(kMemBaseObject, kCreateOnMainThread);
        // The log goes to the console (or -logfile), where the caller reads it.
        player.SetUsePlayerLog(false);
        // A small window of its own, by default with no resolution dialog, so that every run shows
        // the same picture.
        player.defaultScreenWidth = settings.screenWidth;
        player.defaultScreenHeight = settings.screenHeight;
        player.defaultIsFullScreen = false;
        player.displayResolutionDialog = settings.displayResolutionDialog;
        builder.AddValue(1, kPlayerSettingsClassID, "PlayerSettings", player);
    }
    {
        InputManager input(kMemBaseObject, kCreateOnMainThread);
        builder.AddValue(2, kInputManagerClassID, "InputManager", input);
    }
    {
        BuildSettings build(kMemBaseObject, kCreateOnMainThread);
        for (const std::string& level : settings.levels)
            build.levels.push_back(level.c_str());
        build.m_Version = kKorvaVersion;
        build.isDebugBuild = settings.developmentBuild;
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
}

// Adds one script per class and lists it in the preload data, which the caller adds afterwards,
// once the list is complete.
void AddScriptAssets(DataFileBuilder& builder, PreloadData& preload, const std::string& assembly, const std::vector<std::string>& classes)
{
    std::vector<MonoScript*> scripts;
    for (size_t i = 0; i < classes.size(); ++i)
    {
        MonoScript* script = static_cast<MonoScript*>(ProduceForWriting(kMonoScriptClassID));
        script->Init(KorvaStr(classes[i].c_str()), KorvaStr(""), KorvaStr(assembly.c_str()));
        script->SetName(classes[i].c_str());
        builder.MapInstanceID(script->GetInstanceID(), 0, kFirstScriptPathID + (int)i);
        // The list holds instance IDs rather than pointers, so the preload data can still be
        // written after the scripts are destroyed at the end of this function.
        preload.m_Assets.push_back(PPtr<Object>(script));
        scripts.push_back(script);
    }
    for (size_t i = 0; i < scripts.size(); ++i)
        builder.AddObject(kFirstScriptPathID + (int)i, *scripts[i]);
    for (MonoScript* script : scripts)
        DestroySingleObject(script);
}

// Writes mainData first, then the assets file it names as its external. A false result can
// therefore leave mainData in the folder when only the second write failed.
bool WriteScriptedGameData(const std::string& dataFolder, const ScriptedLevel& level)
{
    if (!CheckLevel(level) || !WriteLevelFile(dataFolder + "/mainData", level))
        return false;
    DataFileBuilder builder;
    PreloadData* preload = static_cast<PreloadData*>(ProduceForWriting(kPreloadDataClassID));
    AddScriptAssets(builder, *preload, level.assembly, level.scriptClasses);
    // ID 1 is the one kFirstScriptPathID leaves free, and the preload data goes in only after
    // AddScriptAssets has filled it and mapped the scripts.
    builder.AddObject(1, *preload);
    DestroySingleObject(preload);
    return builder.WriteToFile(dataFolder + "/sharedassets0.assets");
}
