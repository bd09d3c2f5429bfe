// Script RPC arguments and invocation; see PackMonoRPC.h. The argument part of a call is the
// arguments' plain forms in parameter order, with no count and no type tags: the receiver
// decodes by its own method's signature.
#include "Runtime/Network/PackMonoRPC.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/StringCompressor.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Network/BitStreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <string>
#include <vector>

using UDPTransport::BitStream;
using UDPTransport::StringCompressor;

namespace
{
// Given to both EncodeString and DecodeString, so the two ends of a connection have to agree on
// it.
const uint32_t kMaxRPCStringLength = 4096;

void ReportError(const std::string& text, const Object* messageObject)
{
    ErrorStringObject(text.c_str(), messageObject);
}

// Null while there is no Mono manager. Callers must test for that, since the class comparisons
// below all go through this table.
const CommonScriptingClasses* Common()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// The parameter types in declaration order, which is also the order on the wire. The list is empty
// for a method without parameters and for one whose signature cannot be read.
std::vector<MonoType*, stl_allocator<MonoType*, kMemTempAllocId> > ParameterTypes(ScriptingMethodPtr method)
{
    std::vector<MonoType*, stl_allocator<MonoType*, kMemTempAllocId> > types;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    if (signature == nullptr)
        return types;
    // Mono keeps its position in this pointer; it has to start as null, and a null type ends the
    // walk.
    void* iterator = nullptr;
    while (MonoType* type = mono_signature_get_params(signature, &iterator))
        types.push_back(type);
    return types;
}

std::string TypeName(MonoType* type)
{
    char* name = mono_type_get_name(type);
    std::string text = name != nullptr ? name : "";
    // Mono allocates the name for the caller, so it is copied into the string first and then
    // released with Mono's own free.
    mono_free(name);
    return text;
}

// The value types that travel: the four of the engine, by class.
enum ValueKind
{
    kValueUnsupported,
    kValueNetworkPlayer,
    kValueNetworkViewID,
    kValueVector3,
    kValueQuaternion,
    kValueMessageInfo
};

ValueKind KindOfValueClass(MonoClass* klass, const CommonScriptingClasses& common)
{
    // Tested before the comparisons, because a class missing from the table would be null too and
    // would match a null klass.
    if (klass == nullptr)
        return kValueUnsupported;
    if (klass == common.networkPlayer)
        return kValueNetworkPlayer;
    if (klass == common.networkViewID)
        return kValueNetworkViewID;
    if (klass == common.vector3)
        return kValueVector3;
    if (klass == common.quaternion)
        return kValueQuaternion;
    if (klass == common.networkMessageInfo)
        return kValueMessageInfo;
    return kValueUnsupported;
}

// Arrays of these element classes are copied raw; strings and every reference type would
// carry script references that mean nothing to another process.
bool IsSupportedArrayElement(MonoClass* element, const CommonScriptingClasses& common)
{
    if (element == nullptr)
        return false;
    if (element == mono_get_boolean_class() || element == mono_get_byte_class() || element == mono_get_int32_class() || element == mono_get_single_class())
        return true;
    // NetworkMessageInfo is left out because it never travels: the receiver fills it in itself.
    const ValueKind kind = KindOfValueClass(element, common);
    return kind != kValueUnsupported && kind != kValueMessageInfo;
}

// Copies the unboxed script value into the engine type of the same layout and serializes that. The
// script struct and the engine type must therefore keep the same size and field order.
void PackValue(BitstreamPacker& packer, ValueKind kind, void* data)
{
    switch (kind)
    {
        case kValueNetworkPlayer:
        {
            unsigned int index = 0;
            memcpy(&index, data, sizeof(index));
            packer.Serialize(index);
            break;
        }
        case kValueNetworkViewID:
        {
            NetworkViewID viewID;
            memcpy(&viewID, data, sizeof(viewID));
            packer.Serialize(viewID);
            break;
        }
        case kValueVector3:
        {
            Vector3f value;
            memcpy(&value, data, sizeof(value));
            packer.Serialize(value, 0.0f);
            break;
        }
        case kValueQuaternion:
        {
            Quaternionf value;
            memcpy(&value, data, sizeof(value));
            packer.Serialize(value, 0.0f);
            break;
        }
        // Writes nothing. PackRPCParameters refuses unsupported kinds and NetworkMessageInfo
        // before it calls this.
        default: break;
    }
}

// Decoded values and their slots: one aligned block per parameter.
struct DecodedSlot
{
    // Must hold the largest value UnpackRPCArguments copies in, NetworkMessageInfo included,
    // because the copies do not check the size. A larger value type needs a larger block.
    alignas(8) uint8_t bytes[32];
};
} // namespace

