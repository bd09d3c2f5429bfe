// The animation manager and its neighbours: the module's class order, components leaving and
// joining the update list during a pass, culling by the visibility of the renderers below, and
// the network state records.
#include "Runtime/Animation/LegacyAnimationTestFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Framework/TestLogCapture.h"

// Drives the manager through real Animation components built by the fixture, then checks two
// things: which update list holds a component, and how far its states have advanced. Time moves
// only when a test calls AdvanceFrames, and a list runs only when it calls Update, so a state
// still at time 0 proves that its component was not updated. Activation, culling and physics
// settings are switched between those calls, and the list membership is read back. The class order
// is read from the log, the network records through the provider interface.
void RegisterAnimationClasses(ClassRegistrationContext& context);

namespace
{
class AnimationManagerFixture : public LegacyAnimationFixture
{
protected:
    bool Listed(Animation& animation, bool fixedList)
    {
        // Membership is judged by the component that a node points to, so a node now sitting in
        // the other list or in none gives false.
        const AnimationManager::AnimationList& list = fixedList ? GetAnimationManager().GetFixedList() : GetAnimationManager().GetFrameList();
        for (const ListNode<Animation>* node = list.begin(); node != list.end(); node = node->GetNext())
            if (node->GetData() == &animation)
                return true;
        return false;
    }
    // A clip that drives the active flag of the game object at path.
    AnimationClip* MakeActivityClip(const char* name, const char* path, float active)
    {
        AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
        clip->Reset();
        clip->SetName(name);
        AnimationCurve curve;
        // Two equal keys make the flag constant over the second. A single key would not do, as
        // sampling leaves out curves with fewer than two keys.
        const KeyframeFloat keys[] = { KeyframeFloat(0.0f, active), KeyframeFloat(1.0f, active) };
        curve.Assign(keys, keys + 2);
        clip->AddFloatCurve(curve, path, kGameObjectClassID, "m_IsActive");
        clip->ClipWasModified(false);
        return clip;
    }
};
}

// Registering again reports each class ID in the order the module registers them.
TEST_F(AnimationManagerFixture, TheModuleRegistersItsClassesInItsOrder)
{
    // The capture has to exist before the classes are registered again, since the messages of that
    // call are the data of this test.
    TestLogCapture log;
    ClassRegistrationContext context;
    RegisterAnimationClasses(context);
    std::vector<int> order;
    for (const std::string& line : log.GetLines())
    {
        // The search text is 9 characters long, so the number starts at the found position plus 9,
        // and atoi stops at the first character that is no digit.
        const size_t at = line.find("ClassID: ");
        if (at != std::string::npos && line.find("is already registered") != std::string::npos)
            order.push_back(std::atoi(line.c_str() + at + 9));
    }
    EXPECT_EQ(order, (std::vector<int> { 111, 74, 93, 91, 95, 90, 207, 221 }));
}

TEST_F(AnimationManagerFixture, AComponentDisabledEarlierInThePassIsSkippedAndOneEnabledRunsFromTheNext)
{
    Transform* other = MakeTransform("Other", Vector3f::zero, m_Root);
    Transform* hidden = MakeTransform("Hidden", Vector3f::zero, m_Root);
    // Deactivated before the component is added, so that the component starts outside the list
    // even though its state is playing.
    hidden->GetGameObjectPtr()->SetSelfActive(false);
    Animation* first = MakeAnimation({ MakeActivityClip("Off", "Other", 0.0f) });
    AnimationClip* on = MakeActivityClip("On", "Hidden", 1.0f);
    first->AddClip(*on);
    Playing(*first, "Off", 1.0f);
    Playing(*first, "On", 1.0f, 1);
    Animation* later = MakeAnimation({ MakeConstantClip("Still", 1.0f, "") }, other);
    AnimationState& laterState = Playing(*later, "Still", 1.0f);
    Animation* woken = MakeAnimation({ MakeConstantClip("Wake", 1.0f, "") }, hidden);
    AnimationState& wokenState = Playing(*woken, "Wake", 1.0f);
    ASSERT_TRUE(Listed(*first, false));
    ASSERT_TRUE(Listed(*later, false));
    ASSERT_FALSE(Listed(*woken, false));

    // The pass reaches the first component before the later one. Its clips switch Other off, which
    // takes the later node out of the pending list, and Hidden on, which puts the woken node into
    // the live list that this pass no longer reads.
    AdvanceFrames(1);
    GetAnimationManager().Update();
    EXPECT_FALSE(other->GetGameObjectPtr()->IsActive());
    EXPECT_FALSE(Listed(*later, false));
    EXPECT_EQ(laterState.GetTime(), 0.0);
    EXPECT_TRUE(hidden->GetGameObjectPtr()->IsActive());
    EXPECT_TRUE(Listed(*woken, false));
    EXPECT_EQ(wokenState.GetTime(), 0.0);

    // The woken component was listed in the last pass but not updated. Its first update brings the
    // state to the manager's full current time, not just one frame further.
    AdvanceFrames(1);
    GetAnimationManager().Update();
    EXPECT_NEAR(wokenState.GetTime(), GetTimeManager().GetCurTime(), 1e-6);
    EXPECT_EQ(laterState.GetTime(), 0.0);
}

