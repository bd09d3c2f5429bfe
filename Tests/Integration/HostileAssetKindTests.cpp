// Games whose first level holds one object of each newer asset kind, or the sample game itself,
// with one stored field (or a few of different objects, each named by its own line) set to a
// value the engine is least ready for, as another writer of the stored form could store it. Each
// is a copy of the sample game's folder, played in batch mode by the player (KORVA_TEST_PLAYER,
// when set, names another build of it), several at once: it must end by itself with status 0 or
// 1 within 30 s and 2 GB, with one line naming each field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "Tests/Framework/GameFolderPlays.h"
#include "Tests/Integration/PlayableGameFolderTest.h"
#include "Tests/Framework/PlayerRun.h"
#include "Tests/Framework/TestBuildFolder.h"
#include "Tests/Integration/SampleGameLogChecks.h"
#include "Tools/DataFolderBuilder/DataFileFieldChange.h"
#include "Tools/DataFolderBuilder/EveryAssetKindGame.h"

namespace fs = std::filesystem;

namespace
{
// Parts of text that no play's log may hold, matched as written, case included. The exit status
// can't stand in for them: AddressSanitizer ends a process with status 1 by default, which the
// hostile plays accept, and a "runtime error:" report of the undefined behaviour sanitizer by
// default lets the process go on, perhaps to status 0.
const char* const kAssetKindCrashMarks[] = { "ERROR: AddressSanitizer", "runtime error:", "Native stacktrace", "Assertion" };
// A play still running after this long is killed.
const int kAssetKindPlayBoundSeconds = 60;
// Stored values are given as doubles, which hold every 32-bit integer exactly, so 2147483647.0 and
// NaN can stand in the same column of the tables. NaN equals nothing, itself included, so the
// tests look for the logged word "nan" and never compare the value.
const double kStoredNaN = std::numeric_limits<double>::quiet_NaN();
// Used with a minus sign for the other end of the range; the player's lines show the two as "inf"
// and "-inf".
const double kStoredInfinity = std::numeric_limits<double>::infinity();

// One row of the table of single changes. The test turns each row into a HostilePlay with one
// change, one line and no sample file, so these changes are made in the every-asset-kind level.
struct HostileStoredField
{
    // Shown in failure messages only, where it tells which of the many plays went wrong; it has no
    // effect on the game.
    const char* name;
    // In order: the object's path ID, the field's path and the new number. A path goes into
    // members with dots and into arrays with brackets, as in "m_Component[0].second.m_PathID". The
    // kEveryKind IDs used with an offset belong to a game object, with its components behind it:
    // kEveryKindBody2D + 1 is the Transform of 'Body 2D', + 2 its Rigidbody2D and + 3 its
    // BoxCollider2D.
    StoredFieldChange change;
    // A part of the one line the player must log about it.
    const char* line;
};

// Independent changes of different objects, each with the part of its own one line; made in the
// every-asset-kind level, or in a file of the sample game's own data folder.
struct HostilePlay
{
    // Copied from the row's name for a single change, or given directly for a combined play;
    // Prepare puts it in front of its own failures too.
    std::string name;
    // All of them go into one game folder, so they must not disturb each other: a change that made
    // the engine drop another change's object could keep that one's line out of the log.
    std::vector<StoredFieldChange> changes;
    // Each entry is looked for on its own in the whole log, so the order doesn't matter. A null
    // entry asks for no line: the play must then only meet the other checks.
    std::vector<const char*> lines;
    // Null means the every-asset-kind level is written in place of mainData; otherwise this is a
    // file name below the Data folder, and the copied file is changed where it stands. The default
    // lets a row leave it out.
    const char* sampleFile = nullptr;
};


// Turns HostilePlay descriptions into games that can be played: PlayEach gives every play an index
// and a folder, and Prepare makes that play's changes in the folder's data before the player
// starts. Prepare is static and takes all it needs as parameters, so preparing one play touches no
// state of the fixture or of another play.
class HostileAssetKinds : public PlayableGameFolderTest
{
protected:
    // GoogleTest calls this before each test; the first test writes its level into m_Game, so the
    // folder has to exist by then.
    void SetUp() override { MakeGameFolder(); }