// Looks a method up on one script. 1 means found and marked as an RPC, with method set; 0 means
// the script is loaded but has no such method, so another script may have it; -1 means the call
// has to fail. With report false the same answers come back without a log line.
int FindRPCMethod(Object* object, const char* name, ScriptingMethodPtr& method, const Object* messageObject, bool report)
{
    method = nullptr;
    if (object == nullptr || object->GetClassID() != kMonoBehaviourClassID)
    {
        if (report)
            ReportError("RPC call failed because the observed object is not a script.", messageObject);
        return -1;
    }
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
    ScriptingMethodPtr found = behaviour.FindMethod(name);
    const CommonScriptingClasses* common = Common();
    if (found != nullptr)
    {
        // Only methods that carry the attribute can be called from the network. A method of the
        // right name without it is an error and not a miss, so the search ends there.
        if (common != nullptr && common->rpc != nullptr && scripting_method_has_attribute(found, common->rpc))
        {
            method = found;
            return 1;
        }
        if (report)
            ReportError(Format("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need to add the RPC attribute in front of the function declaration", name,
                            behaviour.GetScriptClassName().c_str()),
                messageObject);
        return -1;
    }
    // A live instance proves that the script was loaded, so the method is simply not there.
    // Without an instance nothing can be said about the script's methods, and the call fails.
    if (behaviour.GetInstance() != nullptr)
        return 0;
    if (report)
        ReportError(Format("RPC call failed because the script couldn't be loaded. The function was '%s'.", name), messageObject);
    return -1;
}

void PackString(BitStream& stream, ScriptingStringPtr text)
{
    std::string utf8;
    // A null text is encoded as an empty string, as the wire form has no mark for null.
    if (text != nullptr)
    {
        char* bytes = mono_string_to_utf8(text);
        if (bytes != nullptr)
            utf8 = bytes;
        mono_free(bytes);
    }
    if (utf8.size() > kMaxRPCStringLength - 1)
        ErrorString("Strings sent via RPC calls may not be larger than 4096 UTF8 characters");
    StringCompressor::Instance().EncodeString(utf8, kMaxRPCStringLength, stream);
}

