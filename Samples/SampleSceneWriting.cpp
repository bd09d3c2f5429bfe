// The sample builder's shared scene writing: stand-ins, root game objects, poses.
#include "Samples/SampleSceneWriting.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/ScriptedGameData.h"
#include "Tools/DataFolderBuilder/StoredMaterial.h"

namespace
{
int gStandInID = -2000000;
}

// Asking twice for the same pair gives two different IDs, both mapped to that pair. The mapping
// goes only to the builder passed in, so an ID has meaning only for the file that builder writes.
int StandIn(DataFileBuilder& builder, int fileID, int pathID)
{
    // Stepping before use makes the first ID -2000002, and every later one is also negative and
    // even.
    gStandInID -= 2;
    builder.MapInstanceID(gStandInID, fileID, pathID);
    return gStandInID;
}

// The components become part of a temporary game object that is destroyed before the return, so
// callers must not use those pointers again. With firstPathID 10, two components and a script, the
// object takes 10, its Transform 11, the components 12 and 13, the script 14, and the result is
// 15.
int AddRoot(DataFileBuilder& builder, int firstPathID, const char* name, const Vector3f& position, const Quaternionf& rotation,
    const Vector3f& scale, const std::vector<Korva::Component*>& components, const ScriptReference* script)
{
    Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(ProduceForWriting(kGameObjectClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform = static_cast<Transform*>(ProduceForWriting(kTransformClassID));
    transform->SetLocalPosition(position);
    transform->SetLocalRotation(rotation);
    transform->SetLocalScale(scale);
    gameObject->AddComponentInternal(transform);
    for (Korva::Component* component : components)
        gameObject->AddComponentInternal(component);
    MonoBehaviour* behaviour = nullptr;
    if (script != nullptr)
    {
        // This behaviour gives the game object a component entry for the script; the data stored
        // at its path ID comes from the StoredScriptComponent below.
        behaviour = static_cast<MonoBehaviour*>(ProduceForWriting(kMonoBehaviourClassID));
        gameObject->AddComponentInternal(behaviour);
    }
    gameObject->Activate();
    int pathID = AddGameObjectForWriting(builder, firstPathID, *gameObject, *transform, components, behaviour);
    if (behaviour != nullptr)
    {
        StoredScriptComponent stored;
        stored.m_GameObject = gameObject;
        stored.m_Script = StandIn(builder, script->fileID, script->pathID);
        stored.m_References = script->references;
        // Scripts with reference fields differ in their stored fields: each gets a type of its own.
        const int32_t typeKey = script->references.empty() ? DataFileBuilder::kTypeKeyIsClassID : -2 - script->pathID;
        // A script at path ID 5 with reference fields gets type key -7. The increment moves the
        // result past the script component.
        builder.AddValue(pathID++, kMonoBehaviourClassID, "MonoBehaviour", stored, typeKey);
    }
    // Comes after the last write, because the stored script component still points at the game
    // object.
    DestroyObjectHighLevel(gameObject, true);
    return pathID;
}

void AddSampleMaterial(DataFileBuilder& builder, PreloadData& preload, int pathID, const char* name, int shaderFileID, int shaderPathID,
    const ColorRGBAf& color, int texturePathID)
{
    StoredMaterial material;
    material.m_Name = name;
    material.m_Shader = StandIn(builder, shaderFileID, shaderPathID);
    // Without a texture, the material gets no _MainTex entry at all.
    if (texturePathID != 0)
    {
        KorvaTexEnv mainTexture;
        mainTexture.m_Texture = StandIn(builder, 0, texturePathID);
        material.m_SavedProperties.m_TexEnvs[Tintcraft::FastPropertyName("_MainTex")] = mainTexture;
    }
    material.m_SavedProperties.m_Colors[Tintcraft::FastPropertyName("_Color")] = KorvaStoredColor(color);
    builder.AddValue(pathID, kMaterialClassID, "Material", material);
    preload.m_Assets.push_back(PPtr<Object>(StandIn(builder, 0, pathID)));
}

// Nothing here frees the two components; passing them to AddRoot hands them over.
std::vector<Korva::Component*> MeshComponents(DataFileBuilder& builder, int meshFileID, int meshPathID, int materialFileID, int materialPathID)
{
    MeshFilter* filter = ProduceReset<MeshFilter>(kMeshFilterClassID);
    filter->SetSharedMesh(PPtr<Mesh>(StandIn(builder, meshFileID, meshPathID)));
    MeshRenderer* renderer = ProduceReset<MeshRenderer>(kMeshRendererClassID);
    // The slot has to exist before material 0 is assigned.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Korva::Material>(StandIn(builder, materialFileID, materialPathID)), 0);
    return { filter, renderer };
}

// The direction need not be of unit length: (0, 0, 5) gives the same result as (0, 0, 1).
Quaternionf Facing(const Vector3f& direction)
{
    Quaternionf rotation = Quaternionf::identity;
    LookRotationToQuaternion(Normalize(direction), Vector3f(0.0f, 1.0f, 0.0f), &rotation);
    return rotation;
}

Quaternionf Yaw(float degrees)
{
    // A quaternion holds half the angle, hence 360 rather than 180: 90 degrees gives about 0.785
    // radians and the rotation (0, 0.707, 0, 0.707).
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half));
}
