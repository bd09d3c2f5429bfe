// Test support for renderers and the renderer registry: the box renderer, a component that logs
// the visibility and culling messages its game object receives, and a fixture with the classes
// registered, the identity transform made, and renderers built on active game objects.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/BoxRenderer.h"
#include "Runtime/Filters/RendererClassesTestSetup.h"
#include "Runtime/Filters/Renderer.h"

// A test component that notes the messages its game object receives: each as a line of log, when
// log is set, and by name to onMessage, when that is set. Not a registered class of its own.
class MessageNotingComponent : public Korva::Component
{
public:
    MessageNotingComponent(MemLabelId label, ObjectCreationMode mode) : Korva::Component(label, mode) {}

    std::vector<std::string>* log = nullptr;
    // Runs after each message is logged, with its name.
    std::function<void(const std::string&)> onMessage;

protected:
    // The line the message is logged as.
    virtual std::string LogLine(const char* message) const = 0;

    void Note(const char* message)
    {
        if (log != nullptr)
            log->push_back(LogLine(message));
        if (onMessage)
            onMessage(message);
    }
};

// Class ID 32 is unused by the engine.
class VisibilityListener : public MessageNotingComponent
{
public:
    enum { kTestClassID = 32 };
    typedef Korva::Component Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }

    VisibilityListener(MemLabelId label, ObjectCreationMode mode) : MessageNotingComponent(label, mode) {}

    static void OnBecameVisible(void* receiver, int, MessageData&) { Korva::MessageReceiver<VisibilityListener>(receiver).Note("OnBecameVisible"); }
    static void OnBecameInvisible(void* receiver, int, MessageData&) { Korva::MessageReceiver<VisibilityListener>(receiver).Note("OnBecameInvisible"); }
    static void OnWillRenderObject(void* receiver, int, MessageData&) { Korva::MessageReceiver<VisibilityListener>(receiver).Note("OnWillRenderObject"); }
    static void OnPreCull(void* receiver, int, MessageData&) { Korva::MessageReceiver<VisibilityListener>(receiver).Note("OnPreCull"); }

    // The game object handles "OnWillRenderObject", so its renderer's node asks for it.
    int CalculateSupportedMessages() override { return Korva::kSupportsOnWillRenderObject; }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<VisibilityListener>(label, mode); }
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(kComponentClassID) == nullptr)
            Korva::Component::RegisterClass();
        Object::RegisterClass(kTestClassID, kComponentClassID, "VisibilityListener", (int)sizeof(VisibilityListener), &PRODUCE, false);
    }

    // Logged as "<prefix><message>" when set.
    std::string prefix;

protected:
    int GetClassIDVirtualInternal() const override { return kTestClassID; }
    std::string LogLine(const char* message) const override { return prefix + message; }
};

class RendererFixture : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        Renderer::PostInitializeClass();
    }

    void TearDown() override
    {
        DestroyIdentityTransformForTest();
        GameObjectFixture::TearDown();
    }

    void QueueExtraClasses() override
    {
        GameObjectFixture::QueueExtraClasses();
        RegisterInitializeClassCallback(BoxRenderer::kTestClassID, &BoxRenderer::RegisterClass, nullptr, nullptr, nullptr);
        RegisterInitializeClassCallback(VisibilityListener::kTestClassID, &VisibilityListener::RegisterClass, nullptr, nullptr, nullptr);
    }

    void RegisterHandlers() override
    {
        Korva::GameObject::RegisterMessageHandler(VisibilityListener::kTestClassID, kBecameVisible, &VisibilityListener::OnBecameVisible, kMessageParamNone);
        Korva::GameObject::RegisterMessageHandler(VisibilityListener::kTestClassID, kBecameInvisible, &VisibilityListener::OnBecameInvisible, kMessageParamNone);
        Korva::GameObject::RegisterMessageHandler(VisibilityListener::kTestClassID, kOnWillRenderObject, &VisibilityListener::OnWillRenderObject, kMessageParamNone);
        Korva::GameObject::RegisterMessageHandler(VisibilityListener::kTestClassID, kPreCull, &VisibilityListener::OnPreCull, kMessageParamNone);
    }

    using GameObjectFixture::Make;

    // A renderer on a game object with a transform at the position; the game object is activated
    // when asked, which queues the renderer for the next drain.
    BoxRenderer* MakeRenderer(const char* name, bool activate = true, const Vector3f& position = Vector3f::zero)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        gameObject->AddComponentInternal(transform);
        BoxRenderer* renderer = Make<BoxRenderer>(BoxRenderer::kTestClassID);
        renderer->label = name;
        renderer->log = &calls;
        gameObject->AddComponentInternal(renderer);
        if (activate)
            gameObject->Activate();
        return renderer;
    }

    VisibilityListener* Listen(Renderer& renderer)
    {
        VisibilityListener* listener = Make<VisibilityListener>(VisibilityListener::kTestClassID);
        listener->log = &messages;
        renderer.GetGameObjectPtr()->AddComponentInternal(listener);
        return listener;
    }

    static void Drain() { RenderManager::UpdateAllRenderers(); }
    static Korva::Scene& TheScene() { return Korva::GetScene(); }

    // One cull that lists the renderers (all registered, dynamic) as visible.
    static void NotifyVisible(const std::vector<Renderer*>& visible)
    {
        std::vector<int32_t> indices;
        for (Renderer* renderer : visible)
            indices.push_back(renderer->GetSceneHandle());
        CullingOutput output;
        output.visible[kDynamicRenderers].indices = indices.data();
        output.visible[kDynamicRenderers].size = (int32_t)indices.size();
        output.visible[kDynamicRenderers].reservedSize = (int32_t)indices.size();
        TheScene().NotifyVisible(output);
    }

    // The renderers' labels and handles, "A0 B1", in the order given.
    static std::string Handles(const std::vector<BoxRenderer*>& renderers)
    {
        std::string text;
        for (BoxRenderer* renderer : renderers)
            text += (text.empty() ? "" : " ") + renderer->label + std::to_string(renderer->GetSceneHandle());
        return text;
    }

    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    // What the renderers logged and the messages their game objects received, in order.
    std::vector<std::string> calls;
    std::vector<std::string> messages;
};
