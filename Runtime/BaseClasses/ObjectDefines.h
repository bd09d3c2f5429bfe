// What every engine class header needs to declare itself: the creation and awake modes, the
// transfer visitors as forward declarations, and the macros that give a class its class ID,
// name, super class, factory and Transfer template. ClassRegistration.h implements them.
#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ClassIDs.h"

class Object;

// The hide flag that keeps an object out of files and alive across scene unloads.
inline constexpr int kDontSaveHideFlag = 4;

enum ObjectCreationMode
{
    // Ordinary creation; the object enters the object registry under the object-creation lock.
    kCreateOnMainThread = 0,
    // Made by the loading thread while reading; with an instance ID it stays out of the registry
    // until the main thread integrates it.
    kCreateOnLoadingThread = 1,
    // The caller already holds the object-creation lock.
    kCreateWithoutLock = 2
};

enum AwakeFromLoadMode
{
    kAwakeDefault = 0,
    kAwakeLoadedFromDisk = 1,
    kAwakeLoadedOnLoadingThread = 2,
    // Read in the background: both bits together.
    kAwakeLoadedThreaded = kAwakeLoadedFromDisk | kAwakeLoadedOnLoadingThread,
    kAwakeCreatedOrInstantiated = 4,
    kAwakeActivated = 8
};

inline AwakeFromLoadMode operator|(AwakeFromLoadMode a, AwakeFromLoadMode b) { return (AwakeFromLoadMode)((int)a | (int)b); }

// The transfer visitors that reach every object through its VirtualRedirectTransfer slots.
template<bool kSwap> class StreamedBinaryWrite;
template<bool kSwap> class StreamedBinaryRead;
class RemapPPtrTransfer;
class ProxyTransfer;
class SafeBinaryRead;

// In the class body: the class ID, name, super class, factory and registration of the class.
#define REGISTER_DERIVED_CLASS(Class, SuperClass) \
public: \
    typedef SuperClass Super; \
    static constexpr int GetClassIDStatic() { return k##Class##ClassID; } \
    static constexpr const char* GetClassStringStatic() { return #Class; } \
    static void RegisterClass(); \
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode); \
protected: \
    int GetClassIDVirtualInternal() const override; \
public:

// In the class body: the class's one Transfer template, defined after the class in its header so
// that subclasses can transfer their base first, and the VirtualRedirectTransfer overrides that
// run it (IMPLEMENT_OBJECT_SERIALIZE in the class's .cpp).
#define DECLARE_OBJECT_SERIALIZE() \
public: \
    template<class TransferFunction> void Transfer(TransferFunction& transfer); \
    using Super::VirtualRedirectTransfer; \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override; \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override; \
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override; \
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override; \
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override; \
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override; \
    void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) override;
