// Test support for rendering cameras: a component that logs the camera messages its game object
// receives and can act on them, a renderer that draws a square through whatever pass is set, and
// a fixture with those classes, a recording device and cameras on active game objects.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Framework/RecordingGfxDevice.h"

// Class ID 34 is unused by the engine. Logs "<game object>.<message>".
class CameraMessageLog : public MessageNotingComponent
{
public:
    enum { kTestClassID = 34 };
    typedef Korva::Component Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }

    CameraMessageLog(MemLabelId label, ObjectCreationMode mode) : MessageNotingComponent(label, mode) {}

    // The handlers receive the component as an untyped pointer, which MessageReceiver turns back
    // into this class. The message's int and data are ignored, so a log line holds nothing but the
    // two names.
    static void OnPreCull(void* receiver, int, MessageData&) { Korva::MessageReceiver<CameraMessageLog>(receiver).Note("OnPreCull"); }
    static void OnPreRender(void* receiver, int, MessageData&) { Korva::MessageReceiver<CameraMessageLog>(receiver).Note("OnPreRender"); }
    static void OnPostRender(void* receiver, int, MessageData&) { Korva::MessageReceiver<CameraMessageLog>(receiver).Note("OnPostRender"); }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<CameraMessageLog>(label, mode); }
    static void RegisterClass()
    {
        // The parent class has to be known before a child can name it as its base. The check lets
        // this run in either order with other registrations, without registering Component twice.
        if (Object::ClassIDToRTTI(kComponentClassID) == nullptr)
            Korva::Component::RegisterClass();
        Object::RegisterClass(kTestClassID, kComponentClassID, "CameraMessageLog", (int)sizeof(CameraMessageLog), &PRODUCE, false);
    }
    static void RegisterHandlers()
    {
        Korva::GameObject::RegisterMessageHandler(kTestClassID, kPreCull, &OnPreCull, kMessageParamNone);
        Korva::GameObject::RegisterMessageHandler(kTestClassID, kPreRender, &OnPreRender, kMessageParamNone);
        Korva::GameObject::RegisterMessageHandler(kTestClassID, kPostRender, &OnPostRender, kMessageParamNone);
    }

protected:
    int GetClassIDVirtualInternal() const override { return kTestClassID; }
    // Reads the name through the game object, so the component must be attached to one before a
    // message is noted. A camera object called "Cam" gives "Cam.OnPreRender"; a test that cuts at
    // the first dot needs object names without dots.
    std::string LogLine(const char* message) const override { return GetGameObjectPtr()->GetName() + std::string(".") + message; }
};

// Draws the square -1..1 in x and y at z 0 of its object space. Class ID 35 is unused by the
// engine.
class SquareRenderer : public BoxRenderer
{
public:
    enum { kSquareClassID = 35 };
    static constexpr int GetClassIDStatic() { return kSquareClassID; }

    // The extents match the corners that Render draws, so change both together, or culling would
    // judge a box other than the drawn square. The depth is thin but not zero: unrotated and
    // unscaled at z 5, the box runs from 4.99 to 5.01.
    SquareRenderer(MemLabelId label, ObjectCreationMode mode) : BoxRenderer(label, mode) { localBounds = AABB(Vector3f::zero, Vector3f(1.0f, 1.0f, 0.01f)); }

    // Sets no pass, material or matrix of its own: the caller must have them in place. The
    // material index and the channels are ignored, so every material slot draws the same square.
    void Render(int, const ChannelAssigns&) override
    {
        ++renders;
        GfxDevice& device = GetGfxDevice();
        device.ImmediateBegin(kPrimitiveQuads);
        // The corners go round the edge, counter-clockwise seen from +z. Swapping two neighbours
        // would make the quad cross itself.
        const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
        for (const float* corner : corners)
        {
            // The normal comes before its vertex because immediate mode gives a vertex the
            // attributes current at that moment.
            device.ImmediateNormal(0.0f, 0.0f, 1.0f);
            device.ImmediateVertex(corner[0], corner[1], 0.0f);
        }
        device.ImmediateEnd();
    }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<SquareRenderer>(label, mode); }
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(BoxRenderer::kTestClassID) == nullptr)
            BoxRenderer::RegisterClass();
        Object::RegisterClass(kSquareClassID, BoxRenderer::kTestClassID, "SquareRenderer", (int)sizeof(SquareRenderer), &PRODUCE, false);
    }

    // Counts calls to Render, not frames: two passes, or two cameras seeing the square, add two.
    int renders = 0;