TEST_F(AnimationManagerFixture, AnimatingPhysicsMovesAListedComponentToTheFixedList)
{
    Animation* animation = MakeAnimation({ MakeConstantClip("A", 1.0f) });
    animation->BuildAnimationStates();
    ASSERT_TRUE(Listed(*animation, false));
    animation->SetAnimatePhysics(true);
    EXPECT_TRUE(Listed(*animation, true));
    EXPECT_FALSE(Listed(*animation, false));
    animation->SetEnabled(false);
    EXPECT_FALSE(Listed(*animation, true));
    // Changing the physics setting of a disabled component must not list it; the setting only
    // chooses between the lists once the component is enabled.
    animation->SetAnimatePhysics(false);
    EXPECT_FALSE(Listed(*animation, false));
}

// With culling by renderers and none visible no state advances; the first visibility event
// catches the whole time up at once, and going out of view leaves the list again.
TEST_F(AnimationManagerFixture, CullingByRenderersWaitsForVisibilityAndThenCatchesUp)
{
    Renderer* renderer = AddReset<Renderer>(*m_Arm, kMeshRendererClassID);
    Animation* animation = MakeAnimation({ MakeClip("A", 10.0f, Vector3f(0, 0, 0), Vector3f(10, 0, 0)) });
    // The clip bounds setting reads back as culling by renderers, so both values lead to the same
    // behaviour.
    animation->SetCullingType(Animation::kCulling_BasedOnClipBounds);
    EXPECT_EQ(animation->GetCullingType(), Animation::kCulling_BasedOnRenderers);
    AnimationState& state = State(*animation, "A");
    animation->Play(KorvaStr("A"), Animation::kStopSameLayer);
    ASSERT_EQ(animation->GetContainedRenderers().size(), 1u);
    EXPECT_FALSE(Listed(*animation, false));

    // The component is in no list, so the manager's pass does not touch it and the arm stays where
    // it was.
    AdvanceFrames(5);
    GetAnimationManager().Update();
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_EQ(m_Arm->GetLocalPosition().x, 0.0f);

    // No manager update follows this call: the event itself lists the component and samples it at
    // once.
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animation->GetVisible());
    EXPECT_TRUE(Listed(*animation, false));
    EXPECT_NEAR(state.GetTime(), GetTimeManager().GetCurTime(), 1e-6);
    // The keys have flat slopes: 10 × (3u² − 2u³) at u = 0.5 / 10.
    EXPECT_NEAR(m_Arm->GetLocalPosition().x, 0.0725f, 1e-5f);

    renderer->RendererBecameInvisible();
    EXPECT_FALSE(animation->GetVisible());
    EXPECT_FALSE(Listed(*animation, false));

    // The renderer is still out of view here. Always animating drops the contained renderers and
    // lists the component regardless of visibility.
    animation->SetCullingType(Animation::kCulling_AlwaysAnimate);
    EXPECT_TRUE(animation->GetContainedRenderers().empty());
    EXPECT_TRUE(Listed(*animation, false));
}

TEST_F(AnimationManagerFixture, ADestroyedRendererLeavesTheContainedList)
{
    Renderer* renderer = AddReset<Renderer>(*m_Arm, kMeshRendererClassID);
    Animation* animation = MakeAnimation({ MakeConstantClip("A", 1.0f) });
    animation->SetCullingType(Animation::kCulling_BasedOnRenderers);
    animation->BuildAnimationStates();
    ASSERT_EQ(animation->GetContainedRenderers().size(), 1u);
    // Only the renderer is destroyed, while the component lives on, so its list must lose the
    // pointer or later visibility checks would read a dead object.
    DestroyObjectHighLevel(renderer, true);
    EXPECT_TRUE(animation->GetContainedRenderers().empty());
    EXPECT_FALSE(animation->GetVisible());
}

// Records go by state position and build the states first; a count beyond the states, as a
// peer with another layout sends, is cut to them.
TEST_F(AnimationManagerFixture, NetworkRecordsFollowTheStateListAndAreBoundedByIt)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    ASSERT_NE(provider, nullptr);
    Animation* animation = MakeAnimation({ MakeConstantClip("A", 1.0f), MakeConstantClip("B", 2.0f) });
    // The component reports no states until the provider asks for the count, which builds them
    // from the two clips.
    EXPECT_EQ(animation->GetAnimationStateCount(), 0);
    EXPECT_EQ(provider->GetNetworkAnimationStateCount(*animation), 2);
    Playing(*animation, "B", 0.75f).SetTime(1.25f);
    AnimationStateForNetwork records[2] = {};
    provider->GetNetworkAnimationState(*animation, records, 2);
    EXPECT_FALSE(records[0].enabled);
    EXPECT_TRUE(records[1].enabled);
    EXPECT_EQ(records[1].weight, 0.75f);
    EXPECT_EQ(records[1].time, 1.25f);

    // Fields are enabled, weight and time. Only the first two records have a state to go to; the
    // three filled with 9 lie beyond the list and must be dropped.
    const AnimationStateForNetwork incoming[5] = { { true, 0.5f, 0.25f }, { false, 0.125f, 1.5f }, { true, 9, 9 }, { true, 9, 9 }, { true, 9, 9 } };
    provider->SetNetworkAnimationState(*animation, incoming, 5);
    const AnimationState& a = *animation->GetAnimationStates()[0];
    const AnimationState& b = *animation->GetAnimationStates()[1];
    EXPECT_TRUE(a.GetEnabled());
    EXPECT_EQ(a.GetWeight(), 0.5f);
    EXPECT_EQ(a.GetTime(), 0.25);
    // Disabled, not stopped: weight and time still come from the record.
    EXPECT_FALSE(b.GetEnabled());
    EXPECT_EQ(b.GetWeight(), 0.125f);
    EXPECT_EQ(b.GetTime(), 1.5);
}
