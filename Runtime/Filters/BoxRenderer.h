// A renderer for tests and benchmarks: its local bounds are set from outside, and it logs its
// visibility calls and updates and counts its placement and bounds refreshes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Renderer.h"

// Class ID 31 is unused by the engine.
class BoxRenderer : public Renderer
{
public:
    enum { kTestClassID = 31 };
    typedef Renderer Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }

    // Of no renderer type that a batch function draws: the batch collector hands these to Render
    // one by one, and no real renderer's batch code sees them.
    BoxRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(kRendererUnknown, label, mode) {}

    void Render(int, const ChannelAssigns&) override {}
    void UpdateLocalAABB() override
    {
        m_TransformInfo.localAABB = localBounds;
        ++localBoundsUpdates;
    }
    void UpdateTransformInfo() override
    {
        ++placementUpdates;
        Renderer::UpdateTransformInfo();
    }
    void RendererBecameVisible() override
    {
        Renderer::RendererBecameVisible();
        Log(" visible");
        if (onVisible)
            onVisible();
    }
    void RendererBecameInvisible() override
    {
        Renderer::RendererBecameInvisible();
        Log(" invisible");
    }
    void UpdateRenderer() override
    {
        Log(" update");
        Renderer::UpdateRenderer();
        if (onUpdate)
            onUpdate();
    }

    // Sets the bounds and notes the change, as a concrete renderer does.
    void SetLocalBounds(const AABB& bounds)
    {
        localBounds = bounds;
        BoundsChanged();
    }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<BoxRenderer>(label, mode); }
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(kRendererClassID) == nullptr)
            Renderer::RegisterClass();
        Object::RegisterClass(kTestClassID, kRendererClassID, "BoxRenderer", (int)sizeof(BoxRenderer), &PRODUCE, false);
    }

    std::string label;
    std::vector<std::string>* log = nullptr;
    AABB localBounds = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f));
    int localBoundsUpdates = 0;
    int placementUpdates = 0;
    std::function<void()> onVisible;
    std::function<void()> onUpdate;

protected:
    int GetClassIDVirtualInternal() const override { return kTestClassID; }

private:
    void Log(const char* what)
    {
        if (log != nullptr)
            log->push_back(label + what);
    }
};

// Makes the class known to a program that may already have built its class and message tables
// without it (another benchmark did): they are built again with it.
inline void EnsureBoxRendererClass()
{
    if (Object::ClassIDToRTTI(BoxRenderer::kTestClassID) != nullptr)
        return;
    if (Object::ClassIDToRTTI(kGameObjectClassID) == nullptr)
        RegisterAllClasses();
    RegisterInitializeClassCallback(BoxRenderer::kTestClassID, &BoxRenderer::RegisterClass, nullptr, nullptr, nullptr);
    Object::InitializeAllClasses();
    Korva::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Korva::GameObject::InitializeMessageHandlers();
}
