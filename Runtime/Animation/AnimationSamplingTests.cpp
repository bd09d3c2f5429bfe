// Sampling of the legacy Animation component: layer weights and their normalisation, additive
// states, rotations along the short arc, the optimised blend against the generic one, layer
// synchronisation, and bound objects destroyed between frames.
#include "Runtime/Animation/LegacyAnimationTestFixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// Each test builds clips whose curves have known values, plays them on one Animation component,
// evaluates it with Sample or UpdateAnimation, and compares the transforms of the fixture's arm or
// its child hand with values worked out by hand. Weights, layers and times are set on the states
// between creating the component and evaluating it, so the pose read back depends on that order.
// Besides the pose, some tests read the component's active state count, bound curves or synced
// layers, to prove which path ran or what was kept.
class AnimationSampling : public LegacyAnimationFixture
{
};

Quaternionf AboutY(float degrees)
{
    // A unit quaternion holds the sine and cosine of half the angle, so 20 degrees gives half =
    // 0.1745 radians, y = 0.1736 and w = 0.9848.
    const float half = degrees * 0.5f * 3.14159265f / 180.0f;
    return Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half));
}
}

TEST_F(AnimationSampling, LayerWeightsTable)
{
    // Each row only starts states. The loop below gives every row the same four clips and checks
    // the arm's x afterwards.
    const struct
    {
        const char* name;
        std::function<void(Animation&)> play;
        float expectedX;
    } rows[] = {
        { "one state at 0.2 writes the clip's pose", [](Animation& a) { Playing(a, "Ten", 0.2f); }, 10.0f },
        { "two states at 1 in one layer share half each",
            [](Animation& a) {
                // Weights 1 and 1 are normalised by their sum, so the result is 0.5 * 10 + 0.5 *
                // 20 = 15.
                Playing(a, "Ten", 1.0f);
                Playing(a, "Twenty", 1.0f);
            },
            15.0f },
        { "layer 1 at 0.6 over layer 0 at 1 gives 0.6 and 0.4",
            [](Animation& a) {
                // The higher layer takes its 0.6 first and the lower one fills the remaining 0.4,
                // which gives 6 + 8 = 14.
                Playing(a, "Ten", 0.6f, 1);
                Playing(a, "Twenty", 1.0f, 0);
            },
            0.6f * 10.0f + 0.4f * 20.0f },
        { "layer 1 at 1.5 takes all",
            [](Animation& a) {
                // A weight above 1 counts as 1, so nothing is left for layer 0 and Twenty must not
                // show in the result.
                Playing(a, "Ten", 1.5f, 1);
                Playing(a, "Twenty", 1.0f, 0);
            },
            10.0f },
        { "an additive state at 2 adds its difference at 1",
            [](Animation& a) {
                Playing(a, "Ten", 1.0f);
                // Rise goes from x = 1 to x = 6, so at time 1 it differs from its start by 5, and
                // 10 + 5 = 15. Without the limit on the weight, 2 would add 10 and give 20.
                AnimationState& additive = Playing(a, "Rise", 2.0f);
                additive.SetBlendMode(1);
                additive.SetTime(1.0f);
            },
            15.0f },
        // The lower layer does not join the higher layer's group through a state between them
        // that has no curve for the property: 0.5 for the top layer, 0.5 left for layer 1.
        { "a state without the curve does not carry its layer into the grouping",
            [](Animation& a) {
                // Normalising Ten and Twenty as one group would give (0.5 * 10 + 1 * 20) / 1.5,
                // about 16.67, instead of 15.
                Playing(a, "Ten", 0.5f, 2);
                Playing(a, "Wave", 1.0f, 1);
                Playing(a, "Twenty", 1.0f, 1);
            },
            15.0f },
    };
    for (const auto& row : rows)
    {
        // All rows share the same expectation lines, so a failure needs the row's name to be
        // traceable.
        SCOPED_TRACE(row.name);
        AnimationClip* ten = MakeConstantClip("Ten", 10.0f);
        AnimationClip* twenty = MakeConstantClip("Twenty", 20.0f);
        AnimationClip* rise = MakeClip("Rise", 1.0f, Vector3f(1, 0, 0), Vector3f(6, 0, 0));
        // Wave has only a rotation curve, which makes it the state without a position curve that
        // the last row needs.
        AnimationClip* turn = Make<AnimationClip>(kAnimationClipClassID);
        turn->Reset();
        turn->SetName("Wave");
        AddRotation(*turn, "Arm", 1.0f, AboutY(10.0f), AboutY(10.0f));
        Animation* animation = MakeAnimation({ ten, twenty, rise, turn });
        // No row expects -1, so a sample that writes nothing fails on both x and y.
        m_Arm->SetLocalPosition(Vector3f(-1, -1, -1));
        row.play(*animation);
        animation->Sample();
        EXPECT_NEAR(m_Arm->GetLocalPosition().x, row.expectedX, 1e-4f);
        EXPECT_EQ(m_Arm->GetLocalPosition().y, 0.0f);
        // The component goes before the next row makes its own, so no state, weight or blend mode
        // carries over.
        DestroyObjectHighLevel(animation, true);
    }
}

