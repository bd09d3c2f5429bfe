// RuntimeAnimatorController: the abstract controller asset (class ID 93) an Animator plays. It
// hands out the controller constant, the binding set of its clips, the clip list and the names of
// its IDs, tells the objects that use it when it changes or goes away, and links itself with the
// user lists of the clips it plays so that a changed clip reaches it.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Misc/UserList.h"

class AnimationClip;
class MessageIdentifier;

namespace kinetra
{
namespace animation
{
struct ControllerConstant;
}
}

namespace KorvaEngine
{
namespace Animation
{
struct AnimationSetBindings;
}
}

typedef dynamic_array<PPtr<AnimationClip> > AnimationClipVector;

class RuntimeAnimatorController : public NamedObject
{
    REGISTER_DERIVED_CLASS(RuntimeAnimatorController, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode);
    ~RuntimeAnimatorController() override;

    static void CleanupClass() {}

    // Null when there is no constant.
    virtual kinetra::animation::ControllerConstant* GetAsset() = 0;
    // Null when not built.
    virtual KorvaEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() = 0;
    virtual AnimationClipVector GetAnimationClips() const = 0;
    // The name behind a CRC-32 ID; empty for an ID without one.
    virtual KorvaStr StringFromID(uint32_t id) const = 0;
    // Links this controller both ways with the user list of every clip GetAnimationClipsToRegister
    // gives, dropping the links made before; entries that resolve to no clip are skipped.
    virtual void RegisterAnimationClips();
    virtual AnimationClipVector GetAnimationClipsToRegister() const = 0;

    // Sends the message to every user, last linked first.
    void NotifyObjectUsers(const MessageIdentifier& message);
    // Animators and override controllers add their node here.
    UserList& GetObjectUsers() { return m_ObjectUsers; }
    UserList& GetAnimationClipUsers() { return m_AnimationClipUsers; }

protected:
    UserList m_ObjectUsers;
    UserList m_AnimationClipUsers;
};

// A reference as a controller follows it: a live object, else one the persistent manager loads;
// null for instance ID 0, nothing found or an object of another class.
Object* ResolveInstanceID(int instanceID);
template<class T>
T* ResolveReference(const PPtr<T>& reference)
{
    return ClassTestedCast<T>(ResolveInstanceID(reference.GetInstanceID()));
}

template<class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
