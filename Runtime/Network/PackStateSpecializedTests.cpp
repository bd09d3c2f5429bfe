// The state serializers of observed components: which Transform changes are sent under the
// thresholds, that a received Transform state is applied whole, the Animation records and the
// Rigidbody state through the module interfaces, and scripts without a serializer.
#include "Runtime/Network/PackStateSpecialized.h"

#include "External/UDPTransport/BitStream.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Network/BitStreamPacker.h"
#include "Runtime/Network/NetworkView.h"
#include "Tests/Framework/TestPhysics.h"

#include <gtest/gtest.h>

#include <vector>

using UDPTransport::BitStream;

namespace PackStateSpecializedTests
{
// Packs the Transform against a base and answers the bits written and the change result.
struct PackResult
{
    size_t bits;
    bool changed;
};

PackResult PackAgainst(Transform& transform, const PackState& base, PackState& next)
{
    BitStream stream;
    BitstreamPacker packer(stream, &next, base.data(), static_cast<int>(base.size()), false);
    const bool changed = PackTransform(transform, packer);
    return PackResult{ stream.GetNumberOfBitsUsed(), changed };
}

class AnimationStates : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkAnimationStateCount(Animation&) override { return static_cast<int>(states.size()); }
    void GetNetworkAnimationState(Animation&, AnimationStateForNetwork* out, int count) override
    {
        for (int i = 0; i < count; ++i)
            out[i] = states[static_cast<size_t>(i)];
    }
    void SetNetworkAnimationState(Animation&, const AnimationStateForNetwork* in, int count) override
    {
        received.assign(in, in + count);
    }
    std::vector<AnimationStateForNetwork> states;
    std::vector<AnimationStateForNetwork> received;
};

class RecordingPhysics : public TestPhysics
{
public:
    void GetRigidBodyState(Rigidbody&, RigidBodyState* state) override { *state = current; }
    void SetRigidBodyState(Rigidbody&, const RigidBodyState& state) override
    {
        applied = state;
        ++sets;
    }
    RigidBodyState current = {};
    RigidBodyState applied = {};
    int sets = 0;
};

class PackStateSpecialized : public GameObjectFixture
{
protected:
    void TearDown() override
    {
        SetIAnimationStateNetworkProvider(m_PreviousProvider);
        SetIPhysics(m_PreviousPhysics);
        GameObjectFixture::TearDown();
    }

    Transform* MakeMoved(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        Transform* transform = MakeTransform("Observed", Vector3f(0, 0, 0));
        transform->SetLocalTRS(position, rotation, scale);
        return transform;
    }

    IAnimationStateNetworkProvider* m_PreviousProvider = GetIAnimationStateNetworkProvider();
    IPhysics* m_PreviousPhysics = GetIPhysics();
};
} // namespace PackStateSpecializedTests

using namespace PackStateSpecializedTests;

TEST_F(PackStateSpecialized, TransformChangesBelowTheThresholdsSendOnlyChangeBits)
{
    const Vector3f position(1.0f, 2.0f, 3.0f);
    const Quaternionf rotation(0.6f, 0.0f, 0.0f, 0.8f);
    const Vector3f scale(1.0f, 1.0f, 1.0f);
    struct Case
    {
        const char* name;
        Vector3f positionStep;
        float rotationWStep;
        Vector3f scaleStep;
        size_t bits; // ten change bits, and 32 per value sent
        bool changed;
    };
    const Case cases[] = {
        { "nothing moved", Vector3f(0, 0, 0), 0.0f, Vector3f(0, 0, 0), 10, false },
        { "position 0.000005 on every axis", Vector3f(0.000005f, 0.000005f, 0.000005f), 0.0f, Vector3f(0, 0, 0), 10, false },
        { "rotation 0.00005 in w", Vector3f(0, 0, 0), 0.00005f, Vector3f(0, 0, 0), 10, false },
        { "scale 0.001 in x", Vector3f(0, 0, 0), 0.0f, Vector3f(0.001f, 0, 0), 42, true },
        { "position 0.001 in y and z", Vector3f(0, 0.001f, 0.001f), 0.0f, Vector3f(0, 0, 0), 74, true },
    };
    for (const Case& c : cases)
    {
        Transform* transform = MakeMoved(position, rotation, scale);
        PackState base(stl_allocator<uint8_t, kMemNetworkId>{});
        PackState next(stl_allocator<uint8_t, kMemNetworkId>{});
        // The initial state against zeros sends every value but the rotation's zero y and z.
        EXPECT_EQ(PackAgainst(*transform, PackState(stl_allocator<uint8_t, kMemNetworkId>{}), base).bits, 10u + 8u * 32u) << c.name;
        Quaternionf turned = rotation;
        turned.w += c.rotationWStep;
        transform->SetLocalTRS(position + c.positionStep, turned, scale + c.scaleStep);
        const PackResult result = PackAgainst(*transform, base, next);
        EXPECT_EQ(result.bits, c.bits) << c.name;
        EXPECT_EQ(result.changed, c.changed) << c.name;
    }
}

