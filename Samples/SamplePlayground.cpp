// The sample's playground: the components a game maker adds in the editor, made in code and
// written with the engine's own transfer functions, and the assets they use.
#include "Samples/SamplePlayground.h"

#include <cmath>
#include <cstdio>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Samples/SampleSceneWriting.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"
#include "Tools/DataFolderBuilder/StoredAudioClip.h"
#include "Tools/DataFolderBuilder/StoredNavMesh.h"
#include "Tools/DataFolderBuilder/StoredShader.h"

namespace
{
// File IDs in the first level's own file and in its shared assets.
const int kSharedAssetsFileID = 1;
// File IDs follow the order of the AddExternal calls in WriteMainData: "sharedassets0.assets" is
// 1, "sharedassets1.assets" is 2 and the default resources are 3. Reordering those calls means
// changing this number too.
const int kDefaultResourcesFileID = 3;
// The same number as kSharedAssetsFileID, but counted in another file's list: it holds inside the
// first level's shared assets, where WriteSharedAssets adds the extra resources as the sole
// external.
const int kExtraResourcesFileID = 1;
// Has to match the path ID under which WriteBuiltinExtraResources stores the shader.
const int kDiffuseShaderPathID = 1;
// Built-in meshes of the default resources file.
const int kSphereMeshPathID = 10200;
const int kCubeMeshPathID = 10202;
const int kCapsuleMeshPathID = 10205;

const char kParticleShaderFile[] = "SampleParticle.shader";
const char kTerrainPartShaderFile[] = "SampleTerrainPart.shader";
// The terrain's first pass, then the shaders it looks up after it.
const char kTerrainFirstPassShader[] = "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass";
// The order carries meaning. Entry 0 must stay the add pass, since AddPlaygroundAssets names it in
// the first pass's text and lists its object as a dependency. Entry i is stored at
// kSampleTerrainPartShaderPathID + i, and the registry counts the same way.
const char* const kTerrainEngineShaderNames[] = { "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/BillboardTree",
    "Hidden/TerrainEngine/Details/Vertexlit", "Hidden/TerrainEngine/Details/WavingDoublePass", "Hidden/TerrainEngine/Details/BillboardWavingDoublePass" };
const int kTerrainEngineShaderCount = sizeof(kTerrainEngineShaderNames) / sizeof(kTerrainEngineShaderNames[0]);

// The turning clip: a full turn about the vertical every two seconds, from the cube's pose.
const float kTurnSeconds = 2.0f;
// Equals the Yaw(20.0f) that AddLitScene gives the cube, so the cube does not jump when the clip
// starts.
const float kTurnStartDegrees = 20.0f;

// Writes the shader as a plain stored value, so no live Shader object is made. The dependency IDs
// are instance IDs, as StandIn returns them, not path IDs, and their order is kept in the file.
// The preload entry uses file ID 0, which means the file being written.
void AddShader(DataFileBuilder& builder, PreloadData& preload, int pathID, const char* name, const std::string& text, const std::vector<int>& dependencyIDs)
{
    StoredShader shader;
    shader.m_Name = name;
    shader.m_Script = KorvaStr(text.data(), text.size());
    for (int dependency : dependencyIDs)
        shader.m_Dependencies.push_back(PPtr<Shader>(dependency));
    builder.AddValue(pathID, kShaderClassID, "Shader", shader);
    preload.m_Assets.push_back(PPtr<Object>(StandIn(builder, 0, pathID)));
}

// The text under another shader name, with the dependencies' lines before its fallback; false
// when the text has no name or no closing fallback to put them before.
bool RenamedShaderText(const std::string& source, const std::string& name, const std::string& dependencies, std::string& text)
{
    // Eight characters with the quote. For a text starting with Shader "Diffuse", named is 0 and
    // the search for the closing quote starts at 8 and finds it at 15, so the piece from 8 to 14
    // is what gets replaced.
    const std::string opening = "Shader \"";
    const std::string fallback = "\tFallback Off\n}";
    const size_t named = source.find(opening);
    const size_t nameEnd = named != std::string::npos ? source.find('"', named + opening.size()) : std::string::npos;
    // Searched from the end, so an earlier match inside the text is passed over. The match is
    // exact: one tab, a bare line feed and the brace in the first column, so a shader file with
    // other indentation or line endings is turned down.
    const size_t end = source.rfind(fallback);
    // A missing opening also ends up here, as it leaves nameEnd at npos. The last test keeps end -
    // nameEnd from wrapping round, which would copy the rest of the text and then its tail again.
    if (nameEnd == std::string::npos || end == std::string::npos || end < nameEnd)
        return false;
    // The piece copied from nameEnd begins with the old closing quote, so the new name needs none
    // of its own.
    text = source.substr(0, named) + opening + name + source.substr(nameEnd, end - nameEnd) + dependencies + source.substr(end);
    return true;
}

// Builds the clip in the shared assets that MakeTurningAnimation refers to from the main data.
// Both use kSampleTurnClipPathID and nothing else links them, so the two must change together.
void AddTurnClip(DataFileBuilder& builder, PreloadData& preload)
{
    AnimationClip* clip = ProduceReset<AnimationClip>(kAnimationClipClassID);
    clip->SetName("Turn");
    clip->SetWrapMode(2); // loop
    clip->SetSampleRate(30.0f);
    // Keys every quarter turn, their slopes those of the even turn, so it keeps its speed.
    const float radiansPerSecond = 2.0f * 3.14159265f / kTurnSeconds;
    AnimationCurveTpl<Quaternionf> turn;
    for (int quarter = 0; quarter <= 4; ++quarter)
    {
        // A quaternion holds half the angle, hence 360 where degrees to radians would have 180.
        // The halves run from 10 degrees at time 0 to 190 degrees at 2 seconds. The last key is
        // thus the first one negated, which is the same pose, and the signs run on smoothly
        // instead of flipping between keys.
        const float half = (kTurnStartDegrees + 90.0f * quarter) * 3.14159265f / 360.0f;
        KeyframeTpl<Quaternionf> key(kTurnSeconds * quarter / 4.0f, Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half)));
        // The derivatives of sin(half) and cos(half), where half grows at half the turning speed:
        // pi / 2, about 1.571 per second. At the first key that gives a y slope of 0.985 * 1.571,
        // about 1.547, and a w slope of about -0.273.
        key.inSlope = key.outSlope = Quaternionf(0.0f, std::cos(half) * radiansPerSecond / 2.0f, 0.0f, -std::sin(half) * radiansPerSecond / 2.0f);
        turn.AddKey(key);
    }
    turn.SetPreInfinity(2);
    turn.SetPostInfinity(2);
    clip->AddRotationCurve(turn, KorvaStr(""));
    builder.MapInstanceID(clip->GetInstanceID(), 0, kSampleTurnClipPathID);
    builder.AddObject(kSampleTurnClipPathID, *clip);
    preload.m_Assets.push_back(PPtr<Object>(StandIn(builder, 0, kSampleTurnClipPathID)));
    DestroySingleObject(clip);
}

