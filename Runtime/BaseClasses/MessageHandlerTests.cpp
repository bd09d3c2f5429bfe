// Message dispatch: the bit table with inherited handlers and parameter checks, delivery to a
// game object's components in list order without touching uninterested ones, the catch-all path
// of script components, and the supported-messages mask.
#include "Runtime/BaseClasses/MessageHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using Korva::Component;
using Korva::GameObject;

namespace
{
// Registers small handlers for a few classes, sends messages to game objects and checks who
// received them. Each handler writes its receiver, the message and a letter of its own into
// gHandlerDeliveries, so a test can tell an inherited handler from an overriding one and see the
// order. Handlers are plain functions without access to the fixture, so what they record and what
// steers them is kept in globals, which SetUp resets for the most part. Tests clear the deliveries
// after building their objects where adding components may already have sent messages.
struct HandlerDelivery
{
    int instanceID;
    int messageID;
    char handler;
};
std::vector<HandlerDelivery> gHandlerDeliveries;
// Starts as neither null nor a real header, so the null that tests look for can only come from a
// handler that ran.
ProfilerAllocationHeader* gRootInHandler = reinterpret_cast<ProfilerAllocationHeader*>(1);
bool gCanHandle = false;
// Gets one entry for each call of CanHandle, so tests can also prove that it was not asked.
std::vector<int> gCanHandleAsked;
// What the probe's layer handler does to its game object while the message travels.
enum class HandlerAction
{
    kNothing,
    kAddProbe,
    kRemoveSelf
};
HandlerAction gAction = HandlerAction::kNothing;
// The current fixture's m_Created, through which ProbeLayerHandler hands over the component it
// produces.
std::vector<GameObjectFixture::CreatedObject>* gCreated = nullptr;

void Record(void* receiver, int messageID, char handler)
{
    gHandlerDeliveries.push_back({ static_cast<Object*>(receiver)->GetInstanceID(), messageID, handler });
    // Taken while the handler runs, because the sender restores the previous root before it
    // returns.
    gRootInHandler = get_current_allocation_root_header_internal();
}
void HandlerA(void* receiver, int messageID, MessageData&) { Record(receiver, messageID, 'A'); }
void HandlerB(void* receiver, int messageID, MessageData&) { Record(receiver, messageID, 'B'); }
void CatchAll(void* receiver, int messageID, MessageData&) { Record(receiver, messageID, '*'); }
bool CanHandle(void*, int messageID, MessageData& data)
{
    // MessageHandler::WillHandleMessage asks with an empty MessageData, whatever payload a later
    // send may carry.
    EXPECT_EQ(data.type, 0);
    EXPECT_EQ(data.data, 0);
    gCanHandleAsked.push_back(messageID);
    return gCanHandle;
}

void ProbeLayerHandler(void* receiver, int messageID, MessageData&)
{
    ProbeComponent& probe = Korva::MessageReceiver<ProbeComponent>(receiver);
    // Recorded before the list is changed, so the delivery is noted with the probe still in place.
    Record(receiver, messageID, 'P');
    const HandlerAction action = gAction;
    // The action is used up before it is carried out. The added probe gets the same message
    // through this same handler, and with the action still set each new probe would add another
    // without end.
    gAction = HandlerAction::kNothing;
    // Fetched while the probe is still attached, as the removal below needs the owner.
    GameObject& owner = *probe.GetGameObject();
    if (action == HandlerAction::kAddProbe)
    {
        Object* added = Object::Produce(ProbeComponent::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
        gCreated->push_back(added);
        owner.AddComponentInternal(static_cast<Component*>(added));
    }
    else if (action == HandlerAction::kRemoveSelf)
        owner.RemoveComponentAtIndex(owner.GetComponentIndex(&probe));
}

class MessageDispatch : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        gHandlerDeliveries.clear();
        gCanHandleAsked.clear();
        gCanHandle = false;
        gAction = HandlerAction::kNothing;
        gCreated = &m_Created;
        GameObjectFixture::SetUp();
        // The capture was opened in RegisterHandlers, which the base SetUp runs; stopping it here
        // keeps the messages of both registering and building the table.
        m_BuildLog->Stop();
    }

