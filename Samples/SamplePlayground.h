// The sample's playground, beside the lit scene of its first level: a bouncing ball that plays a
// sound as it lands, falling crates, a particle fountain, a terrain patch, an agent walking a
// navigation path, the on-screen display and the reporter that logs what each of them did.
#pragma once

#include <string>

class DataFileBuilder;
class PreloadData;

// Path IDs of the first level's assets in "sharedassets0.assets", after its scripts.
enum SampleAssetPathID
{
    kSampleTexturePathID = 40,
    kSampleMaterialPathID,
    kSampleBallMaterialPathID,
    kSampleCrateMaterialPathID,
    kSampleAgentMaterialPathID,
    kSampleParticleShaderPathID,
    kSampleParticleMaterialPathID,
    kSampleTerrainShaderPathID,
    kSampleTerrainMaterialPathID,
    kSampleBouncyPathID,
    kSampleBounceClipPathID,
    kSampleTurnClipPathID,
    kSampleNavMeshPathID,
    // The terrain engine's shaders after its first pass, in the order of kTerrainEngineShaderNames.
    kSampleTerrainPartShaderPathID
};

// The first level's scripts, in the order of their path IDs in "sharedassets0.assets" from 2 on.
enum SampleScriptPathID
{
    kSampleMoverScript = 2,
    kSampleReporterScript,
    kSampleFrameLoggerScript,
    kSampleBallScript,
    kSampleFountainScript,
    kSampleWalkerScript,
    kSampleTerrainScript,
    kSampleHudScript,
    kSampleScriptEnd
};

// The playground's assets in the first level's shared assets (file ID 1 there: the built-in
// extra file; 0: itself): its materials and shaders (texts from the sample's shader folder and
// the project's "Diffuse"), the bouncy physics material, the bounce sound, the cube's turning
// clip and the navigation mesh. False (logged) when a shader text cannot be read.
bool AddPlaygroundAssets(DataFileBuilder& builder, PreloadData& preload, const std::string& sampleShaderFolder, const std::string& diffuseShaderText);

// The shader registry of mainData: the terrain engine's shader names, which it looks up by name,
// and the sample's shaders of those names in sharedassets0 (file ID 1).
void AddPlaygroundShaderRegistry(DataFileBuilder& builder, int pathID);

// The playground's game objects in the first level, from firstPathID on, and the level's
// navigation settings at settingsPathID; sharedassets0 is file ID 1 and the default resources
// file ID 3 of the level's file.
void AddPlayground(DataFileBuilder& builder, int firstPathID, int settingsPathID);

namespace Korva
{
class Component;
}
// The cube's Animation component, playing the turning clip in a loop from the start.
Korva::Component* MakeTurningAnimation(DataFileBuilder& builder);
