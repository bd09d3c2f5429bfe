// Games whose first level holds one object of each newer asset kind, with one stored field set
// to a value the engine is least ready for, as another writer of the stored form could store
// it. Each is a copy of the sample game's folder with that level as its "mainData", played in
// batch mode by the player (KORVA_TEST_PLAYER, when set, names another build of it): it must end
// by itself with status 0 or 1 within 30 s and 2 GB, with one line naming the field.
#include <gtest/gtest.h>


#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Framework/GameFolderPlays.h"
#include "Tests/Framework/PlayerRun.h"
#include "Tests/Framework/TestBuildFolder.h"
#include "Tests/Integration/SampleGameLogChecks.h"
#include "Tools/DataFolderBuilder/EveryAssetKindGame.h"

namespace fs = std::filesystem;

namespace
{
const char* const kAssetKindCrashMarks[] = { "ERROR: AddressSanitizer", "runtime error:", "Native stacktrace", "Assertion" };
const double kStoredNaN = std::numeric_limits<double>::quiet_NaN();
const double kStoredInfinity = std::numeric_limits<double>::infinity();

struct HostileStoredField
{
    const char* name;
    StoredFieldChange change;
    // A part of the one line the player must log about it.
    const char* line;
};

class HostileAssetKinds : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        BaseObjectManager::StaticInitialize();
        StartEngineClasses();
        InitPathNamePersistentManager();
        BuiltinResourceManager::StaticInitialize();
    }

    void SetUp() override
    {
        char pattern[] = "/tmp/korva-hostile-kinds-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        m_Game = m_Folder + "/game";
        ASSERT_TRUE(MakePlayableGameFolder(m_Folder));
    }

    void TearDown() override { fs::remove_all(m_Folder); }

    // Plays the game in batch mode; a player still running after the bound is killed (-1).
    int Play(std::string& log)
    {
        const std::string logFile = m_Folder + "/player.log";
        const std::string command = "cd '" + m_Folder + "' && env HOME='" + m_Folder + "/home' timeout -s KILL 60 '" + m_Game
            + "/KorvaPlayer' -batchmode -logfile '" + logFile + "' </dev/null >'" + m_Folder + "/output.txt' 2>&1";
        const int status = RunPlayerCommand(command, logFile, log);
        log += ReadPlayerLog(m_Folder + "/output.txt");
        return status;
    }

    std::string m_Folder;
    std::string m_Game;
};

// Every kind as another writer stores it plays without an error line: the hostile plays below
// start from a game that is sound.
TEST_F(HostileAssetKinds, TheGameAsWrittenPlaysBothLevelsCleanly)
{
    ASSERT_TRUE(WriteEveryAssetKindMainData(m_Game + "/Data/mainData"));
    std::string log;
    EXPECT_EQ(Play(log), 0) << log;
    EXPECT_NE(log.find("SampleFinisher quits"), std::string::npos) << log;
    ExpectNoErrorLines(log);
    for (const char* mark : kAssetKindCrashMarks)
        EXPECT_EQ(log.find(mark), std::string::npos) << mark;
}