protected:
    int GetClassIDVirtualInternal() const override { return kSquareClassID; }
};

// The device records clears as "Clear flags depth stencil" and scissor rectangles.
class CameraRenderFixture : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // The recording device is made current before the render buffer manager is created and
        // before a test can draw.
        SetGfxDevice(&device);
        RenderBufferManager::InitRenderBufferManager();
        m_SavedWindow = GetRenderManager().GetWindowRect();
        // A 64 by 64 window keeps expected rectangles simple: a normalised width of 0.25 is 16
        // pixels. The old rectangle is saved first, since the render manager is reached globally
        // and is not part of the fixture.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 64.0f, 64.0f));
    }

    void TearDown() override
    {
        GetRenderManager().SetWindowRect(m_SavedWindow);
        GetRenderManager().SetCurrentCamera(0);
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        RendererFixture::TearDown();
        // Comes last, so the base teardown still runs with a device set. The device is a member of
        // the fixture, and the global pointer must not outlive it.
        SetGfxDevice(nullptr);
    }

    void QueueExtraClasses() override
    {
        RendererFixture::QueueExtraClasses();
        RegisterInitializeClassCallback(CameraMessageLog::kTestClassID, &CameraMessageLog::RegisterClass, nullptr, nullptr, nullptr);
        RegisterInitializeClassCallback(SquareRenderer::kSquareClassID, &SquareRenderer::RegisterClass, nullptr, nullptr, nullptr);
    }

    void RegisterHandlers() override
    {
        RendererFixture::RegisterHandlers();
        CameraMessageLog::RegisterHandlers();
    }

    // A reset camera on a game object at the position with a message log; active when asked.
    Camera* MakeCamera(const char* name, float depth = 0.0f, bool activate = true, const Vector3f& position = Vector3f::zero)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        gameObject->AddComponentInternal(transform);
        Camera* camera = Make<Camera>(kCameraClassID);
        camera->Reset();
        camera->SetDepth(depth);
        camera->SetClearFlags(Camera::kSolidColor);
        gameObject->AddComponentInternal(camera);
        CameraMessageLog* logger = Make<CameraMessageLog>(CameraMessageLog::kTestClassID);
        // Set before activation, so the log has its target by the time the object can receive
        // messages.
        logger->log = &messages;
        gameObject->AddComponentInternal(logger);
        if (activate)
            gameObject->Activate();
        return camera;
    }

    // Dereferences the component without a check, so use it only on cameras that carry a log, as
    // those from MakeCamera do.
    static CameraMessageLog& Log(Camera& camera) { return *camera.GetGameObjectPtr()->GetComponentT<CameraMessageLog>(); }

    static std::vector<std::string> Names(const RenderManager::CameraContainer& cameras)
    {
        std::vector<std::string> names;
        for (const PPtr<Camera>& entry : cameras)
        {
            const Camera* camera = entry;
            // A destroyed camera leaves an entry that resolves to null. Naming it keeps the list's
            // length and order visible to the test.
            names.push_back(camera != nullptr ? camera->GetName() : std::string("(gone)"));
        }
        return names;
    }

    std::vector<std::string> TakeMessages()
    {
        std::vector<std::string> taken;
        // The swap leaves the log empty, so each call returns just the messages since the previous
        // one.
        taken.swap(messages);
        return taken;
    }

    RecordingGfxDevice device;
    Rectf m_SavedWindow;
};