// Checks the arguments against one method's declaration and, with write set, packs them. After a
// false return the stream may already hold the earlier arguments, so the caller has to drop it, as
// RPCCall does by returning before it sends.
bool PackRPCParameters(MonoBehaviour&, ScriptingMethodPtr method, BitStream& stream, ScriptingArrayPtr arguments, const Object* messageObject, bool write)
{
    const CommonScriptingClasses* common = Common();
    if (common == nullptr || method == nullptr)
        return false;
    const char* methodName = scripting_method_get_name(method);
    const std::vector<MonoType*, stl_allocator<MonoType*, kMemTempAllocId> > parameters = ParameterTypes(method);
    const int given = arguments != nullptr ? static_cast<int>(mono_array_length(arguments)) : 0;
    const int declared = static_cast<int>(parameters.size());
    // One argument fewer than declared is let through for now, because a last NetworkMessageInfo
    // parameter is not supplied by the sender. With three declared, two or three given go on to
    // the loop, while one or four fail here.
    if (given != declared && given + 1 != declared)
    {
        ReportError(Format("Sending RPC '%s' failed because the number of supplied parameters doesn't match the rpc declaration. Expected %d but got %d parameters.", methodName, declared, given), messageObject);
        return false;
    }
    BitstreamPacker packer(stream, false);
    for (int i = 0; i < declared; ++i)
    {
        MonoType* parameter = parameters[static_cast<size_t>(i)];
        MonoClass* parameterClass = mono_class_from_mono_type(parameter);
        // Reached only when one argument is missing, at the last parameter. It comes before the
        // array access, which would otherwise read past the end: with two given and three
        // declared, index 2 does not exist.
        if (i == given)
        {
            // The receiver supplies this value, so the packing is complete without it. Any other
            // type in this place means that the sender forgot an argument.
            if (mono_type_get_type(parameter) == MONO_TYPE_VALUETYPE && parameterClass == common->networkMessageInfo)
                return true;
            ReportError(Format("Sending RPC '%s' failed because the number of supplied parameters doesn't match the RPC declaration. Expected %d but got %d parameters.", methodName, declared, given), messageObject);
            return false;
        }
        MonoObject* argument = mono_array_get(arguments, MonoObject*, i);
        // The wire has no mark for null, so a null argument cannot be told to the receiver.
        if (argument == nullptr)
        {
            ReportError(Format("Sending RPC failed because '%s' parameter %d was null", methodName, i), messageObject);
            return false;
        }
        MonoClass* argumentClass = mono_object_get_class(argument);
        MonoType* argumentType = mono_class_get_type(argumentClass);
        const int typeCode = mono_type_get_type(parameter);
        // For these two the type code says too little: Vector3 and Quaternion share one code, and
        // so do int[] and float[]. The receiver would decode the bytes by the wrong layout, so the
        // classes must be the same.
        const bool sameClassNeeded = typeCode == MONO_TYPE_VALUETYPE || typeCode == MONO_TYPE_SZARRAY;
        if (mono_type_get_type(argumentType) != typeCode || (sameClassNeeded && argumentClass != parameterClass))
        {
            ReportError(Format("Sending RPC failed because '%s' parameter %d didn't match the RPC declaration. Expected '%s' but got '%s'", methodName, i, TypeName(parameter).c_str(), TypeName(argumentType).c_str()),
                messageObject);
            return false;
        }
        // Built ahead of the switch because three of its branches report it.
        const std::string notSupported = Format("Sending RPC failed because '%s' parameter %d (%s) is not supported.", methodName, i, TypeName(argumentType).c_str());
        switch (typeCode)
        {
            case MONO_TYPE_BOOLEAN:
                if (write)
                {
                    bool value = *static_cast<MonoBoolean*>(mono_object_unbox(argument)) != 0;
                    packer.Serialize(value);
                }
                break;
            case MONO_TYPE_I4:
                if (write)
                {
                    // Travels as the unsigned number with the same bits and is cast back on
                    // arrival: -1 goes out as 4294967295 and comes back as -1.
                    unsigned int value = static_cast<unsigned int>(*static_cast<int32_t*>(mono_object_unbox(argument)));
                    packer.Serialize(value);
                }
                break;
            case MONO_TYPE_R4:
                if (write)
                {
                    float value = *static_cast<float*>(mono_object_unbox(argument));
                    packer.Serialize(value, 0.0f);
                }
                break;
            case MONO_TYPE_STRING:
                if (write)
                    PackString(stream, reinterpret_cast<MonoString*>(argument));
                break;
            case MONO_TYPE_VALUETYPE:
            {
                // A struct outside the four that travel is refused here, and so is a
                // NetworkMessageInfo passed in by the caller. The test stands before the write
                // check so that a run that only validates refuses them too.
                const ValueKind kind = KindOfValueClass(argumentClass, *common);
                if (kind == kValueUnsupported || kind == kValueMessageInfo)
                {
                    ReportError(notSupported, messageObject);
                    return false;
                }
                if (write)
                    PackValue(packer, kind, mono_object_unbox(argument));
                break;
            }
            case MONO_TYPE_SZARRAY:
            {
                // The class comparison above has already made sure that the argument and the
                // parameter have the same element type.
                MonoClass* element = mono_class_get_element_class(argumentClass);
                if (!IsSupportedArrayElement(element, *common))
                {
                    ReportError(notSupported, messageObject);
                    return false;
                }
                if (write)
                {
                    MonoArray* array = reinterpret_cast<MonoArray*>(argument);
                    // An array is its element count followed by the raw elements: an int[3] is the
                    // number 3 and then 12 bytes. The receiver takes the element size from its own
                    // parameter type.
                    const uint32_t count = static_cast<uint32_t>(mono_array_length(array));
                    const int elementSize = mono_array_element_size(argumentClass);
                    unsigned int countValue = count;
                    packer.Serialize(countValue);
                    // An empty array is just its count of zero; there is no first element whose
                    // address could be taken.
                    if (count > 0)
                        stream.WriteBytes(mono_array_addr_with_size(array, elementSize, 0), static_cast<size_t>(count) * static_cast<size_t>(elementSize));
                }
                break;
            }
            default:
                ReportError(notSupported, messageObject);
                return false;
        }
    }
    return true;
}

