// Cloning: a run-time copy of one object, or of a game object's whole subtree when the object is
// a game object or a component, with references inside the copy redirected to the copies; and
// destruction queued as a delayed call.
#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Containers/dynamic_array.h"

class Object;
class Transform;
class Vector3f;
class Quaternionf;
namespace Korva
{
class GameObject;
}

// (source instance ID, clone instance ID), sorted by source once collected.
typedef std::pair<int32_t, int32_t> ClonePair;
typedef dynamic_array<ClonePair> TempRemapTable;

// A new empty object of the source's class, or null when the class cannot be produced.
Object* ProduceClone(Object& source);
Object* CloneObject(Object& source);
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// Clones and places without waking; the caller then calls AwakeAndActivateClonedObjects.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& remap);
void AwakeAndActivateClonedObjects(TempRemapTable& remap);
// Null when a clone could not be made; everything produced for it is destroyed again.
Object* CloneObjectImpl(Object* object, TempRemapTable& remap);

void DestroyObjectDelayed(Object* object, float delay);
void DelayedDestroyCallback(Object* object, void* userData);
