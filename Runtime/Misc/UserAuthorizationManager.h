// UserAuthorizationManager: which rights (1 web camera, 2 microphone) the user granted, and the
// one pending request for more, answered through an operation that a coroutine can wait on.
// The desktop player grants both rights from the start.
#pragma once

#include "Runtime/Misc/AsyncOperation.h"

class MonoBehaviour;

class UserAuthorizationManager
{
public:
    enum { kWebCam = 1, kMicrophone = 2, kInitiallyGranted = kWebCam | kMicrophone };

    ~UserAuthorizationManager();

    // The caller gets the operation's creation reference. A second request while one is
    // pending, and a request for rights already granted, get an operation that is done already.
    AsyncOperation* RequestUserAuthorization(int mode);
    // The second argument is accepted and has no effect.
    void ReplyToUserAuthorizationRequest(bool reply, bool remember);
    // Takes granted rights back (the player never does; tests do). Reset grants them again.
    void WithdrawUserAuthorization(int mode) { m_AuthorizationMode &= ~mode; }
    void Reset();

    // The script component of the dialog that asks the user while a request is pending, which
    // then alone gets the GUI's events; made at the first call that finds a request, destroyed at
    // the first that finds none. Without the dialog's script the request is refused (logged),
    // so its coroutine goes on.
    MonoBehaviour* GetAuthorizationDialog();
    // The dialog game object's instance ID; 0 for none.
    int GetAuthorizationDialogID() const { return m_AuthorizationDialog; }

    bool HasUserAuthorization(int mode) const { return (mode & m_AuthorizationMode) == mode; }
    int GetAuthorizationRequest() const { return m_AuthorizationRequest; }

private:
    int m_AuthorizationMode = kInitiallyGranted;
    int m_AuthorizationRequest = 0;
    AsyncOperation* m_AuthorizationOperation = nullptr;
    int m_AuthorizationDialog = 0;
};

UserAuthorizationManager& GetUserAuthorizationManager();
