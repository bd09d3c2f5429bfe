// RuntimeAnimatorController: the user lists shared by every controller, its registration.
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

// Keeps two lists of links for a controller: the objects that use it, which receive its messages,
// and the clips it plays. Registering clips fills the second list from the references a derived
// class supplies, each resolved among live objects first and through the persistent manager
// second. Destruction sends its message while the links still stand, then cuts both lists.
RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ObjectUsers(this), m_AnimationClipUsers(this)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    // Users drop what they took from this controller before its links go.
    NotifyObjectUsers(kDidModifyAnimatorController);
    m_AnimationClipUsers.Clear();
    m_ObjectUsers.Clear();
}

Object* ResolveInstanceID(int instanceID)
{
    // ID 0 is the null reference, so neither lookup is tried for it.
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? object : ReadObjectFromPersistentManager(instanceID);
}

void RuntimeAnimatorController::RegisterAnimationClips()
{
    const AnimationClipVector clips = GetAnimationClipsToRegister();
    // Links of an earlier call go first, so a clip that has left the list no longer reaches this
    // controller.
    m_AnimationClipUsers.Clear();
    m_AnimationClipUsers.Reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
    {
        AnimationClip* clip = ResolveReference(reference);
        if (clip != nullptr)
            clip->AddUser(m_AnimationClipUsers);
    }
}

void RuntimeAnimatorController::NotifyObjectUsers(const MessageIdentifier& message)
{
    m_ObjectUsers.SendMessage(message);
}

IMPLEMENT_ABSTRACT_CLASS(RuntimeAnimatorController)
IMPLEMENT_OBJECT_SERIALIZE(RuntimeAnimatorController)

IMPLEMENT_REGISTER_CLASS(RuntimeAnimatorController, nullptr, nullptr, nullptr)