TEST_F(PackStateSpecialized, ReceivedTransformStateSetsPositionRotationAndScaleTogether)
{
    Transform* sender = MakeMoved(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(2, 2, 2));
    Transform* receiver = MakeMoved(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    PackState sent(stl_allocator<uint8_t, kMemNetworkId>{});
    PackState received(stl_allocator<uint8_t, kMemNetworkId>{});
    auto transfer = [&]() {
        BitStream stream;
        PackState nextSent(stl_allocator<uint8_t, kMemNetworkId>{});
        BitstreamPacker writer(stream, &nextSent, sent.data(), static_cast<int>(sent.size()), false);
        PackTransform(*sender, writer);
        sent.swap(nextSent);
        PackState nextReceived(received.size(), 0, stl_allocator<uint8_t, kMemNetworkId>{});
        BitstreamPacker reader(stream, &nextReceived, received.data(), static_cast<int>(received.size()), true);
        UnpackTransform(*receiver, reader);
        EXPECT_TRUE(reader.HasReadNoErrors());
        received.swap(nextReceived);
    };
    transfer();
    EXPECT_TRUE(CompareApproximately(receiver->GetLocalPosition(), Vector3f(1, 2, 3)));
    // Only the scale changes on the sender; the receiver was moved locally meanwhile, and the
    // message puts position and rotation back to the state it last had.
    receiver->SetLocalTRS(Vector3f(9, 9, 9), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    sender->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(3, 3, 3));
    transfer();
    EXPECT_TRUE(CompareApproximately(receiver->GetLocalPosition(), Vector3f(1, 2, 3)));
    EXPECT_NEAR(receiver->GetLocalRotation().y, 0.6f, 1e-5f);
    EXPECT_TRUE(CompareApproximately(receiver->GetLocalScale(), Vector3f(3, 3, 3)));
}

TEST_F(PackStateSpecialized, AnimationPacksOneRecordPerStateThroughTheProvider)
{
    AnimationStates provider;
    SetIAnimationStateNetworkProvider(&provider);
    Transform* transform = MakeTransform("Animated", Vector3f(0, 0, 0));
    Animation* animation = AddReset<Animation>(*transform, kAnimationClassID);

    provider.states = { { true, 0.5f, 1.25f }, { false, 0.0f, 0.0f }, { true, 1.0f, 3.5f } };
    BitStream stream;
    BitstreamPacker writer(stream, false);
    EXPECT_TRUE(SerializeAnimation(*animation, writer));
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 3u * (1u + 32u + 32u));
    // bool, then two big-endian floats: 0.5 is 3F000000 behind the first bit.
    bool enabled = false;
    float weight = 0.0f;
    ASSERT_TRUE(stream.ReadBit(enabled));
    ASSERT_TRUE(stream.ReadFloat(weight));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(weight, 0.5f);

    stream.SetReadOffset(0);
    BitstreamPacker reader(stream, true);
    SerializeAnimation(*animation, reader);
    ASSERT_EQ(provider.received.size(), 3u);
    EXPECT_FALSE(provider.received[1].enabled);
    EXPECT_EQ(provider.received[2].time, 3.5f);

    provider.states.clear();
    BitStream empty;
    BitstreamPacker emptyWriter(empty, false);
    EXPECT_FALSE(SerializeAnimation(*animation, emptyWriter));
    EXPECT_EQ(empty.GetNumberOfBitsUsed(), 0u);

    SetIAnimationStateNetworkProvider(nullptr);
    provider.states = { { true, 0.5f, 1.0f } };
    BitstreamPacker withoutProvider(empty, false);
    EXPECT_FALSE(SerializeAnimation(*animation, withoutProvider));
    EXPECT_EQ(empty.GetNumberOfBitsUsed(), 0u);
}