TEST_F(AnimationSampling, OppositeSignRotationsBlendAlongTheShortArc)
{
    // Both clips hold one rotation on both keys, so the time at which they are sampled does not
    // matter.
    AnimationClip* near = Make<AnimationClip>(kAnimationClipClassID);
    near->Reset();
    near->SetName("Near");
    AddRotation(*near, "Arm", 1.0f, AboutY(10.0f), AboutY(10.0f));
    AnimationClip* far = Make<AnimationClip>(kAnimationClipClassID);
    far->Reset();
    far->SetName("Far");
    // The same rotation as +30 degrees, written with the opposite sign.
    AddRotation(*far, "Arm", 1.0f, AboutY(30.0f) * -1.0f, AboutY(30.0f) * -1.0f);
    Animation* animation = MakeAnimation({ near, far });
    Playing(*animation, "Near", 1.0f);
    Playing(*animation, "Far", 1.0f);
    animation->Sample();
    // Equal weights put the result halfway between 10 and 30 degrees. Adding the components
    // without aligning the signs would leave about y = -0.17 and w = 0.03, a rotation of about
    // -160 degrees.
    const Quaternionf expected = AboutY(20.0f);
    const Quaternionf written = m_Arm->GetLocalRotation();
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1 and either sign passes.
    EXPECT_NEAR(std::fabs(Dot(written, expected)), 1.0f, 1e-5f);
}