    // Each play's changes are made in a game folder of its own, and a few play at once.
    std::vector<GameFolderPlay> PlayEach(const std::vector<HostilePlay>& plays)
    {
        // The lambda refers to the caller's plays, so it must not be kept beyond this call. The
        // index i picks the play, and the test later reads the result at the same index. The slash
        // at the end of the data path is needed because Prepare appends file names to it directly.
        return PlayEachGame((int)plays.size(), [&plays](int i, const std::string& game) { return Prepare(plays[(size_t)i], game + "/Data/"); });
    }

    // The play's changes, in the every-asset-kind level or in a file of the sample's data.
    static bool Prepare(const HostilePlay& play, const std::string& data)
    {
        // The level is written whole with the changes already in it, so there is no second step
        // that edits the file. The writer's success or failure becomes this function's own answer.
        if (play.sampleFile == nullptr)
            return WriteEveryAssetKindMainData(data + "mainData", play.changes);
        // The changes are made one after the other in the same file, and the first that fails ends
        // the loop. For the sample's bodies, colliders, camera and light that is five edits of one
        // mainData, each finding the file as the one before left it.
        for (const StoredFieldChange& change : play.changes)
        {
            std::string error;
            // The path ID is narrowed to 32 bits for this call. Nothing is lost with the sample's
            // objects, whose largest ID used here is 112, but a larger constant would have to fit
            // as well.
            if (!ChangeStoredNumberInFile(data + play.sampleFile, (int32_t)change.pathID, change.field, change.value, error))
            {
                // GoogleTest's ASSERT macros return without a value and so can't be used in a
                // function that returns bool. The failure is recorded here with the reason, and
                // the false below tells the caller that the folder isn't ready.
                ADD_FAILURE() << play.name << ": " << error;
                return false;
            }
        }
        // Also reached with an empty list of changes, which leaves the file as it was.
        return true;
    }
};

// Every kind as another writer stores it plays without an error line: the hostile plays below
// start from a game that is sound.
TEST_F(HostileAssetKinds, TheGameAsWrittenPlaysBothLevelsCleanly)
{
    // Written without any change. A failure ends the test here, since playing a folder without
    // this level would say nothing about it.
    ASSERT_TRUE(WriteEveryAssetKindMainData(m_Game + "/Data/mainData"));
    std::string log;
    // Only status 0 will do here, while the hostile plays may also end with 1.
    EXPECT_EQ(Play(log, kAssetKindPlayBoundSeconds), 0) << log;
    // The line comes from the second level, so it shows that the player got past the first one,
    // which a status of 0 alone would not.
    EXPECT_NE(log.find("SampleFinisher quits"), std::string::npos) << log;
    ExpectNoErrorLines(log);
    for (const char* mark : kAssetKindCrashMarks)
        EXPECT_EQ(log.find(mark), std::string::npos) << mark;
}

// Joins two tables into one list of plays, runs them all, and only then checks each result for its
// status, time, memory, expected lines, the second level and crash marks. The checks are EXPECTs,
// so one bad play doesn't hide the outcome of the rest.
TEST_F(HostileAssetKinds, EachHostileFieldIsNamedOnceAndTheGamePlaysToItsEnd)
{
    // Each expected text is only a part of its line, but must be particular enough to match
    // nothing else in the log. In the rows about references the stored number is another object's
    // path ID: 'Body 2D' lists kEveryKindParticles + 1 as its first component, that Transform
    // still names 'Particles' as its game object, and so the line names both. Numbers appear as
    // the player prints them, 10^9 as 1e+09.
    const HostileStoredField fields[] = {
        { "heightmap taller than its samples", { kEveryKindTerrainData, "m_Heightmap.m_Height", 4097 }, "the heightmap of terrain data 'Ground' is malformed" },
        { "heightmap of the largest height", { kEveryKindTerrainData, "m_Heightmap.m_Height", 2147483647.0 }, "the heightmap of terrain data 'Ground' is malformed" },
        { "heightmap of width -1", { kEveryKindTerrainData, "m_Heightmap.m_Width", -1 }, "the heightmap of terrain data 'Ground' is malformed" },
        { "heightmap of infinite scale", { kEveryKindTerrainData, "m_Heightmap.m_Scale.y", kStoredInfinity }, "m_Heightmap.m_Scale (1, inf, 1) is not finite" },
        { "2D body of negative angular drag", { kEveryKindBody2D + 2, "m_AngularDrag", -1 }, "Rigidbody2D 'Body 2D': m_AngularDrag is -1" },
        { "2D body of NaN linear drag", { kEveryKindBody2D + 2, "m_LinearDrag", kStoredNaN }, "Rigidbody2D 'Body 2D': m_LinearDrag is nan" },
        { "2D body of infinite mass", { kEveryKindBody2D + 2, "m_Mass", kStoredInfinity }, "Rigidbody2D 'Body 2D': m_Mass is inf" },
        { "2D body at a NaN position", { kEveryKindBody2D + 1, "m_LocalPosition.x", kStoredNaN }, "Transform 'Body 2D': m_LocalPosition is not finite; it is (0, 0, 0)." },
        { "particle system of 2^31-1 particles", { kEveryKindParticles + 2, "InitialModule.maxNumParticles", 2147483647.0 }, "InitialModule.maxNumParticles is 2147483647" },
        { "particle system emitting 10^9 a second", { kEveryKindParticles + 2, "EmissionModule.rate.scalar", 1e9 }, "EmissionModule.rate is 1e+09" },
        { "particle system of infinite emission", { kEveryKindParticles + 2, "EmissionModule.rate.scalar", kStoredInfinity }, "EmissionModule.rate is inf" },
        { "particle system at speed 10^6", { kEveryKindParticles + 2, "speed", 1e6 }, "ParticleSystem 'Particles': speed is 1e+06" },
        { "particle system at speed 10^30", { kEveryKindParticles + 2, "speed", 1e30 }, "ParticleSystem 'Particles': speed is 1e+30" },
        { "2D solver of 2^31-1 velocity iterations", { kEveryKindPhysics2DSettings, "m_VelocityIterations", 2147483647.0 }, "m_VelocityIterations is 2147483647" },
        { "2D solver of 2^31-1 position iterations", { kEveryKindPhysics2DSettings, "m_PositionIterations", 2147483647.0 }, "m_PositionIterations is 2147483647" },
        { "2D gravity of NaN", { kEveryKindPhysics2DSettings, "m_Gravity.y", kStoredNaN }, "m_Gravity.y is nan" },
        { "agent of infinite radius", { kEveryKindAgent + 2, "m_Radius", kStoredInfinity }, "NavMeshAgent 'Agent': m_Radius is inf" },
        { "agent of the lowest avoidance priority", { kEveryKindAgent + 2, "avoidancePriority", -2147483648.0 }, "avoidancePriority is -2147483648" },
        { "agent turned by 10^30", { kEveryKindAgent + 1, "m_LocalRotation.y", 1e30 }, nullptr },
        { "text mesh of font size 2^31-1", { kEveryKindText + 2, "m_FontSize", 2147483647.0 }, nullptr },
        { "text mesh of font size 60000", { kEveryKindText + 2, "m_FontSize", 60000 }, nullptr },
        { "text mesh of NaN character size", { kEveryKindText + 2, "m_CharacterSize", kStoredNaN }, "TextMesh 'Text': m_CharacterSize is nan" },
        { "fixed step of NaN", { kEveryKindTimeManager, "Fixed Timestep", kStoredNaN }, "TimeManager 'TimeManager': Fixed Timestep is nan" },
        { "gravity of minus infinity", { kEveryKindPhysicsManager, "m_Gravity.y", -kStoredInfinity }, "PhysicsManager 'PhysicsManager': m_Gravity.y is -inf" },
        { "Doppler factor of infinity", { kEveryKindAudioManager, "Doppler Factor", kStoredInfinity }, "AudioManager 'AudioManager': Doppler Factor is inf" },
        { "2D box of NaN width", { kEveryKindBody2D + 3, "m_Size.x", kStoredNaN }, "BoxCollider2D 'Body 2D': m_Size.x is nan" },
        { "particles of start size minus infinity", { kEveryKindParticles + 2, "InitialModule.startSize.scalar", -kStoredInfinity },
            "ParticleSystem 'Particles': InitialModule.startSize is -inf" },
        { "sound at +inf x", { kEveryKindSpeaker + 1, "m_LocalPosition.x", kStoredInfinity }, "Transform 'Speaker': m_LocalPosition is not finite; it is (0, 0, 0)." },
        { "sound at -inf x", { kEveryKindSpeaker + 1, "m_LocalPosition.x", -kStoredInfinity }, "Transform 'Speaker': m_LocalPosition is not finite; it is (0, 0, 0)." },
        { "sound at +inf y", { kEveryKindSpeaker + 1, "m_LocalPosition.y", kStoredInfinity }, "Transform 'Speaker': m_LocalPosition is not finite; it is (0, 0, 0)." },
        { "sound at -inf y", { kEveryKindSpeaker + 1, "m_LocalPosition.y", -kStoredInfinity }, "Transform 'Speaker': m_LocalPosition is not finite; it is (0, 0, 0)." },
        { "sound at +inf z", { kEveryKindSpeaker + 1, "m_LocalPosition.z", kStoredInfinity }, "Transform 'Speaker': m_LocalPosition is not finite; it is (0, 0, 0)." },
        { "sound at -inf z", { kEveryKindSpeaker + 1, "m_LocalPosition.z", -kStoredInfinity }, "Transform 'Speaker': m_LocalPosition is not finite; it is (0, 0, 0)." },
        { "sound of NaN minimum distance", { kEveryKindSpeaker + 2, "MinDistance", kStoredNaN }, "AudioSource 'Speaker': MinDistance is nan" },
        { "sound of infinite maximum distance", { kEveryKindSpeaker + 2, "MaxDistance", kStoredInfinity }, "AudioSource 'Speaker': MaxDistance is inf" },
        { "listener at -inf y", { kEveryKindListener + 1, "m_LocalPosition.y", -kStoredInfinity }, "Transform 'Listener': m_LocalPosition is not finite; it is (0, 0, 0)." },
        { "particle renderer of NaN sorting fudge", { kEveryKindParticles + 3, "m_SortingFudge", kStoredNaN }, "ParticleSystemRenderer 'Particles': m_SortingFudge is nan" },
        { "component its game object does not list", { kEveryKindLooseCollider, "m_GameObject.m_PathID", (double)kEveryKindBody2D },
            "names the game object 'Body 2D', which does not list the component; the component is dropped" },
        { "avatar whose human root is on no node", { kEveryKindAvatar, "m_Avatar.m_HumanSkeletonIndexArray[0]", -1 },
            "Avatar 'Hero': m_Avatar.m_HumanSkeletonIndexArray[0] is -1, no node for the human root; the array is rebuilt from the node IDs." },
        // Stored as unsigned: -1 is 0xFFFFFFFF, -2^31 is 2^31, 2143289344 is 0x7FC00000.
        { "state machine of 2^32-1 motion sets", { kEveryKindAnimatorController, "m_Controller.m_StateMachineArray[0].data.m_MotionSetCount", -1 },
            "The state machine of 'Locomotion' is invalid: state 0 has 2 motion sets of the machine's 4294967295" },
        { "state machine of 2^31-1 motion sets", { kEveryKindAnimatorController, "m_Controller.m_StateMachineArray[0].data.m_MotionSetCount", 2147483647.0 },
            "The state machine of 'Locomotion' is invalid: state 0 has 2 motion sets of the machine's 2147483647" },
        { "state machine of 2^31 motion sets", { kEveryKindAnimatorController, "m_Controller.m_StateMachineArray[0].data.m_MotionSetCount", -2147483648.0 },
            "The state machine of 'Locomotion' is invalid: state 0 has 2 motion sets of the machine's 2147483648" },
        { "state machine of 0x7FC00000 motion sets", { kEveryKindAnimatorController, "m_Controller.m_StateMachineArray[0].data.m_MotionSetCount", 2143289344.0 },
            "The state machine of 'Locomotion' is invalid: state 0 has 2 motion sets of the machine's 2143289344" },
        { "2D body whose game object is null", { kEveryKindBody2D + 2, "m_GameObject.m_PathID", 0 },
            "GameObject 'Body 2D': m_Component[1] names a Rigidbody2D whose m_GameObject names no game object; the entry is dropped" },
        { "2D body whose game object is another", { kEveryKindBody2D + 2, "m_GameObject.m_PathID", (double)kEveryKindParticles },
            "GameObject 'Body 2D': m_Component[1] names a Rigidbody2D whose m_GameObject is the game object 'Particles'; the entry is dropped" },
        { "2D body listing the particles' Transform", { kEveryKindBody2D, "m_Component[0].second.m_PathID", (double)kEveryKindParticles + 1 },
            "GameObject 'Body 2D': m_Component[0] names a Transform whose m_GameObject is the game object 'Particles'; the entry is dropped" },
        { "particles listing the terrain's Transform", { kEveryKindParticles, "m_Component[0].second.m_PathID", (double)kEveryKindTerrain + 1 },
            "GameObject 'Particles': m_Component[0] names a Transform whose m_GameObject is the game object 'Terrain'; the entry is dropped" },
        { "terrain listing the agent's Transform", { kEveryKindTerrain, "m_Component[0].second.m_PathID", (double)kEveryKindAgent + 1 },
            "GameObject 'Terrain': m_Component[0] names a Transform whose m_GameObject is the game object 'Agent'; the entry is dropped" },
        { "agent listing the text's Transform", { kEveryKindAgent, "m_Component[0].second.m_PathID", (double)kEveryKindText + 1 },
            "GameObject 'Agent': m_Component[0] names a Transform whose m_GameObject is the game object 'Text'; the entry is dropped" },
        { "text listing the 2D body's Transform", { kEveryKindText, "m_Component[0].second.m_PathID", (double)kEveryKindBody2D + 1 },
            "GameObject 'Text': m_Component[0] names a Transform whose m_GameObject is the game object 'Body 2D'; the entry is dropped" },
        { "2D body under a father that does not list it", { kEveryKindBody2D + 1, "m_Father.m_PathID", (double)kEveryKindParticles + 1 },
            "Transform 'Body 2D': m_Father names the transform 'Particles', which does not list it; the transform has no father" },
        { "agent under a father that does not list it", { kEveryKindAgent + 1, "m_Father.m_PathID", (double)kEveryKindText + 1 },
            "Transform 'Agent': m_Father names the transform 'Text', which does not list it; the transform has no father" },
    };
    // The sample game's objects, by their path IDs in its files.
    const int64_t kSampleCamera = 22, kSampleSun = 26, kSampleBallCollider = 104, kSampleBallBody = 105, kSampleCrateCollider = 112;
    // These three are looked up in sharedassets0.assets and the five above in mainData. An ID
    // means something only together with its file, so a row that uses one must name the matching
    // file as its last member. The numbers are written by hand and must follow the sample's data
    // if its objects are numbered differently.
    const int64_t kSampleWood = 41, kSampleBouncy = 49, kSampleTurn = 51;
    // Rows with several changes check many fields for the price of one start of the player. The
    // lines here are fuller than in the table above: they name the data file and say what happens
    // in place of the bad value, so a NaN m_Mass of 'Ball' must be reported as replaced by 1. A
    // change of a default in the engine therefore has to be made here too.
    const HostilePlay combinedPlays[] = {
        { "asset settings that are not finite",
            { { kEveryKindMesh, "m_LocalAABB.m_Extent.x", kStoredNaN }, { kEveryKindTerrainData, "m_Heightmap.m_MinMaxPatchHeights[0]", kStoredNaN },
                { kEveryKindNavMesh, "m_Heightmaps[0].position.x", kStoredInfinity }, { kEveryKindFont, "m_Ascent", kStoredNaN },
                { kEveryKindFontTexture, "m_TextureSettings.m_MipBias", -kStoredInfinity }, { 5, "m_QualitySettings[0].shadowDistance", kStoredNaN },
                { 2, "m_Axes[0].sensitivity", kStoredInfinity } },
            { "mainData: Mesh 'Rock': m_LocalAABB is not finite; it is taken from the vertices.",
                "mainData: TerrainData 'Ground': m_Heightmap.m_MinMaxPatchHeights[0] is not finite; every patch's error and height range are computed from the heights.",
                "mainData: NavMesh 'Ground mesh': m_Heightmaps[0].position (inf, 0, 0) is not finite; the entry is dropped.",
                "mainData: Font 'Serif': m_Ascent is nan, not a finite number; it is 0.",
                "mainData: Texture2D 'Serif Atlas': m_TextureSettings.m_MipBias is -inf, not a finite number; it is 0.",
                "Quality level 'Fastest' in mainData has shadowDistance nan, which is not supported; 15 is used.",
                "mainData: InputManager 'InputManager': m_Axes[0].sensitivity is inf, not a finite number; it is 0.1." } },
        { "sound of a NaN pan level key", { { kEveryKindSpeaker + 2, "panLevelCustomCurve.m_Curve[0].value", kStoredNaN } },
            { "mainData: AudioSource 'Speaker': panLevelCustomCurve.m_Curve[0] is not finite; the curve is a new source's." } },
        { "particles of an infinite start size key", { { kEveryKindParticles + 2, "InitialModule.startSize.maxCurve.m_Curve[0].value", kStoredInfinity } },
            { "mainData: ParticleSystem 'Particles': InitialModule.startSize.maxCurve.m_Curve[0] is not finite; the curve is a default system's." } },
        { "avatar of a NaN reference pose", { { kEveryKindAvatar, "m_Avatar.m_AvatarSkeletonPose.data.m_X[1].q.w", kStoredNaN } },
            { "mainData: Avatar 'Hero': m_Avatar.m_AvatarSkeletonPose.data.m_X[1].q.w is not finite; the avatar constant is discarded." } },
        { "controller of an infinite state speed", { { kEveryKindAnimatorController, "m_Controller.m_StateMachineArray[0].data.m_StateConstantArray[0].data.m_Speed", kStoredInfinity } },
            { "mainData: AnimatorController 'Locomotion': m_Controller.m_StateMachineArray[0].data.m_StateConstantArray[0].data.m_Speed is not finite; the controller is discarded." } },
        { "muscle clip of a NaN sample", { { kEveryKindAnimationClip, "m_MuscleClip.m_Clip.data.m_DenseClip.m_SampleArray[0]", kStoredNaN } },
            { "mainData: AnimationClip 'Walk': m_MuscleClip.m_Clip.data.m_DenseClip.m_SampleArray[0] is not finite; the muscle clip is discarded." } },
        { "the sample's bodies, colliders, camera and light",
            { { kSampleBallBody, "m_Mass", kStoredNaN }, { kSampleBallCollider, "m_Radius", -kStoredInfinity }, { kSampleCrateCollider, "m_Size.y", kStoredInfinity },
                { kSampleCamera, "field of view", kStoredNaN }, { kSampleSun, "m_Intensity", kStoredInfinity } },
            { "mainData: Rigidbody 'Ball': m_Mass is nan, not a finite number; it is 1.", "mainData: SphereCollider 'Ball': m_Radius is -inf, not a finite number; it is 0.5.",
                "mainData: BoxCollider 'Crate 1': m_Size (1, inf, 1) is not finite; it is (1, 1, 1).",
                "mainData: Camera 'Main Camera': field of view is nan, not a finite number; it is 60.",
                "mainData: Light 'Sun': m_Intensity is inf, not a finite number; it is 1." },
            "mainData" },
        { "the sample's physic material, material and legacy clip",
            { { kSampleBouncy, "bounciness", kStoredNaN }, { kSampleWood, "m_SavedProperties.m_Colors[0].second.g", kStoredInfinity },
                { kSampleTurn, "m_RotationCurves[0].curve.m_Curve[0].value.x", kStoredNaN } },
            { "sharedassets0.assets: PhysicMaterial 'Bouncy': bounciness is nan, not a finite number; it is 0.",
                "sharedassets0.assets: Material 'Wood': m_SavedProperties.m_Colors '_Color' is not finite; the shader's default stands.",
                "sharedassets0.assets: AnimationClip 'Turn': m_RotationCurves[0].curve.m_Curve[0] is not finite; the curve is dropped." },
            "sharedassets0.assets" },
    };
    // Single changes come first and combined plays after them; from here on the two sorts are
    // treated alike.
    std::vector<HostilePlay> plays;
    // The sample file is left out and stays null. A row without a line gives a list holding one
    // null pointer, not an empty list, which is why the checks below have to skip nulls.
    for (const HostileStoredField& field : fields)
        plays.push_back({ field.name, { field.change }, { field.line } });
    plays.insert(plays.end(), std::begin(combinedPlays), std::end(combinedPlays));
    // Returns when the plays are over, so no check runs beside a player.
    const std::vector<GameFolderPlay> results = PlayEach(plays);
    // Counts the plays and reads the results at the same index, so there must be one result for
    // every play, in the same order.
    for (size_t i = 0; i < plays.size(); ++i)
    {
        const HostilePlay& play = plays[i];
        const GameFolderPlay& result = results[i];
        const std::string& log = result.log;
        // At most the last 6000 characters of the log are shown, where the end of the play is
        // found: a log of 10000 is cut at 4000. The comparison comes before the subtraction
        // because the sizes are unsigned: for a log of 500, 500 - 6000 would wrap to a huge
        // position and substr would throw.
        EXPECT_TRUE(result.status == 0 || result.status == 1) << play.name << ": status " << result.status << "\n" << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
        // Catches a value that is accepted and then worked through: 2^31-1 solver iterations or
        // 10^9 particles a second need not crash anything to make a game unplayable.
        EXPECT_LT(result.seconds, 30.0) << play.name;
        // The figure is in kilobytes, so 2 * 1024 * 1024 is 2 GB. It is the peak that counts, so
        // memory taken for a huge stored count shows even if it was given back.
        EXPECT_LT(result.maxResidentKilobytes, 2L * 1024 * 1024) << play.name;
        for (const char* line : play.lines)
        {
            // For values that need no report, such as a rotation of 10^30 or a font size of 60000.
            // The skip must come first, since the pointer is used as text below.
            if (line == nullptr)
                continue;
            // Exactly one: none would mean that the bad value went unreported, and more than one
            // that it is reported again and again, for instance in every frame.
            EXPECT_EQ(CountOf(log, line), 1u) << play.name << ": " << line;
        }
        // The second level played: the game did not stop in the hostile one.
        EXPECT_NE(log.find("SampleFinisher quits"), std::string::npos) << play.name;
        // Looked for whatever the status was; the message gives the play and the mark, not the
        // log.
        for (const char* mark : kAssetKindCrashMarks)
            EXPECT_EQ(log.find(mark), std::string::npos) << play.name << ": " << mark;
    }
}
}