    void RegisterHandlers() override
    {
        // Opened before the first registration, because one of the two expected errors is logged
        // while registering and not while building the table.
        m_BuildLog = std::make_unique<SerializeTest::LogCapture>();
        GameObject::RegisterMessageHandler(kRendererClassID, kTransformChanged, &HandlerA, kMessageParamInt);
        // Overrides the handler of kRendererClassID for this class. Type 0 names no type, so it is
        // accepted although the message carries an int.
        GameObject::RegisterMessageHandler(kMeshRendererClassID, kTransformChanged, &HandlerB, 0);
        GameObject::RegisterMessageHandler(kRendererClassID, kLayerChanged, &HandlerA, 0);
        // The layer message carries no parameter: this registration is refused.
        GameObject::RegisterMessageHandler(kCameraClassID, kLayerChanged, &HandlerA, kMessageParamInt);
        // Classes that are not components may register too.
        GameObject::RegisterMessageHandler(kAnimatorOverrideControllerClassID, kDidModifyMotion, &HandlerB, 0);
        GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kLayerChanged, &ProbeLayerHandler, 0);
        // The probe thus has both paths: the layer message goes to its own handler, script
        // messages without one go to CatchAll.
        GameObject::RegisterAllMessagesHandler(ProbeComponent::kTestClassID, &CatchAll, &CanHandle);
        // A message without an ID cannot be registered.
        GameObject::RegisterMessageHandler(kRendererClassID, kDestroyedComponentNotification, &HandlerA, 0);
    }

    std::unique_ptr<SerializeTest::LogCapture> m_BuildLog;
};
}

TEST_F(MessageDispatch, TableInheritsHandlersAndRefusesMismatchedParameters)
{
    const MessageHandler& handler = GameObject::GetMessageHandler();
    EXPECT_TRUE(handler.HasMessageCallback(kTransformChanged.messageID, kRendererClassID));
    // This class registered nothing itself; its bit comes from the handler of kRendererClassID.
    EXPECT_TRUE(handler.HasMessageCallback(kTransformChanged.messageID, kSkinnedMeshRendererClassID));
    EXPECT_TRUE(handler.HasMessageCallback(kLayerChanged.messageID, kMeshRendererClassID));
    // The registered type is neither 0 nor the message's own type, so the bit was left clear.
    EXPECT_FALSE(handler.HasMessageCallback(kLayerChanged.messageID, kCameraClassID));
    EXPECT_FALSE(handler.HasMessageCallback(kTransformChanged.messageID, kMeshFilterClassID));
    EXPECT_TRUE(handler.HasMessageCallback(kDidModifyMotion.messageID, kAnimatorOverrideControllerClassID));
    // Class IDs beyond the table, from stored data, handle nothing.
    EXPECT_FALSE(handler.HasMessageCallback(kLayerChanged.messageID, 5000));
    // As an unsigned value -3 is far above the class count, so the same test covers it.
    EXPECT_FALSE(handler.HasMessageCallback(kLayerChanged.messageID, -3));
    EXPECT_FALSE(handler.HasMessageCallback(-1, kRendererClassID));
    EXPECT_EQ(m_BuildLog->Count("The message: OnLayersChanged in the class with classID: 20 uses a parameter type that is different from the message's parameter type: 100000 != 0."), 1);
    EXPECT_EQ(m_BuildLog->Count("The message OnDestroyedComponent has no message ID and cannot be registered."), 1);
}

