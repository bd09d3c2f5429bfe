// The request operations, the dialog game object and the one process-wide manager. Main thread
// only.
#include "Runtime/Misc/UserAuthorizationManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kDialogScriptName[] = "UserAuthorizationDialog";
const int kDialogHideFlags = 1;

// The engine assembly's dialog script; null when the assembly has no such class.
MonoScript* FindDialogScript()
{
    // Either manager may be absent, as in a run without a script runtime. Both cases end in null,
    // which the caller treats as a missing script.
    MonoManager* scripts = GetMonoManagerPtr();
    ScriptingClassPtr klass = scripts != nullptr ? scripts->GetMonoClass(kDialogScriptName, "KorvaEngine") : nullptr;
    if (klass == nullptr)
        return nullptr;
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->GetRuntimeScripts().FindRuntimeScript(klass) : nullptr;
    // A script already registered for the class is reused, and a new one is created only when
    // there is none.
    return script != nullptr ? script : CreateMonoScriptFromScriptingType(klass);
}

// Done once its own request was answered: a later request does not make it pending again.
class UserAuthorizationManagerOperation : public AsyncOperation
{
public:
    // The flag lives in the operation and not in the manager, so it keeps its value after the
    // manager has let go of the operation.
    bool IsDone() const override { return m_Answered; }
    float GetProgress() const override { return 0.0f; }
    void MarkAnswered() { m_Answered = true; }

private:
    bool m_Answered = false;
};

// Done from the start, so a coroutine waiting on it goes on at once. It serves refused second
// requests and also requests for rights already granted.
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
    // Checked before the granted rights, so while a request is pending even a request for a
    // granted right gets the error.
    if (m_AuthorizationOperation != nullptr)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return KORVA_NEW(UserAuthorizationManagerErrorOperation, kMemFile)();
    }
    if (HasUserAuthorization(mode))
        return KORVA_NEW(UserAuthorizationManagerErrorOperation, kMemFile)();
    // Mode 0 counts as granted above, so the value stored here is nonzero, and 0 can stand for "no
    // request" elsewhere.
    m_AuthorizationRequest = mode;
    m_AuthorizationOperation = KORVA_NEW(UserAuthorizationManagerOperation, kMemFile)();
    // The creation reference goes to the caller. This second one keeps the operation alive for the
    // reply, even if the caller releases its own early.
    m_AuthorizationOperation->Retain();
    return m_AuthorizationOperation;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool reply, bool)
{
    // Without a pending request this adds 0 and grants nothing.
    if (reply)
        m_AuthorizationMode |= m_AuthorizationRequest;
    m_AuthorizationRequest = 0;
    if (m_AuthorizationOperation != nullptr)
    {
        // The cast holds because RequestUserAuthorization stores no other type in this field.
        UserAuthorizationManagerOperation* operation = static_cast<UserAuthorizationManagerOperation*>(m_AuthorizationOperation);
        // Cleared before the coroutine runs, so that code it resumes can make a new request
        // without finding the old one pending. The operation is marked first, so it reads as done
        // by then, and released last, because this may be the final reference.
        m_AuthorizationOperation = nullptr;
        operation->MarkAnswered();
        operation->InvokeCoroutine();
        operation->Release();
    }
}

MonoBehaviour* UserAuthorizationManager::GetAuthorizationDialog()
{
    // Loaded when needed, as any reference by instance ID.
    Korva::GameObject* dialog = PPtr<Korva::GameObject>(m_AuthorizationDialog);
    if (m_AuthorizationRequest == 0)
    {
        // The ID is forgotten before the object is destroyed, so code that runs during the
        // destruction finds no dialog here.
        m_AuthorizationDialog = 0;
        if (dialog != nullptr)
            DestroyObjectHighLevel(dialog);
        return nullptr;
    }
    // Reached when no dialog was made yet, or when the stored ID no longer leads to an object.
    if (dialog == nullptr)
    {
        MonoScript* script = FindDialogScript();
        if (script == nullptr)
        {
            // Nobody could answer: refused, so that the waiting coroutine goes on.
            ErrorString("The user authorization dialog's script 'UserAuthorizationDialog' is missing; the request is refused.");
            ReplyToUserAuthorizationRequest(false, false);
            return nullptr;
        }
        dialog = &CreateGameObject("", "Transform", nullptr);
        std::string error;
        if (AddComponent(*dialog, kMonoBehaviourClassID, script, &error) == nullptr)
        {
            ErrorString("The user authorization dialog could not be made (" + error + "); the request is refused.");
            // The ID has not been stored yet, so a later call could not find this object to
            // destroy it.
            DestroyObjectHighLevel(dialog);
            ReplyToUserAuthorizationRequest(false, false);
            return nullptr;
        }
        dialog->SetHideFlags(kDialogHideFlags);
        // Stored only once the component is in place, so a failed attempt leaves no ID behind.
        m_AuthorizationDialog = dialog->GetInstanceID();
    }
    return static_cast<MonoBehaviour*>(dialog->QueryComponentImplementation(kMonoBehaviourClassID));
}

// Ends a pending request without granting it: the operation becomes done, but its coroutine is not
// invoked from here. The dialog's ID stays, and the next GetAuthorizationDialog call that finds no
// request destroys the object.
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
