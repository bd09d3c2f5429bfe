// The engine messages as data (names, options, parameter types, script classes and the IDs the
// start-up assigns) and the handling of conflicting definitions.
#include "Runtime/BaseClasses/MessageIdentifiers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
struct ExpectedMessage
{
    const MessageIdentifier* identifier;
    const char* name;
    int options;
    int parameterType;
    const char* scriptClass;
    int messageID;
};

const ExpectedMessage kExpectedMessages[] = {
    { &kEnterTrigger, "OnTriggerEnter", 1, 56, nullptr, 43 },
    { &kExitTrigger, "OnTriggerExit", 1, 56, nullptr, 45 },
    { &kStayTrigger, "OnTriggerStay", 1, 56, nullptr, 47 },
    { &kEnterContact, "OnCollisionEnter", 1, 100004, nullptr, 9 },
    { &kExitContact, "OnCollisionExit", 1, 100004, nullptr, 11 },
    { &kStayContact, "OnCollisionStay", 1, 100004, nullptr, 13 },
    { &kCollisionEnter2D, "OnCollisionEnter2D", 1, 100007, nullptr, 10 },
    { &kCollisionExit2D, "OnCollisionExit2D", 1, 100007, nullptr, 12 },
    { &kCollisionStay2D, "OnCollisionStay2D", 1, 100007, nullptr, 14 },
    { &kTriggerEnter2D, "OnTriggerEnter2D", 1, 53, nullptr, 44 },
    { &kTriggerExit2D, "OnTriggerExit2D", 1, 53, nullptr, 46 },
    { &kTriggerStay2D, "OnTriggerStay2D", 1, 53, nullptr, 48 },
    { &kJointBreak, "OnJointBreak", 1, 100002, nullptr, 30 },
    { &kTransformChanged, "OnTransformChanged", 0, 100000, nullptr, 42 },
    { &kParticleCollisionEvent, "OnParticleCollision", 1, 1, nullptr, 34 },
    { &kDidModifyValidity, "OnDidModifyMeshValidity", 0, 0, nullptr, 23 },
    { &kDidDeleteMesh, "OnDidModifyMeshDelete", 0, 43, nullptr, 22 },
    { &kDidModifyBounds, "OnDidModifyMeshBounds", 0, 0, nullptr, 21 },
    { &kDidModifyMesh, "OnDidModifyMesh", 0, 0, nullptr, 20 },
    { &kLayerChanged, "OnLayersChanged", 0, 0, nullptr, 31 },
    { &kDestroyedComponentNotification, "OnDestroyedComponent", 2, 0, nullptr, -1 },
    { &kDidAddComponent, "OnDidAddComponent", 0, 2, nullptr, 17 },
    { &kBecameVisible, "OnBecameVisible", 1, 0, nullptr, 8 },
    { &kBecameInvisible, "OnBecameInvisible", 1, 0, nullptr, 7 },
    { &kOnWillRenderObject, "OnWillRenderObject", 5, 0, nullptr, 49 },
    { &kPreCull, "OnPreCull", 5, 0, nullptr, 38 },
    { &kPostRender, "OnPostRender", 5, 0, nullptr, 37 },
    { &kPreRender, "OnPreRender", 5, 0, nullptr, 39 },
    { &kControllerColliderHit, "OnControllerColliderHit", 1, 100003, nullptr, 16 },
    { &kAnimatorMove, "OnAnimatorMove", 5, 0, nullptr, 2 },
    { &kAnimatorMoveBuiltin, "OnAnimatorMoveBuiltin", 0, 100006, nullptr, 3 },
    { &kAnimatorIK, "OnAnimatorIK", 5, 100000, nullptr, 1 },
    { &kForceRecreateCollider, "ForceRecreateCollider", 0, 0, nullptr, 0 },
    { &kRecreateRigidBodyDependencies2D, "RecreateRigidBodyDependencies2D", 0, 50, nullptr, 50 },
    { &kServerInitialized, "OnServerInitialized", 1, 100000, "NetworkPlayer", 40 },
    { &kPlayerConnected, "OnPlayerConnected", 1, 100000, "NetworkPlayer", 35 },
    { &kConnectedToServer, "OnConnectedToServer", 1, 0, nullptr, 15 },
    { &kPlayerDisconnected, "OnPlayerDisconnected", 1, 100000, "NetworkPlayer", 36 },
    { &kDisconnectedFromServer, "OnDisconnectedFromServer", 1, 100000, "NetworkDisconnection", 27 },
    { &kConnectionAttemptFailed, "OnFailedToConnect", 1, 100000, "NetworkConnectionError", 28 },
    { &kMasterServerConnectionAttemptFailed, "OnFailedToConnectToMasterServer", 1, 100000, "NetworkConnectionError", 29 },
    { &kDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer", 1, 100000, "NetworkDisconnection", 26 },
    { &kMasterServerEvent, "OnMasterServerEvent", 1, 100000, "MasterServerEvent", 33 },
    { &kLevelWasLoaded, "OnLevelWasLoaded", 1, 100000, nullptr, 32 },
    { &kPlayerPause, "OnApplicationPause", 1, 100001, nullptr, 5 },
    { &kPlayerFocus, "OnApplicationFocus", 1, 100001, nullptr, 4 },
    { &kPlayerQuit, "OnApplicationQuit", 1, 0, nullptr, 6 },
    { &kTerrainChanged, "OnTerrainChanged", 1, 100000, "TerrainChangedFlags", 41 },
    { &kSetLightmapIndex, "SetLightmapIndex", 1, 100000, nullptr, 51 },
    { &kShiftLightmapIndex, "ShiftLightmapIndex", 1, 100000, nullptr, 52 },
    { &kDidModifyAnimatorController, "OnDidModifyAnimatorController", 0, 0, nullptr, 18 },
    { &kDidModifyMotion, "OnDidModifyMotion", 0, 0, nullptr, 24 },
    { &kDidVelocityChange, "OnDidVelocityChange", 4, 100005, nullptr, 25 },
    { &kDidModifyAvatar, "OnDidModifyAvatar", 0, 0, nullptr, 19 },
};

class MessageIdentifiers : public testing::Test
{
protected:
    void SetUp() override { Korva::GameObject::InitializeMessageIdentifiers(); }
    void TearDown() override { Korva::GameObject::CleanupClass(); }
};
}

