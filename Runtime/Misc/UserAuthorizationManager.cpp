// The request operations and the one process-wide manager. Main thread only.
#include "Runtime/Misc/UserAuthorizationManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Done once its own request was answered: a later request does not make it pending again.
class UserAuthorizationManagerOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return m_Answered; }
    float GetProgress() const override { return 0.0f; }
    void MarkAnswered() { m_Answered = true; }

private:
    bool m_Answered = false;
};

class UserAuthorizationManagerErrorOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 0.0f; }
};

UserAuthorizationManager gUserAuthorizationManager;
}

UserAuthorizationManager::~UserAuthorizationManager()
{
    Reset();
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(int mode)
{
    if (m_AuthorizationOperation != nullptr)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return KORVA_NEW(UserAuthorizationManagerErrorOperation, kMemFile)();
    }
    if (HasUserAuthorization(mode))
        return KORVA_NEW(UserAuthorizationManagerErrorOperation, kMemFile)();
    m_AuthorizationRequest = mode;
    m_AuthorizationOperation = KORVA_NEW(UserAuthorizationManagerOperation, kMemFile)();
    m_AuthorizationOperation->Retain();
    return m_AuthorizationOperation;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool reply, bool)
{
    if (reply)
        m_AuthorizationMode |= m_AuthorizationRequest;
    m_AuthorizationRequest = 0;
    if (m_AuthorizationOperation != nullptr)
    {
        UserAuthorizationManagerOperation* operation = static_cast<UserAuthorizationManagerOperation*>(m_AuthorizationOperation);
        m_AuthorizationOperation = nullptr;
        operation->MarkAnswered();
        operation->InvokeCoroutine();
        operation->Release();
    }
}

void UserAuthorizationManager::Reset()
{
    m_AuthorizationMode = kInitiallyGranted;
    if (m_AuthorizationOperation != nullptr)
    {
        static_cast<UserAuthorizationManagerOperation*>(m_AuthorizationOperation)->MarkAnswered();
        m_AuthorizationOperation->Release();
    }
    m_AuthorizationOperation = nullptr;
    m_AuthorizationRequest = 0;
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    return gUserAuthorizationManager;
}