namespace
{
// Hands each script of the game object that has the RPC method, in component order, to visit,
// which returns false to stop. 1 when at least one had it, 0 when none did, -1 when a lookup
// failed or visit stopped.
template<class Visit>
int ForEachRPCMethod(Korva::GameObject& gameObject, const char* name, const Object* messageObject, bool report, Visit visit)
{
    int found = 0;
    // The count is read again in each round, because visit may run script code that changes the
    // components.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kMonoBehaviourClassID)
            continue;
        Korva::Component* component = gameObject.GetComponentPtrAtIndex(i);
        ScriptingMethodPtr method = nullptr;
        const int has = FindRPCMethod(component, name, method, messageObject, report);
        // Not an error for the object as a whole: the method may be on a later script.
        if (has == 0)
            continue;
        // The first failure ends the walk. Scripts visited before it are not undone, so an RPC may
        // already have run on some of them when -1 comes back.
        if (has == -1 || !visit(*static_cast<MonoBehaviour*>(component), method))
            return -1;
        found = 1;
    }
    return found;
}
} // namespace

// Packs one set of arguments for all scripts of the object that have the method. Each receiving
// script decodes that same set, so the arguments must fit every one of these declarations or the
// call is not sent.
bool PackRPCParameters(Korva::GameObject& gameObject, const char* name, BitStream& stream, ScriptingArrayPtr arguments, const Object* messageObject)
{
    bool packed = false;
    const int found = ForEachRPCMethod(gameObject, name, messageObject, true, [&](MonoBehaviour& behaviour, ScriptingMethodPtr method) {
        // Writes on the first visit and only validates on later ones. With two scripts that have
        // the method, the stream still holds the arguments once.
        const bool valid = PackRPCParameters(behaviour, method, stream, arguments, messageObject, !packed);
        packed = true;
        return valid;
    });
    if (found == 0)
        ReportError(Format("RPC call failed because the function '%s' does not exist in the any script attached to'%s'", name, gameObject.GetName()), messageObject);
    return found == 1;
}

