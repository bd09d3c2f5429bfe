// The state serializers of the components a network view can observe: a Transform, a
// Rigidbody, a legacy Animation and a script's OnSerializeNetworkView. Each runs the same order
// of values for writing and reading through one packer; the order and the thresholds are the
// wire contract between peers. Writers return whether anything was sent as changed.
#pragma once

class Animation;
class BitstreamPacker;
class MonoBehaviour;
class Rigidbody;
class Transform;
struct NetworkMessageInfo;

bool PackTransform(Transform& transform, BitstreamPacker& packer);
// Applies position, rotation and scale at once, so the transform changes once per message.
void UnpackTransform(Transform& transform, BitstreamPacker& packer);
bool SerializeRigidbody(Rigidbody& rigidbody, BitstreamPacker& packer);
// False, nothing packed, without an animation state provider.
bool SerializeAnimation(Animation& animation, BitstreamPacker& packer);
// Runs the script's OnSerializeNetworkView with a BitStream over the packer; the BitStream is
// cut from the packer afterwards, so a script that keeps it cannot write through it later.
bool SerializeMono(MonoBehaviour& behaviour, BitstreamPacker& packer, NetworkMessageInfo& info);