TEST_F(PackStateSpecialized, RigidbodyStateRoundTripsThroughThePhysicsInterface)
{
    RecordingPhysics physics;
    SetIPhysics(&physics);
    Transform* transform = MakeTransform("Body", Vector3f(0, 0, 0));
    Rigidbody* body = AddReset<Rigidbody>(*transform, kRigidbodyClassID);
    physics.current.position = Vector3f(1, 2, 3);
    physics.current.rotation[0] = 0.0f;
    physics.current.rotation[1] = 0.0f;
    physics.current.rotation[2] = 0.6f;
    physics.current.rotation[3] = 0.8f;
    physics.current.velocity = Vector3f(4, 5, 6);
    physics.current.angularVelocity = Vector3f(7, 8, 9);

    PackState sent(stl_allocator<uint8_t, kMemNetworkId>{});
    BitStream stream;
    BitstreamPacker writer(stream, &sent, nullptr, 0, false);
    EXPECT_TRUE(SerializeRigidbody(*body, writer));
    // Thirteen change bits; against zeros the rotation's zero x and y are not sent.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 13u + 11u * 32u);
    EXPECT_EQ(physics.sets, 0);

    PackState received(stl_allocator<uint8_t, kMemNetworkId>{});
    BitstreamPacker reader(stream, &received, nullptr, 0, true);
    SerializeRigidbody(*body, reader);
    EXPECT_EQ(physics.sets, 1);
    EXPECT_TRUE(CompareApproximately(physics.applied.position, Vector3f(1, 2, 3)));
    EXPECT_EQ(physics.applied.rotation[2], 0.6f);
    EXPECT_EQ(physics.applied.rotation[3], 0.8f);
    EXPECT_TRUE(CompareApproximately(physics.applied.velocity, Vector3f(4, 5, 6)));
    EXPECT_TRUE(CompareApproximately(physics.applied.angularVelocity, Vector3f(7, 8, 9)));
    // Both ends keep the same delta base.
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.end()), std::vector<uint8_t>(received.begin(), received.end()));
}

TEST_F(PackStateSpecialized, ScriptWithoutAnInstancePacksNothing)
{
    Transform* transform = MakeTransform("Scripted", Vector3f(0, 0, 0));
    MonoBehaviour* behaviour = AddReset<MonoBehaviour>(*transform, kMonoBehaviourClassID);
    BitStream stream;
    PackState state(stl_allocator<uint8_t, kMemNetworkId>{});
    BitstreamPacker writer(stream, &state, nullptr, 0, false);
    NetworkMessageInfo info;
    EXPECT_FALSE(SerializeMono(*behaviour, writer, info));
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
}

TEST_F(PackStateSpecialized, AStateCutShortIsNotApplied)
{
    Transform* sender = MakeMoved(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    Transform* receiver = MakeMoved(Vector3f(7, 7, 7), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    BitStream full;
    BitstreamPacker writer(full, false);
    PackTransform(*sender, writer);
    // Half of the plain state: the scale and rotation are missing.
    BitStream cut(full.GetData(), full.GetNumberOfBytesUsed() / 2);
    BitstreamPacker reader(cut, true);
    UnpackTransform(*receiver, reader);
    EXPECT_FALSE(reader.HasReadNoErrors());
    EXPECT_TRUE(CompareApproximately(receiver->GetLocalPosition(), Vector3f(7, 7, 7)));
    EXPECT_TRUE(CompareApproximately(receiver->GetLocalScale(), Vector3f(2, 2, 2)));

    RecordingPhysics physics;
    SetIPhysics(&physics);
    Rigidbody* body = AddReset<Rigidbody>(*receiver, kRigidbodyClassID);
    BitStream shortBody(full.GetData(), 8);
    BitstreamPacker bodyReader(shortBody, true);
    SerializeRigidbody(*body, bodyReader);
    EXPECT_EQ(physics.sets, 0);
}