// The same 32 states, once the last 32 of the list (the optimised blend) and once followed by
// one more state (the generic blend), over curves that only some states have, in three layers.
TEST_F(AnimationSampling, TheOptimisedAndTheGenericBlendWriteIdenticalValues)
{
    Transform* hand = MakeTransform("Hand", Vector3f::zero, m_Arm);
    // Builds, samples and destroys one complete setup. Extra is never played, and only its layer
    // differs between the two calls, so it moves the 32 playing states within the list without
    // adding to the pose.
    auto run = [&](bool extraFirst, Vector3f& armPosition, Quaternionf& armRotation, Vector3f& handPosition, float& handScale) {
        std::vector<AnimationClip*> clips;
        for (int index = 0; index < 32; ++index)
        {
            AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
            clip->Reset();
            // Starting at 10 gives all names two digits, S10 to S41, so their text order is also
            // their index order.
            clip->SetName(("S" + std::to_string(10 + index)).c_str());
            // The factor index + 1 keeps value above zero, which the division 1.0f / value below
            // needs.
            const float value = 0.37f * (float)(index + 1);
            AddPosition(*clip, "Arm", 1.0f, Vector3f(value, -value, 1.0f / value), Vector3f(value * 2.0f, value, 0.5f));
            // Index modulo 3 also picks the layer further down, so the states without a rotation
            // are exactly those of layer 0.
            if (index % 3 != 0)
                AddRotation(*clip, "Arm", 1.0f, AboutY(3.0f * (float)index), AboutY(-7.0f * (float)index));
            if (index % 4 == 1)
                AddPosition(*clip, "Arm/Hand", 1.0f, Vector3f(value, 0, 0), Vector3f(0, value, 0));
            if (index % 5 == 2)
            {
                clip->AddScaleCurve(TwoKeys(1.0f, Vector3f(1, 1, 1), Vector3f(value, value, value)), "Arm/Hand");
                clip->ClipWasModified(false);
            }
            clips.push_back(clip);
        }
        AnimationClip* extra = MakeConstantClip("Extra", 99.0f);
        Animation* animation = MakeAnimation({});
        for (AnimationClip* clip : clips)
            animation->AddClip(*clip);
        animation->AddClip(*extra);
        animation->BuildAnimationStates();
        for (int index = 0; index < 32; ++index)
        {
            AnimationState& state = Playing(*animation, ("S" + std::to_string(10 + index)).c_str(), 0.15f + 0.05f * (float)(index % 7), index % 3);
            // Times run from 0.1 to 0.875, inside the one second clips, so values are interpolated
            // between the keys.
            state.SetTime(0.1f + 0.025f * (float)index);
        }
        // Sorted by descending layer: layer 3 comes first, layer -1 after every other state.
        State(*animation, "Extra").SetLayer(extraFirst ? 3 : -1);
        animation->Sample();
        // Proves which blend ran: 32 for the optimised one, 0 for the generic one. Otherwise two
        // runs of the same blend would compare equal and show nothing.
        EXPECT_EQ(animation->GetActiveAnimationStatesSize(), extraFirst ? 32 : 0);
        armPosition = m_Arm->GetLocalPosition();
        armRotation = m_Arm->GetLocalRotation();
        handPosition = hand->GetLocalPosition();
        handScale = hand->GetLocalScale().x;
        DestroyObjectHighLevel(animation, true);
    };
    Vector3f optimisedArm, genericArm, optimisedHand, genericHand;
    Quaternionf optimisedRotation, genericRotation;
    float optimisedScale = 0.0f, genericScale = 0.0f;
    run(true, optimisedArm, optimisedRotation, optimisedHand, optimisedScale);
    // Clears the arm position left by the first run, so a match has to come from the second run's
    // own write.
    m_Arm->SetLocalPosition(Vector3f::zero);
    run(false, genericArm, genericRotation, genericHand, genericScale);
    // Compares bits without a tolerance, so even a different rounding order between the two blends
    // fails.
    EXPECT_EQ(std::memcmp(&optimisedArm, &genericArm, sizeof(Vector3f)), 0);
    EXPECT_EQ(std::memcmp(&optimisedRotation, &genericRotation, sizeof(Quaternionf)), 0);
    EXPECT_EQ(std::memcmp(&optimisedHand, &genericHand, sizeof(Vector3f)), 0);
    EXPECT_EQ(std::memcmp(&optimisedScale, &genericScale, sizeof(float)), 0);
    // Two runs that wrote nothing would also match; these checks show that a blended position and
    // scale arrived.
    EXPECT_NE(optimisedArm.x, 0.0f);
    EXPECT_NE(optimisedScale, 1.0f);
}

// 33 qualifying states cannot be held by the masks: the generic blend writes them all.
TEST_F(AnimationSampling, ThirtyThreeQualifyingStatesUseTheGenericBlend)
{
    Animation* animation = MakeAnimation({});
    for (int index = 0; index < 33; ++index)
        animation->AddClip(*MakeConstantClip(("S" + std::to_string(10 + index)).c_str(), 33.0f));
    for (int index = 0; index < 33; ++index)
        Playing(*animation, ("S" + std::to_string(10 + index)).c_str(), 1.0f);
    animation->Sample();
    EXPECT_EQ(animation->GetActiveAnimationStatesSize(), 0);
    // Each state adds a 33rd of 33, which is 1, so losing one after normalisation would give 32.
    // The tolerance leaves room for the rounding of 33 additions.
    EXPECT_NEAR(m_Arm->GetLocalPosition().x, 33.0f, 1e-3f);
}

