// A first level with one object of each newer asset kind, written as the "mainData" of a copy of
// the sample game's folder: its settings and scripts stay the sample's, its mover still loads
// the second level. Hostile games change one stored field of one object, as another writer of
// the stored form could; the whole-folder mutation fuzzer mutates the folder as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The path IDs of the objects a change can name.
enum EveryAssetKindPathID : int64_t
{
    kEveryKindPhysics2DSettings = 30,
    kEveryKindTimeManager = 31,
    kEveryKindAudioManager = 32,
    kEveryKindPhysicsManager = 33,
    kEveryKindNavMeshSettings = 34,
    kEveryKindTerrainData = 40,
    kEveryKindNavMesh = 41,
    // The text mesh's dynamic font, found among the system's fonts by its family, its atlas
    // texture and its material.
    kEveryKindFont = 42,
    kEveryKindFontTexture = 43,
    kEveryKindFontMaterial = 44,
    // Each root: its game object, its Transform, then its components in order.
    kEveryKindBody2D = 50,        // Rigidbody2D at 52, BoxCollider2D at 53
    kEveryKindParticles = 60,     // ParticleSystem at 62, ParticleSystemRenderer at 63
    kEveryKindTerrain = 70,       // TerrainCollider at 72
    kEveryKindAgent = 80,         // NavMeshAgent at 82
    kEveryKindText = 90,          // TextMesh at 92, MeshRenderer at 93
    // A circle collider made on no game object, for a change that names one.
    kEveryKindLooseCollider = 99,
    kEveryKindAudioClip = 100,
    kEveryKindMesh = 101,
    kEveryKindMovieTexture = 102,
    kEveryKindAnimationClip = 103,
    kEveryKindAnimatorController = 104,
    kEveryKindAvatar = 105,
    kEveryKindSpeaker = 110,      // AudioSource at 112, playing the audio clip in 3D
    kEveryKindListener = 120,     // AudioListener at 122
    kEveryKindRock = 130,         // MeshCollider at 132, of the mesh
    kEveryKindCharacter = 140,    // Animator at 142; its bones from 150, a game object and a Transform each
};

// A stored field of the object at the path ID, by its path of names ("InitialModule.rate"; an
// array's element by its index, "m_Component[0].second.m_PathID"), set to the value in the
// field's own stored type.
struct StoredFieldChange
{
    int64_t pathID = 0;
    std::string field;
    double value = 0.0;
};

// Writes the first level to path; false, with the reason on standard error, when a change names
// no stored field or the file cannot be written.
bool WriteEveryAssetKindMainData(const std::string& path, const std::vector<StoredFieldChange>& changes = {});
