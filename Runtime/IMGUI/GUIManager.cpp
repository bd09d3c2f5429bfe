// The GUI manager's life and its event queue. The dispatch to the scripts' OnGUI is not built
// yet: a frame's queued events are dropped when they are sent.
#include "Runtime/IMGUI/GUIManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
GUIManager* gGUIManager = nullptr;
}

void GUIManager::QueueEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore)
        return;
    m_LastEvent = event;
    // Buttons past the mask's width have no bit.
    const bool maskedButton = event.button >= 0 && event.button < 31;
    if (event.type == InputEvent::kMouseDown && maskedButton)
        m_MouseButtonsDown |= 1 << event.button;
    else if (event.type == InputEvent::kMouseUp && maskedButton)
        m_MouseButtonsDown &= ~(1 << event.button);
    const bool userInput = event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp || event.type == InputEvent::kKeyDown;
    if (userInput && !RunningReproduction())
        m_LastInputEventTime = GetTimeSinceStartup();
    if (event.type == InputEvent::kMouseMove)
        return;
    m_Events.push_back(event);
}

void GUIManager::SendQueuedEvents()
{
    m_Events.clear();
}

GUIManager& GetGUIManager()
{
    return *gGUIManager;
}

GUIManager* GetGUIManagerPtr()
{
    return gGUIManager;
}

void InitGUIManager()
{
    if (gGUIManager == nullptr)
        gGUIManager = KORVA_NEW(GUIManager, kMemManager)();
    InitGUIState();
}

void CleanupGUIManager()
{
    CleanupGUIState();
    if (gGUIManager != nullptr)
        KORVA_DELETE(gGUIManager, kMemManager);
}
