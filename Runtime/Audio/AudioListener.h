// AudioListener: the engine class with class ID 81, derived from AudioBehaviour, that places the
// ears of the scene. While enabled and active it hands its game object's position, velocity and
// orientation to the kit's listener once per update (in the fixed step under a rigid body, else in
// the frame update), and it puts the filters of its game object on the manager's effects group
// "FX_IgnoreVol", where they process everything that does not bypass listener effects. The
// listener enabled last comes last in the manager's list and is the one heard.
#pragma once

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class Transform;

class AudioListener : public AudioBehaviour
{
    REGISTER_DERIVED_CLASS(AudioListener, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioListener(MemLabelId label, ObjectCreationMode mode);
    ~AudioListener() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass();

    // Pushes position, velocity and orientation to the kit's listener.
    void DoUpdate();
    // Releases the units of the game object's built-in filters before the kit closes.
    void Cleanup();
    // Moves the filter units of the game object, in component order, onto the effects group.
    void ApplyFilters();
    void OnAddComponent();

    Transform* GetCurrentTransform() const;
    // Recorded only: position and orientation come from the listener's own game object.
    void SetAlternativeTransform(Transform* transform);
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    // 0 resolves again at the next update.
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }

private:
    friend class AudioManager;

    void SettleVelocityUpdateMode();

    Vector3f m_LastPosition;
    int m_VelocityUpdateMode;
    int m_AlternativeTransform;
    ListNode<AudioListener> m_Node;
};

template<class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
