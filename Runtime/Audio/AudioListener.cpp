// AudioListener: its link in the manager's listener list, the kit listener's attributes, and the
// filters of its game object on the effects group.
#include "Runtime/Audio/AudioListener.h"

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Feeds the place, velocity and axes of a game object to the audio manager and puts that object's
// filter units on the effects group. Joining the manager's list records a starting position, and
// Update and FixedUpdate both settle the update mode first, after which just one of them lets
// DoUpdate run. m_LastPosition carries the last finite position from one push to the next. This
// handler receives the message for an added component and has the filters lined up again.
void AudioListenerDidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<AudioListener*>(receiver)->OnAddComponent();
}

Vector3f Direction(const Transform& transform, const Vector3f& local)
{
    // The kit expects unit vectors for the listener's axes, so the length is brought to one here.
    return NormalizeSafe(transform.TransformDirection(local));
}

// Ears at a place that is not finite would leave every distance NaN: they stay where they were.
Vector3f FinitePositionOr(const Transform& transform, const Vector3f& last)
{
    const Vector3f position = transform.GetPosition();
    return IsFinite(position) ? position : last;
}
}

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_LastPosition(0.0f, 0.0f, 0.0f)
    , m_VelocityUpdateMode(0)
    , m_AlternativeTransform(0)
    , m_Node(this)
{
}

AudioListener::~AudioListener()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
    // Unlinks the node even when no manager is left, so no list keeps a pointer to a destroyed
    // listener.
    m_Node.RemoveFromList();
}

void AudioListener::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kAudioListenerClassID, kDidAddComponent, &AudioListenerDidAddComponent, kComponentClassID);
}

void AudioListener::CleanupClass()
{
}

void AudioListener::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = GetCurrentTransform();
    if ((mode & kAwakeLoadedFromDisk) != 0 && gameObject != nullptr && gameObject->IsActive() && transform != nullptr && !IsFinite(transform->GetPosition()))
        LogStoredFieldError(*this, "the Transform's position", "is not finite", "the listener stays at the origin while it is");
    Super::AwakeFromLoad(mode);
}

Transform* AudioListener::GetCurrentTransform() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetComponentT<Transform>() : nullptr;
}

void AudioListener::SetAlternativeTransform(Transform* transform)
{
    // Keeps the instance ID rather than a pointer; 0 stands for no transform.
    m_AlternativeTransform = transform != nullptr ? transform->GetInstanceID() : 0;
}

void AudioListener::AddToManager()
{
    // Starting from the present place gives the first update the distance moved since joining, not
    // a jump from the origin.
    if (Transform* transform = GetCurrentTransform())
        m_LastPosition = FinitePositionOr(*transform, m_LastPosition);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
}

// Turns mode 0 into 1 (fixed step) or 2 (frame) once and leaves a settled mode alone, so a rigid
// body added later goes unnoticed until the mode is set back to 0.
void AudioListener::SettleVelocityUpdateMode()
{
    if (m_VelocityUpdateMode != 0)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    m_VelocityUpdateMode = manager != nullptr ? manager->GetAutomaticUpdateMode(GetGameObjectPtr()) : 2;
}

void AudioListener::FixedUpdate()
{
    SettleVelocityUpdateMode();
    if (m_VelocityUpdateMode == 1)
        DoUpdate();
}

void AudioListener::Update()
{
    SettleVelocityUpdateMode();
    if (m_VelocityUpdateMode == 2)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    Transform* transform = GetCurrentTransform();
    AudioManager* manager = GetAudioManagerPtr();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f position = FinitePositionOr(*transform, m_LastPosition);
    TimeManager* time = GetTimeManagerPtr();
    // Distance over time: 0.5 units in a step of 0.02 s is 0.5 * 50 = 25 units a second. Without a
    // time manager the factor is 0 and the listener counts as still.
    Vector3f velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    // Finite positions can still give an infinite or NaN velocity, for instance by overflow, and
    // the kit gets zero instead.
    if (!IsFinite(velocity))
        velocity = Vector3f(0.0f, 0.0f, 0.0f);
    manager->UpdateListener(position, velocity, Direction(*transform, Vector3f(0.0f, 1.0f, 0.0f)), Direction(*transform, Vector3f(0.0f, 0.0f, 1.0f)));
    m_LastPosition = position;
}

// Walks the components in order and adds each unit at the head of the group's chain, so a later
// component processes after an earlier one. Running it again rebuilds the same order.
void AudioListener::ApplyFilters()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::ChannelGroup* effects = manager != nullptr ? manager->GetChannelGroup_FX_IgnoreVolume() : nullptr;
    if (gameObject == nullptr || effects == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Korva::Component* component = gameObject->GetComponentPtrAtIndex(i);
        FMOD::DSP* dsp = nullptr;
        if (AudioFilter* filter = ClassTestedCast<AudioFilter>(component))
            dsp = filter->GetDSP();
        if (dsp == nullptr)
            if (MonoBehaviour* behaviour = ClassTestedCast<MonoBehaviour>(component))
                dsp = behaviour->GetOrCreateDSP();
        if (dsp == nullptr)
            continue;
        // A unit already in a chain has to leave it before it can be added again at the new place.
        FMOD_RESULT result = dsp->remove();
        if (result != FMOD_OK)
            ErrorString(FMOD_ErrorString(result));
        result = effects->addDSP(dsp, nullptr);
        if (result != FMOD_OK)
            ErrorString(FMOD_ErrorString(result));
    }
}

void AudioListener::OnAddComponent()
{
    ApplyFilters();
}

// Covers built-in filters only; AudioManager::CloseFMOD cleans up the script filters itself.
void AudioListener::Cleanup()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (AudioFilter* filter = ClassTestedCast<AudioFilter>(gameObject->GetComponentPtrAtIndex(i)))
            filter->Cleanup();
}

IMPLEMENT_CLASS(AudioListener)
IMPLEMENT_OBJECT_SERIALIZE(AudioListener)

IMPLEMENT_REGISTER_CLASS(AudioListener, &AudioListener::InitializeClass, nullptr, &AudioListener::CleanupClass)