TEST_F(MessageDispatch, MessagesReachHandlingComponentsInListOrderWithTheirOwnHandler)
{
    GameObject* gameObject = MakeGameObject();
    Component* transform = AddNew(*gameObject, kTransformClassID);
    Component* skinned = AddNew(*gameObject, kSkinnedMeshRendererClassID);
    Component* camera = AddNew(*gameObject, kCameraClassID);
    Component* meshRenderer = AddNew(*gameObject, kMeshRendererClassID);
    (void)transform;
    (void)camera;
    // Drops whatever was delivered while the components were being added.
    gHandlerDeliveries.clear();
    MessageData data = MessageData::Int(0x1);
    gameObject->SendMessageAny(kTransformChanged, data);
    // Four components but two deliveries: the transform and the camera have no handler for this
    // message.
    ASSERT_EQ(gHandlerDeliveries.size(), 2u);
    EXPECT_EQ(gHandlerDeliveries[0].instanceID, skinned->GetInstanceID());
    // 'A' is the inherited handler, while the mesh renderer's own 'B' below replaces it.
    EXPECT_EQ(gHandlerDeliveries[0].handler, 'A');
    EXPECT_EQ(gHandlerDeliveries[1].instanceID, meshRenderer->GetInstanceID());
    EXPECT_EQ(gHandlerDeliveries[1].handler, 'B');
    EXPECT_TRUE(gameObject->WillHandleMessage(kTransformChanged));
    EXPECT_FALSE(gameObject->WillHandleMessage(kPlayerQuit));

    // One object at a time: only when its class handles the message.
    gHandlerDeliveries.clear();
    Korva::SendMessageDirect(*skinned, kLayerChanged, data);
    // The camera's registration was refused, so this send adds no delivery and the two expected
    // ones are from the skinned renderer and the override controller.
    Korva::SendMessageDirect(*camera, kLayerChanged, data);
    Object* overrideController = Make<Object>(kAnimatorOverrideControllerClassID);
    // The receiver need not be a component or belong to a game object, since only its class ID is
    // looked up.
    Korva::SendMessageDirect(*overrideController, kDidModifyMotion, data);
    ASSERT_EQ(gHandlerDeliveries.size(), 2u);
    EXPECT_EQ(gHandlerDeliveries[0].instanceID, skinned->GetInstanceID());
    EXPECT_EQ(gHandlerDeliveries[1].instanceID, overrideController->GetInstanceID());
}

TEST_F(MessageDispatch, ComponentsOfUninterestedClassesAreNotResolved)
{
    GameObject* gameObject = MakeGameObject();
    GameObject::Container& components = gameObject->GetComponentContainerInternal();
    // Entries as loading leaves them: unresolved, naming objects that are not in memory.
    for (int i = 0; i < 3; ++i)
    {
        GameObject::ComponentPair entry;
        // The pipeline component handles no message at all.
        entry.first = i == 1 ? kPipelineClassID : kTransformClassID;
        // The IDs are 20000, 20002 and 20004. The class ID in entry.first is enough to decide that
        // nobody wants the message.
        entry.second.AssignInstanceID(20000 + 2 * i);
        components.push_back(entry);
    }
    SerializeTest::LogCapture log;
    MessageData data = MessageData::Pointer(kComponentClassID, nullptr);
    gameObject->SendMessageAny(kDidAddComponent, data);
    gameObject->SendMessageAny(kLayerChanged, data);
    EXPECT_TRUE(log.Stop().empty());
    ASSERT_EQ(gameObject->GetComponentCount(), 3);
    // Still unloaded after two sends, so the walk skipped the entries without following their
    // pointers.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(components[(size_t)i].second.IsLoaded());
    EXPECT_TRUE(gHandlerDeliveries.empty());
}

TEST_F(MessageDispatch, HandlersThatChangeTheListDuringDelivery)
{
    GameObject* gameObject = MakeGameObject();
    ProbeComponent* first = Make<ProbeComponent>(ProbeComponent::kTestClassID);
    ProbeComponent* second = Make<ProbeComponent>(ProbeComponent::kTestClassID);
    gameObject->AddComponentInternal(first);
    gameObject->AddComponentInternal(second);
    MessageData data;

    // A component added by a handler is appended and receives the same message later.
    gHandlerDeliveries.clear();
    gAction = HandlerAction::kAddProbe;
    // The first probe adds a third while the walk is at index 0. The walk then reaches the second
    // probe and the new one at index 2.
    gameObject->SendMessageAny(kLayerChanged, data);
    std::vector<int> receivers;
    // Adding a component can send messages of its own, which CatchAll would record as well, so
    // only layer messages are compared.
    for (const HandlerDelivery& delivery : gHandlerDeliveries)
        if (delivery.messageID == kLayerChanged.messageID)
            receivers.push_back(delivery.instanceID);
    ASSERT_EQ(gameObject->GetComponentCount(), 3);
    EXPECT_EQ(receivers, std::vector<int>({ first->GetInstanceID(), second->GetInstanceID(), gameObject->GetComponentPtrAtIndex(2)->GetInstanceID() }));

    // A handler that removes its own entry makes the next one move into its place: it is skipped.
    gHandlerDeliveries.clear();
    gAction = HandlerAction::kRemoveSelf;
    // The list is first, second, third. The first removes itself at index 0, the second moves
    // there, and the walk goes on to index 1, now the third. So the first and the third receive
    // the message.
    gameObject->SendMessageAny(kLayerChanged, data);
    receivers.clear();
    for (const HandlerDelivery& delivery : gHandlerDeliveries)
        if (delivery.messageID == kLayerChanged.messageID)
            receivers.push_back(delivery.instanceID);
    EXPECT_EQ(receivers, std::vector<int>({ first->GetInstanceID(), gameObject->GetComponentPtrAtIndex(1)->GetInstanceID() }));
    EXPECT_EQ(gameObject->GetComponentCount(), 2);
}

