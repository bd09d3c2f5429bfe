// What the sample's builder shares between its scenes: objects made for writing, stand-in
// instance IDs for references into other files, and root game objects written with their
// components and, when given, a script component with its reference fields.
#pragma once

#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Tools/DataFolderBuilder/ScriptedGameData.h"
#include "Tools/DataFolderBuilder/StoredScriptObjects.h"

class DataFileBuilder;
class PreloadData;
class Object;
namespace Korva
{
class Component;
}

template<class T>
T* ProduceReset(int classID)
{
    T* object = static_cast<T*>(ProduceForWriting(classID));
    object->Reset();
    return object;
}

// An instance ID that only stands for (fileID, pathID) while the builder writes its file.
int StandIn(DataFileBuilder& builder, int fileID, int pathID);

// Where a script component's script is stored, (file ID, path ID) in the writing file's terms,
// and the script's reference fields in declaration order.
struct ScriptReference
{
    int fileID;
    int pathID;
    std::vector<StoredScriptReference> references;
};

// A root game object with a Transform at the pose and then the components made in code, written
// at firstPathID and the IDs after it in that order; a script component, when given, comes last.
// Everything made here is destroyed once written. Answers the first path ID after them.
int AddRoot(DataFileBuilder& builder, int firstPathID, const char* name, const Vector3f& position, const Quaternionf& rotation,
    const Vector3f& scale, const std::vector<Korva::Component*>& components, const ScriptReference* script = nullptr);

// A mesh filter of the mesh at (meshFileID, meshPathID) and a mesh renderer of the material at
// (materialFileID, materialPathID), for a root game object to draw with.
std::vector<Korva::Component*> MeshComponents(DataFileBuilder& builder, int meshFileID, int meshPathID, int materialFileID, int materialPathID);

// A material of the writing file at pathID on the shader at (shaderFileID, shaderPathID), tinted
// by the colour and, when texturePathID is not 0, textured by that texture of the same file;
// listed in the preload data.
void AddSampleMaterial(DataFileBuilder& builder, PreloadData& preload, int pathID, const char* name, int shaderFileID, int shaderPathID,
    const ColorRGBAf& color, int texturePathID = 0);

// The rotation that turns the forward axis (+z) along the direction, the up axis upwards.
Quaternionf Facing(const Vector3f& direction);
// A turn about the vertical axis by the angle in degrees.
Quaternionf Yaw(float degrees);