namespace
{
// Decodes the call's arguments by the method's parameters and, when invoke is set, runs it;
// without it only the decoding is checked and no script object is made.
bool UnpackRPCArguments(NetworkManager& manager, MonoBehaviour& behaviour, ScriptingMethodPtr method, BitStream& stream, const UDPTransport::SystemAddress& sender,
    const NetworkViewID& viewID, uint64_t timestamp, const Object* messageObject, bool invoke, bool report)
{
    const CommonScriptingClasses* common = Common();
    // Needed in the checking run as well, so a script without an instance counts as a failure
    // there too.
    MonoObject* instance = behaviour.GetInstance();
    if (common == nullptr || method == nullptr || instance == nullptr)
        return false;
    const std::vector<MonoType*, stl_allocator<MonoType*, kMemTempAllocId> > parameters = ParameterTypes(method);
    // Sized once, before the loop: arguments keeps pointers into these blocks, and a vector that
    // grew later would leave them dangling.
    std::vector<DecodedSlot, stl_allocator<DecodedSlot, kMemTempAllocId> > slots(parameters.size());
    // In the form Mono's invoke expects: for a value type a pointer to its data, for a string or
    // an array the object itself. In the checking run strings and arrays stay null, which does no
    // harm as nothing is called.
    std::vector<void*, stl_allocator<void*, kMemTempAllocId> > arguments(parameters.size(), nullptr);
    BitstreamPacker packer(stream, true);
    bool supported = true;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        MonoType* parameter = parameters[i];
        MonoClass* parameterClass = mono_class_from_mono_type(parameter);
        void* slot = slots[i].bytes;
        memset(slot, 0, sizeof(slots[i].bytes));
        switch (mono_type_get_type(parameter))
        {
            case MONO_TYPE_BOOLEAN:
            {
                bool value = false;
                // A failed read does not stop the loop. The packer remembers it and the test after
                // the loop refuses the call, so leftover values never reach the script.
                packer.Serialize(value);
                *static_cast<MonoBoolean*>(slot) = value ? 1 : 0;
                arguments[i] = slot;
                break;
            }
            case MONO_TYPE_I4:
            {
                unsigned int value = 0;
                packer.Serialize(value);
                *static_cast<int32_t*>(slot) = static_cast<int32_t>(value);
                arguments[i] = slot;
                break;
            }
            case MONO_TYPE_R4:
            {
                float value = 0.0f;
                packer.Serialize(value, 0.0f);
                *static_cast<float*>(slot) = value;
                arguments[i] = slot;
                break;
            }
            case MONO_TYPE_STRING:
            {
                std::string text;
                // The order of the two conditions matters: the text is decoded in both runs, which
                // moves the stream on to the next parameter, but a string object is made only for
                // a real call.
                if (StringCompressor::Instance().DecodeString(text, kMaxRPCStringLength, stream) && invoke)
                    arguments[i] = mono_string_new_len(mono_domain_get(), text.data(), static_cast<unsigned int>(text.size()));
                break;
            }
            case MONO_TYPE_VALUETYPE:
            {
                const ValueKind kind = KindOfValueClass(parameterClass, *common);
                if (kind == kValueMessageInfo)
                {
                    // Reads nothing from the stream, which is why the sender can leave this
                    // parameter out. The values come from the transport and the call's header and
                    // not from the arguments.
                    NetworkMessageInfo info;
                    // From milliseconds to seconds: 2500 becomes 2.5.
                    info.timestamp = static_cast<double>(timestamp) / 1000.0;
                    info.sender = manager.GetIndexFromSystemAddress(sender);
                    info.viewID = viewID;
                    memcpy(slot, &info, sizeof(info));
                }
                else if (kind == kValueNetworkPlayer)
                {
                    unsigned int index = 0;
                    packer.Serialize(index);
                    memcpy(slot, &index, sizeof(index));
                }
                else if (kind == kValueNetworkViewID)
                {
                    NetworkViewID value;
                    packer.Serialize(value);
                    memcpy(slot, &value, sizeof(value));
                }
                else if (kind == kValueVector3)
                {
                    Vector3f value(0.0f, 0.0f, 0.0f);
                    packer.Serialize(value, 0.0f);
                    memcpy(slot, &value, sizeof(value));
                }
                else if (kind == kValueQuaternion)
                {
                    Quaternionf value(0.0f, 0.0f, 0.0f, 0.0f);
                    packer.Serialize(value, 0.0f);
                    memcpy(slot, &value, sizeof(value));
                }
                else
                {
                    supported = false;
                    // Leaves only the switch. The loop goes on with the next parameter, but the
                    // call is already refused.
                    break;
                }
                arguments[i] = slot;
                break;
            }
            case MONO_TYPE_SZARRAY:
            {
                MonoClass* element = mono_class_get_element_class(parameterClass);
                if (!IsSupportedArrayElement(element, *common))
                {
                    supported = false;
                    break;
                }
                unsigned int count = 0;
                packer.Serialize(count);
                // Taken from this side's array type. The bound below multiplies in 64 bits so that
                // a huge count cannot wrap, and it runs before the array is allocated: 1000 ints
                // need 4000 bytes, so with 100 bytes unread the call is refused and nothing is
                // reserved.
                const size_t elementSize = static_cast<size_t>(mono_array_element_size(parameterClass));
                // The count is the peer's: it must fit in what the message still holds.
                if (!packer.HasReadNoErrors() || elementSize == 0 || static_cast<uint64_t>(count) * elementSize > stream.GetNumberOfUnreadBits() / 8)
                {
                    supported = false;
                    break;
                }
                if (!invoke)
                {
                    // Steps over the elements without making an array, so that the next parameter
                    // is read from the right place. The bound above keeps the new offset inside
                    // the message.
                    stream.SetReadOffset(stream.GetReadOffset() + static_cast<size_t>(count) * elementSize * 8);
                    break;
                }
                MonoArray* array = mono_array_new(mono_domain_get(), element, count);
                // A count of zero reads nothing and gives the script an empty array, not null.
                if (count > 0 && !stream.ReadBytes(mono_array_addr_with_size(array, static_cast<int>(elementSize), 0), count * elementSize))
                    supported = false;
                arguments[i] = array;
                break;
            }
            default:
                supported = false;
                break;
        }
    }
    const char* methodName = scripting_method_get_name(method);
    // Decides once for all parameters, before any script code runs: a method is called with all of
    // its arguments or not at all.
    if (!packer.HasReadNoErrors() || !supported)
    {
        if (report)
            ReportError(Format("Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '%s' of '%s'.", methodName, behaviour.GetScriptClassName().c_str()), messageObject);
        return false;
    }
    if (!invoke)
        return true;
    ScriptingExceptionPtr exception = nullptr;
    MonoObject* result = mono_runtime_invoke_profiled(method->monoMethod, instance, arguments.empty() ? nullptr : arguments.data(), &exception, behaviour.GetClass());
    // An exception in the script counts as a failure, so ForEachRPCMethod stops and later scripts
    // with the same method are not called.
    if (exception != nullptr)
    {
        Scripting::LogException(exception, behaviour.GetInstanceID());
        return false;
    }
    // An RPC may be written as a coroutine; what it returned is handed to the behaviour, which
    // takes care of running it.
    if (result != nullptr)
        behaviour.HandleCoroutineReturnValue(method, result);
    return true;
}
} // namespace