TEST_F(MessageDispatch, HandlersRunWithoutACurrentAllocationRoot)
{
    GameObject* gameObject = MakeGameObject();
    Component* renderer = AddNew(*gameObject, kMeshRendererClassID);
    ProfilerAllocationHeader* const header = get_allocation_header_internal(gameObject, MemLabelId(kMemBaseObjectId));
    ASSERT_NE(header, nullptr);
    // Makes the game object the current root, so that a null root seen by the handler must have
    // been set by the dispatch.
    const bool pushed = push_allocation_root(gameObject, true);
    ASSERT_TRUE(pushed);
    MessageData data;
    gRootInHandler = header;
    gameObject->SendMessageAny(kLayerChanged, data);
    EXPECT_EQ(gRootInHandler, nullptr);
    EXPECT_EQ(get_current_allocation_root_header_internal(), header);
    // Set back to a value other than null, or the result of the first send would satisfy the check
    // of the second.
    gRootInHandler = header;
    Korva::SendMessageDirect(*renderer, kLayerChanged, data);
    EXPECT_EQ(gRootInHandler, nullptr);
    EXPECT_EQ(get_current_allocation_root_header_internal(), header);
    // Balances the push above; both sends have already restored this root themselves.
    pop_allocation_root();
}

TEST_F(MessageDispatch, CatchAllTakesScriptMessagesThatHaveNoHandlerOfTheirOwn)
{
    const MessageHandler& handler = GameObject::GetMessageHandler();
    for (int messageID = 0; messageID < handler.GetMessageCount(); ++messageID)
    {
        const MessageIdentifier message = handler.MessageIDToMessageIdentifier(messageID);
        SCOPED_TRACE(message.messageName);
        const bool toScripts = (message.options & MessageIdentifier::kSendToScripts) != 0;
        // The script class gets exactly the messages marked for scripts, so it has no handler for
        // any other message.
        EXPECT_EQ(handler.HasMessageCallback(messageID, kMonoBehaviourClassID), toScripts);
        // The probe has one bit more: the layer message, through its own handler.
        EXPECT_EQ(handler.HasMessageCallback(messageID, ProbeComponent::kTestClassID), toScripts || messageID == kLayerChanged.messageID);
    }

    GameObject* gameObject = MakeGameObject();
    ProbeComponent* probe = Make<ProbeComponent>(ProbeComponent::kTestClassID);
    gameObject->AddComponentInternal(probe);
    gHandlerDeliveries.clear();
    MessageData data = MessageData::Bool(true);
    gameObject->SendMessageAny(kPlayerPause, data);
    ASSERT_EQ(gHandlerDeliveries.size(), 1u);
    // '*' shows that the message had no handler of its own and fell to CatchAll.
    EXPECT_EQ(gHandlerDeliveries[0].handler, '*');
    EXPECT_EQ(gHandlerDeliveries[0].messageID, kPlayerPause.messageID);

    // Whether the receiver really handles it is the can-handle test's answer.
    EXPECT_FALSE(gameObject->WillHandleMessage(kPlayerPause));
    gCanHandle = true;
    EXPECT_TRUE(gameObject->WillHandleMessage(kPlayerPause));
    // Asked once per question, and the send before them did not ask: delivery through the
    // catch-all does not consult the can-handle test.
    EXPECT_EQ(gCanHandleAsked, std::vector<int>({ kPlayerPause.messageID, kPlayerPause.messageID }));
    // A message with its own handler needs no test.
    EXPECT_TRUE(gameObject->WillHandleMessage(kLayerChanged));
    EXPECT_EQ(gCanHandleAsked.size(), 2u);
}

