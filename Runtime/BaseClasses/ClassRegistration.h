// The registration side of engine classes, included by their .cpp files: the class callback
// queue, RegisterAllClasses and the macros that define a class's factory, registration and
// RegisterClass_ function. Callbacks run in ascending class ID, not in registration order.
#pragma once

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"

typedef void ClassCallback();

// Stores the four callbacks (each may be null) at the class ID's entry of the callback table.
void RegisterInitializeClassCallback(int classID, ClassCallback* registerClass, ClassCallback* initializeClass,
    ClassCallback* postInitializeClass, ClassCallback* cleanupClass);

// Queues every core class and then every module's classes.
void RegisterAllClasses();
// The classes above the object layer (the runtime's and its modules'), which RegisterAllClasses
// queues after its own; the runtime installs the function when the program starts.
typedef void RegisterClassesFunction();
void SetRegisterRuntimeClassesFunction(RegisterClassesFunction* function);
// An empty check in the player.
void ValidateRegisteredClassID(const char* context, int classID, const char* name);

// Allocates the object as its own allocation root, under the given label.
template<class T>
Object* ProduceObject(MemLabelId label, ObjectCreationMode mode)
{
    T* object = KORVA_NEW_AS_ROOT_NO_POP(T, label)(label, mode);
    // The object was the current allocation root while it was constructed; it stops being so
    // once its constructor is done.
    if (object != nullptr)
        pop_allocation_root();
    return object;
}

// Creation from code on the main thread: the new object gets a run-time instance ID, and while
// it is reset and woken it is the current allocation root.
template<class T>
T* CreateObjectFromCode(AwakeFromLoadMode awakeMode = kAwakeCreatedOrInstantiated, MemLabelId label = MemLabelId(kMemBaseObjectId))
{
    T* object = KORVA_NEW_AS_ROOT_NO_POP(T, label)(label, kCreateOnMainThread);
    if (object == nullptr)
        return nullptr;
    Object::AllocateAndAssignInstanceID(object);
    object->Reset();
    object->AwakeFromLoad(awakeMode);
    pop_allocation_root();
    return object;
}

#define KORVA_IMPLEMENT_CLASS_MEMBERS(Class, produceBody, isAbstract) \
    Object* Class::PRODUCE(MemLabelId label, ObjectCreationMode mode) { produceBody; } \
    int Class::GetClassIDVirtualInternal() const { return k##Class##ClassID; } \
    void Class::RegisterClass() \
    { \
        if (Object::ClassIDToRTTI(Super::GetClassIDStatic()) == nullptr) \
            Super::RegisterClass(); \
        Object::RegisterClass(k##Class##ClassID, Super::GetClassIDStatic(), #Class, (int)sizeof(Class), &Class::PRODUCE, isAbstract); \
    }

// In the class's .cpp, inside its namespace.
#define IMPLEMENT_CLASS(Class) KORVA_IMPLEMENT_CLASS_MEMBERS(Class, return ProduceObject<Class>(label, mode), false)
// Abstract classes are never instantiated: their factory answers null.
#define IMPLEMENT_ABSTRACT_CLASS(Class) KORVA_IMPLEMENT_CLASS_MEMBERS(Class, (void)label; (void)mode; return nullptr, true)

// RegisterClass_<Class>: queues the class with its optional initialize, post-initialize and
// clean-up callbacks (pass nullptr for the missing ones). At global scope.
#define IMPLEMENT_REGISTER_CLASS(Class, initialize, postInitialize, cleanup) \
    void RegisterClass_##Class() \
    { \
        RegisterInitializeClassCallback(k##Class##ClassID, &Class::RegisterClass, initialize, postInitialize, cleanup); \
    }
