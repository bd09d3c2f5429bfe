// Game data made of scripted game objects: the settings of a game's first data file, and a first
// level of game objects in a hierarchy whose script components reference one another, written
// as "mainData" with the scripts in "sharedassets0.assets". Tests and game makers describe a
// level in code; the scripts' assembly is compiled elsewhere and copied beside the engine's.
#pragma once

#include <string>
#include <vector>

class DataFileBuilder;
class MonoBehaviour;
class PreloadData;
class Object;
class Transform;
namespace Korva
{
class Component;
class GameObject;
}

// The settings objects at path IDs 1 to 5 (player, input, build with its level names, graphics,
// quality): a small window without the resolution dialog, the log on the console.
struct GameSettings
{
    std::vector<std::string> levels;
    int screenWidth = 320;
    int screenHeight = 240;
    // A development build starts the editor connection; a release build opens no socket.
    bool developmentBuild = false;
    // 0 never shows the start-up dialog, 1 at every launch, 2 with the option key held.
    int displayResolutionDialog = 0;
};
void AddGameSettings(DataFileBuilder& builder, const GameSettings& settings);

// A fresh object of the class, made on the main thread for writing.
Object* ProduceForWriting(int classID);

// A game object written at consecutive path IDs from firstPathID: the game object, its Transform,
// then its other components in order. Its script component, when given, is mapped to the path ID
// after them, for the caller to write with its stored fields; that path ID.
int AddGameObjectForWriting(DataFileBuilder& builder, int firstPathID, Korva::GameObject& gameObject, Transform& transform,
    const std::vector<Korva::Component*>& components, const MonoBehaviour* script);

// Script assets of the classes of one assembly at path IDs 2 and on, listed in the preload data.
void AddScriptAssets(DataFileBuilder& builder, PreloadData& preload, const std::string& assembly, const std::vector<std::string>& classes);

// A reference field of a game object's script: the field's name as the script declares it and
// the game object whose script component it holds (an index into the level's list, -1: null).
struct ScriptFieldReference
{
    std::string field;
    int target = -1;
};

struct ScriptedGameObject
{
    std::string name;
    // An index into the level's list, before this one; -1 for a root.
    int parent = -1;
    bool active = true;
    // An index into the level's script classes; -1 for a game object without a script.
    int script = -1;
    // The script's reference fields in declaration order.
    std::vector<ScriptFieldReference> references;
};

// A script stored in another file of the data folder, listed with the game's scripts.
struct ExternalScript
{
    std::string file;
    int pathID = 0;
    std::string assembly;
};

struct ScriptedLevel
{
    // The assembly in "Managed" that holds the script classes.
    std::string assembly;
    std::vector<std::string> scriptClasses;
    std::vector<ScriptedGameObject> gameObjects;
    // Level names after this one (their files are written elsewhere) and scripts of theirs.
    std::vector<std::string> laterLevels;
    std::vector<ExternalScript> laterScripts;
    // The player setting of the start-up dialog (GameSettings).
    int displayResolutionDialog = 0;
};

// Writes "mainData" and "sharedassets0.assets" into the data folder; false when a file cannot
// be written or the description is inconsistent (an index out of range, a parent after its
// child), with the reason on standard error.
bool WriteScriptedGameData(const std::string& dataFolder, const ScriptedLevel& level);