TEST_F(MessageDispatch, ScriptComponentWithoutALoadedScriptWantsAndReceivesNothing)
{
    GameObject* gameObject = MakeGameObject();
    Component* script = AddNew(*gameObject, kMonoBehaviourClassID);
    EXPECT_EQ(script->CalculateSupportedMessages(), 0);
    EXPECT_EQ(gameObject->GetSupportedMessages(), 0u);
    // The bit table has this message set for the script class, as for every script message, so the
    // answer depends on the component itself.
    EXPECT_FALSE(gameObject->WillHandleMessage(kPlayerPause));
    EXPECT_FALSE(gameObject->WillHandleMessage(kLayerChanged));
    MessageData data = MessageData::Bool(false);
    gameObject->SendMessageAny(kPlayerPause, data);
    EXPECT_TRUE(gHandlerDeliveries.empty());
}

TEST_F(MessageDispatch, SupportedMessagesMaskIsTheUnionAndChangesAreTold)
{
    GameObject* gameObject = MakeGameObject();
    ProbeComponent* collisions = Make<ProbeComponent>(ProbeComponent::kTestClassID);
    ProbeComponent* transformWatcher = Make<ProbeComponent>(ProbeComponent::kTestClassID);
    // The two wanted bits are 1 and 8, so their union is the 9 checked below.
    collisions->wantedMessages = Korva::kSupportsCollisionStay;
    transformWatcher->wantedMessages = Korva::kSupportsTransformChanged;
    AddNew(*gameObject, kTransformClassID);
    gameObject->AddComponentInternal(collisions);
    gameObject->AddComponentInternal(transformWatcher);
    EXPECT_EQ(gameObject->GetSupportedMessages(), 9u);
    // Adding this probe gives the mask 1 and adding the other gives 9, and it is told both times.
    // The second probe joined later and hears only of 9.
    EXPECT_EQ(collisions->notifiedMasks, std::vector<uint32_t>({ 1u, 9u }));
    EXPECT_EQ(transformWatcher->notifiedMasks, std::vector<uint32_t>({ 9u }));

    // The same mask again tells nobody.
    gameObject->SetSupportedMessagesDirty();
    // The count stays at 2 because recalculating gives 9 again, and only a changed mask is passed
    // on.
    EXPECT_EQ(collisions->notifiedMasks.size(), 2u);
    EXPECT_EQ(gameObject->GetSupportedMessagesRecalculate(), 9u);

    gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(collisions));
    // Bit 1 leaves with the only component that wanted it: 9 becomes 8, and the remaining probe is
    // told.
    EXPECT_EQ(gameObject->GetSupportedMessages(), 8u);
    EXPECT_EQ(transformWatcher->notifiedMasks.back(), 8u);

    // Once destruction has begun the mask stays 0 and nobody is told.
    gameObject->WillDestroyGameObject();
    gameObject->SetSupportedMessagesDirty();
    EXPECT_EQ(gameObject->GetSupportedMessages(), 0u);
    // The last value told is still 8; a notification of the new 0 would have been appended after
    // it.
    EXPECT_EQ(transformWatcher->notifiedMasks.back(), 8u);
}

TEST_F(MessageDispatch, DeliveryToAClassCanBeSwitchedOffAndBackToWhatItRegistered)
{
    MessageHandler& handler = GameObject::GetMessageHandler();
    const int message = kTransformChanged.messageID;
    // Clears the bit of this one class; the registration stays, which is what lets the bit be
    // restored below.
    handler.SetMessageEnabled(message, kRendererClassID, false);
    EXPECT_FALSE(handler.HasMessageCallback(message, kRendererClassID));
    EXPECT_TRUE(handler.HasMessageCallback(message, kSkinnedMeshRendererClassID)) << "a derived class keeps its own bit";
    handler.SetMessageEnabled(message, kRendererClassID, true);
    EXPECT_TRUE(handler.HasMessageCallback(message, kRendererClassID));
    // Switching on never gives a class a message it did not register.
    handler.SetMessageEnabled(message, kMeshFilterClassID, true);
    EXPECT_FALSE(handler.HasMessageCallback(message, kMeshFilterClassID));
    handler.SetMessageEnabled(message, 5000, true);
    // Neither this call nor the one before is in the table's range. The renderer's bit, checked
    // next, must survive the attempt to disable message -1.
    handler.SetMessageEnabled(-1, kRendererClassID, false);
    EXPECT_TRUE(handler.HasMessageCallback(message, kRendererClassID));
}
