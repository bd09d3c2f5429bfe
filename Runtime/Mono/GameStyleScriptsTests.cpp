// Game-style scripts over the script value types and Transform's script side, stepped frame by
// frame: where the mover, the follower and the spawned objects end up, and children walked and
// sent messages.
#include "Runtime/Mono/ScriptComponentTestFixture.h"

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
class GameStyleScripts : public ScriptComponentFixture
{
protected:
    static std::string WithoutPassMarks(const std::string& log)
    {
        std::string kept;
        size_t start = 0;
        while (start < log.size())
        {
            size_t end = log.find(' ', start);
            if (end == std::string::npos)
                end = log.size();
            const std::string word = log.substr(start, end - start);
            if (word[0] != '|')
                kept += (kept.empty() ? "" : " ") + word;
            start = end + 1;
        }
        return kept;
    }

    // Scripts with Update join the behaviour managers, which live as long as the test.
    void SetUp() override
    {
        Behaviour::InitializeClass();
        ScriptComponentFixture::SetUp();
    }
    void TearDown() override
    {
        ScriptComponentFixture::TearDown();
        Behaviour::CleanupClass();
    }

    // The frame's passes, the clock moved on by dt, then the scripts' Update.
    void UpdateFrames(int count, double dt)
    {
        for (int i = 0; i < count; ++i)
        {
            Frame(dt);
            GetBehaviourManager().Update();
        }
    }
};
}

TEST_F(GameStyleScripts, MoverAndFollowerLogTheirPositions)
{
    Korva::GameObject& moverObject = MakeGameObject("Mover");
    AddScript(moverObject, "GameMover");
    Korva::GameObject& followerObject = MakeGameObject("Follower");
    followerObject.GetComponentT<Transform>()->SetPosition(Vector3f(0, 0, -3));
    MonoBehaviour& follower = AddScript(followerObject, "GameFollower");
    SetField(follower, "target", Scripting::ScriptingWrapperFor(moverObject.GetComponentT<Transform>()));
    UpdateFrames(4, 0.25);
    // The mover goes 2 units a second along x, turning 90 degrees a second; the follower walks
    // 1 unit a second straight at where the mover is after its step.
    std::string expected;
    double fx = 0.0, fz = -3.0;
    const int yaws[] = { 23, 45, 68, 90 };
    for (int frame = 0; frame < 4; ++frame)
    {
        const double mx = 0.5 * (frame + 1);
        const double dx = mx - fx, dz = -fz;
        const double distance = std::sqrt(dx * dx + dz * dz);
        fx += dx / distance * 0.25;
        fz += dz / distance * 0.25;
        char line[160];
        snprintf(line, sizeof(line), "mover(%.2f, 0.00, 0.00)yaw%d follower(%.2f, 0.00, %.2f)distance%.2ffacing1.0", mx, yaws[frame], fx, fz,
            distance - 0.25);
        expected += (frame > 0 ? " " : "") + std::string(line);
    }
    EXPECT_EQ(expected, WithoutPassMarks(TakeLog()));
}

TEST_F(GameStyleScripts, SpawnerCoroutineAndChildWalkerWithMessages)
{
    Korva::GameObject& spawnerObject = MakeGameObject("Spawner");
    spawnerObject.GetComponentT<Transform>()->SetPosition(Vector3f(10, 0, 0));
    MonoBehaviour& spawner = AddScript(spawnerObject, "GameSpawner");
    Call(spawner, "Begin");
    Frames(4, 0.02);
    EXPECT_EQ("spawned0(10.0, 0.0, 2.0) |x |u spawned1(12.0, 0.0, 0.0) |e |x |u spawned2(10.0, 0.0, -2.0) |e "
              "|x |u spawner done with 3 |e |x |u |e",
        TakeLog());

    Korva::GameObject& walkerObject = MakeGameObject("Walker");
    MonoBehaviour& walker = AddScript(walkerObject, "GameChildWalker");
    AddScript(MakeGameObject("First", true, &walkerObject), "GameHitReceiver");
    MakeGameObject("Plain", true, &walkerObject);
    AddScript(MakeGameObject("Last", true, &walkerObject), "GameHitReceiver");
    Call(walker, "Walk");
    EXPECT_EQ("First hit 5 scale(1.5, 1.5, 1.5) Last hit 5 scale(1.5, 1.5, 1.5)", TakeLog());
}