// A game object drawn with a built-in mesh and a material of the shared assets.
std::vector<Korva::Component*> Drawn(DataFileBuilder& builder, int meshPathID, int materialPathID)
{
    // Fits only a builder with the main data's externals. In the shared assets file ID 1 is the
    // extra resources file and there is no file ID 3.
    return MeshComponents(builder, kDefaultResourcesFileID, meshPathID, kSharedAssetsFileID, materialPathID);
}

// AddRoot takes the result by pointer, so callers keep it in a named local until that call is
// done.
ScriptReference Script(int pathID, std::vector<StoredScriptReference> references = {})
{
    return ScriptReference { kSharedAssetsFileID, pathID, std::move(references) };
}
}

// The preload list is filled here but written by WriteSharedAssets after this returns, so an asset
// pushed here still gets into it. On false some assets may already be in the builder;
// WriteSharedAssets then does not write the file.
bool AddPlaygroundAssets(DataFileBuilder& builder, PreloadData& preload, const std::string& sampleShaderFolder, const std::string& diffuseShaderText)
{
    std::string particleText, partText;
    for (const auto& file : { std::make_pair(kParticleShaderFile, &particleText), std::make_pair(kTerrainPartShaderFile, &partText) })
    {
        const std::string path = AppendPathName(sampleShaderFolder, file.first);
        if (!ReadStringFromFile(file.second, path))
        {
            fprintf(stderr, "KorvaSampleBuilder: could not read the shader %s\n", path.c_str());
            return false;
        }
    }
    // The first pass is the project's "Diffuse" under the terrain engine's name, naming its add
    // pass and its far base map's shader as the terrain engine asks of its shaders.
    std::string terrainText;
    // The add pass is named from the table, so this line follows a change of entry 0. "Diffuse" is
    // the name under which the far base map's shader is looked up.
    const std::string terrainDependencies = std::string("\tDependency \"AddPassShader\" = \"") + kTerrainEngineShaderNames[0] + "\"\n\tDependency \"BaseMapShader\" = \"Diffuse\"\n";
    if (!RenamedShaderText(diffuseShaderText, kTerrainFirstPassShader, terrainDependencies, terrainText))
    {
        fprintf(stderr, "KorvaSampleBuilder: the Diffuse shader's text has no name or fallback to make the terrain's shader from\n");
        return false;
    }
    for (int i = 0; i < kTerrainEngineShaderCount; ++i)
    {
        std::string text;
        // One source text serves all five names, with no dependency lines added. The name inside
        // the text and the stored name passed to AddShader come from the same entry and so agree.
        if (!RenamedShaderText(partText, kTerrainEngineShaderNames[i], "", text))
        {
            fprintf(stderr, "KorvaSampleBuilder: %s has no name or fallback\n", kTerrainPartShaderFile);
            return false;
        }
        AddShader(builder, preload, kSampleTerrainPartShaderPathID + i, kTerrainEngineShaderNames[i], text, {});
    }
    const int diffuse = StandIn(builder, kExtraResourcesFileID, kDiffuseShaderPathID);
    AddSampleMaterial(builder, preload, kSampleBallMaterialPathID, "Ball", kExtraResourcesFileID, kDiffuseShaderPathID, ColorRGBAf(0.9f, 0.15f, 0.1f, 1.0f));
    // The texture is the one AddSceneAssets has stored in this same file before calling here.
    AddSampleMaterial(builder, preload, kSampleCrateMaterialPathID, "Crate", kExtraResourcesFileID, kDiffuseShaderPathID, ColorRGBAf(1.0f, 0.75f, 0.45f, 1.0f),
        kSampleTexturePathID);
    AddSampleMaterial(builder, preload, kSampleAgentMaterialPathID, "Agent", kExtraResourcesFileID, kDiffuseShaderPathID, ColorRGBAf(0.95f, 0.85f, 0.1f, 1.0f));
    AddShader(builder, preload, kSampleParticleShaderPathID, "Sample/Particle", particleText, {});
    // File ID 0, unlike the materials above, because this shader was added to the same file just
    // before.
    AddSampleMaterial(builder, preload, kSampleParticleMaterialPathID, "Spray", 0, kSampleParticleShaderPathID, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // The add pass first, then "Diffuse": the same two shaders, in the same order, as the
    // Dependency lines put into the text.
    AddShader(builder, preload, kSampleTerrainShaderPathID, kTerrainFirstPassShader, terrainText, { StandIn(builder, 0, kSampleTerrainPartShaderPathID), diffuse });
    AddSampleMaterial(builder, preload, kSampleTerrainMaterialPathID, "Meadow", 0, kSampleTerrainShaderPathID, ColorRGBAf(0.35f, 0.75f, 0.3f, 1.0f));

    PhysicMaterial* bouncy = ProduceReset<PhysicMaterial>(kPhysicMaterialClassID);
    bouncy->SetName("Bouncy");
    bouncy->SetBounciness(0.6f);
    // Of two touching surfaces the larger bounciness counts, so the ball keeps at least its 0.6 on
    // a ground that has less.
    bouncy->SetBounceCombine(PhysicMaterial::kMaximum);
    builder.AddObject(kSampleBouncyPathID, *bouncy);
    preload.m_Assets.push_back(PPtr<Object>(StandIn(builder, 0, kSampleBouncyPathID)));
    DestroySingleObject(bouncy);

    StoredAudioClip bounce;
    bounce.m_Name = "Bounce";
    bounce.m_AudioData = MakeFadingToneWave(660.0f, 0.15f, 22050);
    builder.AddValue(kSampleBounceClipPathID, kAudioClipClassID, "AudioClip", bounce);
    preload.m_Assets.push_back(PPtr<Object>(StandIn(builder, 0, kSampleBounceClipPathID)));

    AddTurnClip(builder, preload);

    // Four by four unit squares from the origin, on the plane's top.
    if (!AddStoredNavMesh(builder, kSampleNavMeshPathID, "Meadow Paths", MakeNavMeshQuadGridSet(4)))
        return false;
    preload.m_Assets.push_back(PPtr<Object>(StandIn(builder, 0, kSampleNavMeshPathID)));
    return true;
}

// Refers to the clip by file and path ID only, so it works although the main data is written
// before the shared assets. The component is handed to the caller, who puts it among the cube's
// components.
Korva::Component* MakeTurningAnimation(DataFileBuilder& builder)
{
    Animation* animation = ProduceReset<Animation>(kAnimationClassID);
    const PPtr<AnimationClip> turn(StandIn(builder, kSharedAssetsFileID, kSampleTurnClipPathID));
    animation->SetClip(turn);
    Animation::Animations clips;
    clips.push_back(turn);
    animation->SetClips(clips);
    animation->SetPlayAutomatically(true);
    return animation;
}

// The path ID must be free in the main data: WriteMainData passes 16, between the mover's 10 to 12
// and the lit scene, which starts at 20.
void AddPlaygroundShaderRegistry(DataFileBuilder& builder, int pathID)
{
    ScriptMapper* registry = ProduceReset<ScriptMapper>(kScriptMapperClassID);
    registry->AddBuiltinShader(KorvaStr(kTerrainFirstPassShader), PPtr<Shader>(StandIn(builder, kSharedAssetsFileID, kSampleTerrainShaderPathID)));
    for (int i = 0; i < kTerrainEngineShaderCount; ++i)
        registry->AddBuiltinShader(KorvaStr(kTerrainEngineShaderNames[i]), PPtr<Shader>(StandIn(builder, kSharedAssetsFileID, kSampleTerrainPartShaderPathID + i)));
    builder.AddObject(pathID, *registry);
    DestroySingleObject(registry);
}

// Objects are numbered in a chain: AddRoot returns the next free path ID, which the next root
// starts from. A component added to one root therefore shifts the IDs of the roots after it. The
// navigation settings stay outside the chain and take settingsPathID.
void AddPlayground(DataFileBuilder& builder, int firstPathID, int settingsPathID)
{
    int pathID = firstPathID;
    {
        // The ball: a small red sphere, bouncy, with the sound its script plays as it lands.
        std::vector<Korva::Component*> components = Drawn(builder, kSphereMeshPathID, kSampleBallMaterialPathID);
        SphereCollider* collider = ProduceReset<SphereCollider>(kSphereColliderClassID);
        collider->SetMaterial(PPtr<PhysicMaterial>(StandIn(builder, kSharedAssetsFileID, kSampleBouncyPathID)));
        components.push_back(collider);
        components.push_back(ProduceReset<Rigidbody>(kRigidbodyClassID));
        AudioSource* source = ProduceReset<AudioSource>(kAudioSourceClassID);
        source->SetPlayOnAwake(false);
        components.push_back(source);
        // The clip is given to the script under the name "bounce"; the audio source itself is
        // stored without one being set here.
        const ScriptReference ball = Script(kSampleBallScript, { { "bounce", "AudioClip", PPtr<Object>(StandIn(builder, kSharedAssetsFileID, kSampleBounceClipPathID)) } });
        pathID = AddRoot(builder, pathID, "Ball", Vector3f(0.1f, 1.6f, -1.1f), Quaternionf::identity, Vector3f(0.5f, 0.5f, 0.5f), components, &ball);
    }
    // Three crates dropped one above the other, a little apart, so that each lands on the one below.
    const Vector3f crates[] = { Vector3f(1.9f, 0.5f, -0.9f), Vector3f(1.95f, 1.2f, -0.85f), Vector3f(1.87f, 1.9f, -0.93f) };
    const char* const crateNames[] = { "Crate 1", "Crate 2", "Crate 3" };
    // At a scale of 0.4 a crate reaches 0.2 above and below its centre. The lowest spans 0.3 to
    // 0.7, the next 1.0 to 1.4 and the top one starts at 1.7, so each gap is 0.3. The yaws are 0,
    // 10 and 20 degrees.
    for (int i = 0; i < 3; ++i)
    {
        std::vector<Korva::Component*> components = Drawn(builder, kCubeMeshPathID, kSampleCrateMaterialPathID);
        components.push_back(ProduceReset<BoxCollider>(kBoxColliderClassID));
        components.push_back(ProduceReset<Rigidbody>(kRigidbodyClassID));
        pathID = AddRoot(builder, pathID, crateNames[i], crates[i], Yaw(10.0f * i), Vector3f(0.4f, 0.4f, 0.4f), components);
    }
    {
        // The fountain sprays upwards: its cone faces along +z, turned here to +y.
        ParticleSystem* system = ProduceReset<ParticleSystem>(kParticleSystemClassID);
        ParticleSystemRenderer* renderer = ProduceReset<ParticleSystemRenderer>(kParticleSystemRendererClassID);
        // The slot has to exist before SetMaterial fills slot 0.
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Korva::Material>(StandIn(builder, kSharedAssetsFileID, kSampleParticleMaterialPathID)), 0);
        const ScriptReference fountain = Script(kSampleFountainScript);
        // The quaternion is a turn of -90 degrees about x: sine and cosine of 45 degrees are both
        // 0.7071, and the minus sign makes +z point to +y rather than down.
        pathID = AddRoot(builder, pathID, "Fountain", Vector3f(-1.7f, 0.0f, 1.8f), Quaternionf(-0.70710678f, 0.0f, 0.0f, 0.70710678f), Vector3f::one,
            { system, renderer }, &fountain);
    }
    {
        // The walker: a small capsule on the navigation mesh.
        std::vector<Korva::Component*> components = Drawn(builder, kCapsuleMeshPathID, kSampleAgentMaterialPathID);
        components.push_back(ProduceReset<NavMeshAgent>(kNavMeshAgentClassID));
        const ScriptReference walker = Script(kSampleWalkerScript);
        // The start must lie on the navigation mesh, which covers 0 to 4 in x and z. It is also
        // still on the visible plane, which at half scale ends at x 2.5 and z 3.
        pathID = AddRoot(builder, pathID, "Agent", Vector3f(2.3f, 0.0f, 2.9f), Quaternionf::identity, Vector3f(0.3f, 0.3f, 0.3f), components, &walker);
    }
    {
        // The terrain patch left of the plane; its script makes the heights and the component.
        const ScriptReference terrain = Script(kSampleTerrainScript, { { "meadow", "Material", PPtr<Object>(StandIn(builder, kSharedAssetsFileID, kSampleTerrainMaterialPathID)) } });
        pathID = AddRoot(builder, pathID, "Terrain", Vector3f(-5.8f, 0.0f, -1.0f), Quaternionf::identity, Vector3f::one, {}, &terrain);
    }
    const ScriptReference hud = Script(kSampleHudScript);
    pathID = AddRoot(builder, pathID, "HUD", Vector3f::zero, Quaternionf::identity, Vector3f::one, {}, &hud);
    const ScriptReference reporter = Script(kSampleReporterScript);
    // The last root, so the returned ID is dropped; a root added after it would have to take that
    // ID.
    AddRoot(builder, pathID, "Reporter", Vector3f::zero, Quaternionf::identity, Vector3f::one, {}, &reporter);

    // Belongs to the level and not to a game object, so it is written as an object of its own.
    // Without it the level would hold no reference to the mesh the walker moves on.
    NavMeshSettings* settings = ProduceReset<NavMeshSettings>(kNavMeshSettingsClassID);
    settings->SetNavMesh(PPtr<NavMesh>(StandIn(builder, kSharedAssetsFileID, kSampleNavMeshPathID)));
    builder.AddObject(settingsPathID, *settings);
    DestroySingleObject(settings);
}
