// Test support: a fresh input manager in the manager context's slot while the scope lives; the
// previous manager (usually none) is put back and the fresh one freed at its end.
#pragma once

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"

class InputManagerTestScope
{
public:
    InputManagerTestScope()
        : m_Previous(GetManagerPtrFromContext(ManagerContext::kInputManager))
        , m_Input(KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread))
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
    }
    ~InputManagerTestScope()
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Previous);
        KORVA_DELETE(m_Input, kMemBaseObject);
    }
    InputManagerTestScope(const InputManagerTestScope&) = delete;
    InputManagerTestScope& operator=(const InputManagerTestScope&) = delete;

    InputManager& Get() { return *m_Input; }

private:
    Object* m_Previous;
    InputManager* m_Input;
};