TEST_F(AnimationSampling, ATargetDestroyedBetweenFramesDropsTheBindings)
{
    Transform* hand = MakeTransform("Hand", Vector3f::zero, m_Arm);
    AnimationClip* clip = MakeClip("Wave", 1.0f, Vector3f(1, 0, 0), Vector3f(3, 0, 0), "Arm/Hand");
    // A second curve on the arm gives the clip a binding whose target survives the hand's
    // destruction.
    AddPosition(*clip, "Arm", 1.0f, Vector3f(5, 0, 0), Vector3f(5, 0, 0));
    Animation* animation = MakeAnimation({ clip });
    Playing(*animation, "Wave", 1.0f).SetTime(0.5f);
    animation->Sample();
    EXPECT_FLOAT_EQ(hand->GetLocalPosition().x, 2.0f);
    // The ID is taken while the hand exists, because the pointer must not be used after the
    // destruction below.
    const int handID = hand->GetInstanceID();
    ASSERT_EQ(animation->GetBoundCurves().size(), 2u);

    DestroyObjectHighLevel(hand->GetGameObjectPtr(), true);
    // This update must notice the missing target and still write the arm's curve, which holds 5 at
    // any time.
    animation->UpdateAnimation(0.1);
    EXPECT_FLOAT_EQ(m_Arm->GetLocalPosition().x, 5.0f);
    for (const BoundCurveDeprecated& bound : animation->GetBoundCurves())
        EXPECT_NE(bound.targetInstanceID, handID);
}

// Synchronised states share one normalized time and speed; states without length stay out.
TEST_F(AnimationSampling, SynchronisedLayersShareNormalizedTimeAndLeaveZeroLengthStatesOut)
{
    AnimationClip* walk = MakeClip("Walk", 1.0f, Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    AnimationClip* run = MakeClip("Run", 2.0f, Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    AnimationClip* pose = Make<AnimationClip>(kAnimationClipClassID);
    pose->Reset();
    pose->SetName("Pose");
    // Both keys lie at time 0, so the clip has no length and dividing by it for a normalized time
    // would give NaN.
    AddPosition(*pose, "Arm", 0.0f, Vector3f(7, 0, 0), Vector3f(7, 0, 0));
    Animation* animation = MakeAnimation({ walk, run, pose });
    animation->SyncLayer(0);
    // Registering the same layer twice must leave a single entry.
    animation->SyncLayer(0);
    EXPECT_EQ(animation->GetSyncedLayers().size(), 1u);
    AnimationState& walking = Playing(*animation, "Walk", 1.0f);
    AnimationState& running = Playing(*animation, "Run", 1.0f);
    AnimationState& posing = Playing(*animation, "Pose", 1.0f);
    walking.SetTime(0.5f);
    running.SetTime(0.5f);
    // With a zero time step, any change of the times comes from the synchronisation alone.
    animation->UpdateAnimation(0.0);
    // Normalized times 0.5 and 0.25 average to 0.375; speeds 1 and 0.5 to 0.75.
    EXPECT_NEAR(walking.GetTime(), 0.375, 1e-6);
    // The shared 0.375 is scaled back by each clip's length: 0.375 * 2 = 0.75 here. The speeds
    // follow the same way, 0.75 * 1 and 0.75 * 2.
    EXPECT_NEAR(running.GetTime(), 0.75, 1e-6);
    EXPECT_NEAR(walking.GetSyncedSpeed(), 0.75f, 1e-6f);
    EXPECT_NEAR(running.GetSyncedSpeed(), 1.5f, 1e-6f);
    EXPECT_FALSE(std::isnan(posing.GetTime()));
    EXPECT_EQ(posing.GetSyncedSpeed(), 1.0f);
}