bool UnpackAndInvokeRPCMethod(NetworkManager& manager, MonoBehaviour& behaviour, ScriptingMethodPtr method, BitStream& stream, const UDPTransport::SystemAddress& sender,
    const NetworkViewID& viewID, uint64_t timestamp, const Object* messageObject)
{
    return UnpackRPCArguments(manager, behaviour, method, stream, sender, viewID, timestamp, messageObject, true, true);
}

// Tries the arguments on each script that has the method without calling any of them. 1 means all
// could read them, 0 that no script has the method, -1 that a lookup or a decoding failed.
// NetworkViewRPCCallScript relies on this before it relays or buffers a call.
int CheckRPCArguments(NetworkManager& manager, Korva::GameObject& gameObject, const char* name, BitStream& stream, const Object* messageObject, bool report)
{
    const size_t start = stream.GetReadOffset();
    const int found = ForEachRPCMethod(gameObject, name, messageObject, report, [&](MonoBehaviour& behaviour, ScriptingMethodPtr method) {
        stream.SetReadOffset(start);
        // The sender, view ID and time stamp are placeholders: they only go into a
        // NetworkMessageInfo, and in this run no script sees it.
        return UnpackRPCArguments(manager, behaviour, method, stream, UDPTransport::kUnassignedSystemAddress, NetworkViewID(), 0, messageObject, false, report);
    });
    // Put back on success and on failure. The caller still has to relay the unread arguments, or
    // check them a second time with reporting on.
    stream.SetReadOffset(start);
    return found;
}

bool UnpackAndInvokeRPCMethod(NetworkManager& manager, Korva::GameObject& gameObject, const char* name, BitStream& stream, const UDPTransport::SystemAddress& sender,
    const NetworkViewID& viewID, uint64_t timestamp, const Object* messageObject)
{
    const size_t start = stream.GetReadOffset();
    const int found = ForEachRPCMethod(gameObject, name, messageObject, true, [&](MonoBehaviour& behaviour, ScriptingMethodPtr method) {
        // Every script decodes the arguments from the beginning. Without this the second one would
        // start where the first had stopped reading.
        stream.SetReadOffset(start);
        return UnpackAndInvokeRPCMethod(manager, behaviour, method, stream, sender, viewID, timestamp, messageObject);
    });
    if (found == 0)
        ReportError(Format("RPC call failed because the function '%s' does not exist in any script attached to'%s'", name, gameObject.GetName()), messageObject);
    // False also when a later script failed after earlier ones had run, so a caller must not take
    // it to mean that nothing happened.
    return found == 1;
}

// Tells a script that its object was instantiated over the network. False means only that the
// script has no instance or cache; a script without the method, or one whose method throws, still
// gives true.
bool InvokeNetworkInstantiate(MonoBehaviour& behaviour, NetworkMessageInfo& info)
{
    MonoObject* instance = behaviour.GetInstance();
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    if (instance == nullptr || cache == nullptr)
        return false;
    // Taken from the script's cache and not through FindRPCMethod, so this method needs no RPC
    // attribute.
    ScriptingMethodPtr method = cache->GetMethod(kNetworkInstantiate);
    if (method == nullptr)
        return true;
    // The parameter is a value type, so Mono gets a pointer to the caller's struct, which only has
    // to live until the call returns.
    void* arguments[1] = { &info };
    ScriptingExceptionPtr exception = nullptr;
    mono_runtime_invoke_profiled(method->monoMethod, instance, arguments, &exception, behaviour.GetClass());
    if (exception != nullptr)
        Scripting::LogException(exception, behaviour.GetInstanceID());
    return true;
}