TEST_F(HostileAssetKinds, EachHostileFieldIsNamedOnceAndTheGamePlaysToItsEnd)
{
    const HostileStoredField fields[] = {
        { "heightmap taller than its samples", { kEveryKindTerrainData, "m_Heightmap.m_Height", 4097 }, "the heightmap of terrain data 'Ground' is malformed" },
        { "heightmap of the largest height", { kEveryKindTerrainData, "m_Heightmap.m_Height", 2147483647.0 }, "the heightmap of terrain data 'Ground' is malformed" },
        { "heightmap of width -1", { kEveryKindTerrainData, "m_Heightmap.m_Width", -1 }, "the heightmap of terrain data 'Ground' is malformed" },
        { "heightmap of infinite scale", { kEveryKindTerrainData, "m_Heightmap.m_Scale.y", kStoredInfinity }, "m_Heightmap.m_Scale (1, inf, 1) is not finite" },
        { "2D body of negative angular drag", { kEveryKindBody2D + 2, "m_AngularDrag", -1 }, "Rigidbody2D 'Body 2D': m_AngularDrag is -1" },
        { "2D body of NaN linear drag", { kEveryKindBody2D + 2, "m_LinearDrag", kStoredNaN }, "Rigidbody2D 'Body 2D': m_LinearDrag is nan" },
        { "2D body of infinite mass", { kEveryKindBody2D + 2, "m_Mass", kStoredInfinity }, "Rigidbody2D 'Body 2D': m_Mass is inf" },
        { "2D body at a NaN position", { kEveryKindBody2D + 1, "m_LocalPosition.x", kStoredNaN }, "the Transform's position or rotation is not finite" },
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
        { "sound at +inf x", { kEveryKindSpeaker + 1, "m_LocalPosition.x", kStoredInfinity }, "AudioSource 'Speaker': the Transform's position is not finite" },
        { "sound at -inf x", { kEveryKindSpeaker + 1, "m_LocalPosition.x", -kStoredInfinity }, "AudioSource 'Speaker': the Transform's position is not finite" },
        { "sound at +inf y", { kEveryKindSpeaker + 1, "m_LocalPosition.y", kStoredInfinity }, "AudioSource 'Speaker': the Transform's position is not finite" },
        { "sound at -inf y", { kEveryKindSpeaker + 1, "m_LocalPosition.y", -kStoredInfinity }, "AudioSource 'Speaker': the Transform's position is not finite" },
        { "sound at +inf z", { kEveryKindSpeaker + 1, "m_LocalPosition.z", kStoredInfinity }, "AudioSource 'Speaker': the Transform's position is not finite" },
        { "sound at -inf z", { kEveryKindSpeaker + 1, "m_LocalPosition.z", -kStoredInfinity }, "AudioSource 'Speaker': the Transform's position is not finite" },
        { "sound of NaN minimum distance", { kEveryKindSpeaker + 2, "MinDistance", kStoredNaN }, "AudioSource 'Speaker': MinDistance is nan" },
        { "sound of infinite maximum distance", { kEveryKindSpeaker + 2, "MaxDistance", kStoredInfinity }, "AudioSource 'Speaker': MaxDistance is inf" },
        { "listener at -inf y", { kEveryKindListener + 1, "m_LocalPosition.y", -kStoredInfinity }, "AudioListener 'Listener': the Transform's position is not finite" },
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
    // The plays run a few at once, each in a game folder of its own.
    const int count = (int)(sizeof(fields) / sizeof(fields[0]));
    const std::vector<GameFolderPlay> plays = PlayEachGame(count, [&fields](int i, const std::string& game) {
        return WriteEveryAssetKindMainData(game + "/Data/mainData", { fields[i].change });
    });
    for (int i = 0; i < count; ++i)
    {
        const HostileStoredField& field = fields[i];
        const std::string& log = plays[(size_t)i].log;
        const int status = plays[(size_t)i].status;
        EXPECT_TRUE(status == 0 || status == 1) << field.name << ": status " << status << "\n" << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
        EXPECT_LT(plays[(size_t)i].seconds, 30.0) << field.name;
        EXPECT_LT(plays[(size_t)i].maxResidentKilobytes, 2L * 1024 * 1024) << field.name;
        if (field.line != nullptr)
        {
            size_t count = 0;
            for (size_t at = log.find(field.line); at != std::string::npos; at = log.find(field.line, at + 1))
                ++count;
            EXPECT_EQ(count, 1u) << field.name << ": " << field.line;
        }
        // The second level played: the game did not stop in the hostile one.
        EXPECT_NE(log.find("SampleFinisher quits"), std::string::npos) << field.name;
        for (const char* mark : kAssetKindCrashMarks)
            EXPECT_EQ(log.find(mark), std::string::npos) << field.name << ": " << mark;
    }
}
}