TEST_F(MessageIdentifiers, EngineMessagesHaveTheirOptionsParametersAndIDs)
{
    const MessageIdentifier::RegisteredMessages& registered = MessageIdentifier::GetRegisteredMessages();
    ASSERT_EQ(registered.size(), 54u);
    const MessageHandler& handler = Korva::GameObject::GetMessageHandler();
    EXPECT_EQ(handler.GetMessageCount(), 53);
    std::set<int> ids;
    for (size_t i = 0; i < std::size(kExpectedMessages); ++i)
    {
        const ExpectedMessage& expected = kExpectedMessages[i];
        SCOPED_TRACE(expected.name);
        // The registry keeps the order of construction.
        EXPECT_EQ(registered[i], expected.identifier);
        EXPECT_STREQ(expected.identifier->messageName, expected.name);
        EXPECT_EQ(expected.identifier->options, expected.options);
        EXPECT_EQ(expected.identifier->parameterType, expected.parameterType);
        if (expected.scriptClass == nullptr)
            EXPECT_EQ(expected.identifier->scriptParameterClass, nullptr);
        else
            EXPECT_STREQ(expected.identifier->scriptParameterClass, expected.scriptClass);
        EXPECT_EQ(expected.identifier->messageID, expected.messageID);
        if (expected.messageID < 0)
            continue;
        ids.insert(expected.messageID);
        EXPECT_STREQ(handler.MessageIDToName(expected.messageID), expected.name);
        EXPECT_EQ(handler.MessageIDToParameter(expected.messageID), expected.parameterType);
        EXPECT_EQ(handler.MessageIDToMessageIdentifier(expected.messageID).options, expected.options);
        EXPECT_EQ(handler.MessageNameToID(expected.name), expected.messageID);
    }
    EXPECT_EQ(ids.size(), 53u);
    EXPECT_EQ(handler.MessageNameToID("OnDestroyedComponent"), -1);
    EXPECT_EQ(handler.MessageNameToID("NoSuchMessage"), -1);
}

TEST_F(MessageIdentifiers, ConflictingDefinitionsKeepTheFirstAndAreLogged)
{
    struct Case
    {
        const char* what;
        int options;
        int parameterType;
        const char* scriptClass;
        int definitionErrors;
        int optionErrors;
    };
    const Case cases[] = {
        { "another parameter", 0, kMessageParamInt, nullptr, 1, 0 },
        { "another script class", 0, kMessageParamNone, "NetworkPlayer", 1, 0 },
        { "another parameter and script class", 0, kMessageParamFloat, "NetworkPlayer", 2, 0 },
        { "other options", MessageIdentifier::kSendToScripts, kMessageParamNone, nullptr, 0, 1 },
        { "the same definition", 0, kMessageParamNone, nullptr, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MessageIdentifier::RegisteredMessages& registered = MessageIdentifier::GetRegisteredMessages();
        {
            MessageIdentifier second("OnLayersChanged", c.options, c.parameterType, c.scriptClass);
            SerializeTest::LogCapture log;
            Korva::GameObject::InitializeMessageIdentifiers();
            EXPECT_EQ(log.Count("There are conflicting definitions of the message: OnLayersChanged."), c.definitionErrors);
            EXPECT_EQ(log.Count("There are conflicting options of the message: OnLayersChanged"), c.optionErrors);
            const MessageHandler& handler = Korva::GameObject::GetMessageHandler();
            EXPECT_EQ(handler.GetMessageCount(), 53);
            EXPECT_EQ(second.messageID, 31);
            EXPECT_EQ(handler.MessageIDToParameter(31), kMessageParamNone);
            EXPECT_EQ(handler.MessageIDToMessageIdentifier(31).options, 0);
            // The identifier goes out of scope: take it off the registry again.
            ASSERT_EQ(registered.back(), &second);
            registered.pop_back();
        }
    }
}

TEST(MessageData, ParametersTravelInTheDataWord)
{
    const MessageData value = MessageData::Float(1.5f);
    EXPECT_EQ(value.type, kMessageParamFloat);
    EXPECT_EQ((uint64_t)value.data, 0x3FC00000u);
    EXPECT_EQ(value.GetFloat(), 1.5f);
    EXPECT_EQ(MessageData::Float(-2.0f).data, (intptr_t)0xC0000000u);
    EXPECT_EQ(MessageData::Bool(true).data, 1);
    EXPECT_EQ(MessageData::Int(-7).data, -7);
}
