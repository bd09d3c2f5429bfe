// The border functions between engine and script code, over the runtime's embedding interface.
#include "Runtime/Mono/MonoUtility.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadStack.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace
{
// Carries values and calls across the border between engine and script code. MonoStringNewLength
// checks text on its way in and falls back to an empty script string; MonoStringToCpp brings text
// back. Constructors, exception texts and stack traces go through InvokeMonoMethodChecked, which
// skips the call on an unattached thread or a low stack and reports a thrown exception separately
// from the result. For a log message, ExceptionToLineAndPath picks the place to report and
// PostprocessStacktrace makes the processed text. Threads share the attach table under
// s_AttachMutex; a foreign thread attaches before script calls and detaches on the same thread.
const char kUtilitySourceFile[] = "Runtime/Mono/MonoUtility";
// Counts UTF-16 units, and is also the size of the stack buffer in MonoStringToCpp, so a string of
// exactly 256 units still fits.
const int kFastAsciiLimit = 256;
// The order matters: FindStaticMonoMethod stops at the first of these namespaces that has the
// class.
const char* const kStaticMethodNamespaces[] = { "KorvaEngine", "KorvaEditor", "KorvaEditorInternal" };

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const unsigned char* text, size_t length)
{
    size_t i = 0;
    while (i < length)
    {
        const unsigned char lead = text[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        int extra;
        uint32_t codePoint;
        // The lead byte's high bits give the number of continuation bytes, and its low bits start
        // the code point. For C3 A9, extra is 1 and codePoint starts as 3; the next byte adds
        // 0x29, giving (3 << 6) | 0x29 = 0xE9.
        if ((lead & 0xE0) == 0xC0) { extra = 1; codePoint = lead & 0x1F; }
        else if ((lead & 0xF0) == 0xE0) { extra = 2; codePoint = lead & 0x0F; }
        else if ((lead & 0xF8) == 0xF0) { extra = 3; codePoint = lead & 0x07; }
        else return false;
        // Checked before the inner loop reads ahead. Since i < length, the subtraction cannot
        // wrap. For "ab" followed by a lone C3, one byte is left but two are needed, so the text
        // is refused.
        if (length - i <= (size_t)extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char next = text[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // The smallest code point that needs each number of continuation bytes; index 0 is a
        // filler, since extra is at least 1 here. C0 AF decodes to 0x2F, which is below 0x80 and
        // so an overlong form.
        static const uint32_t kMinimum[4] = { 0, 0x80, 0x800, 0x10000 };
        // The surrogate range has to be tested on the decoded value, because its bytes are well
        // formed: ED A0 80 passes the continuation checks and yields 0xD800.
        if (codePoint < kMinimum[extra] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

MonoString* EmptyMonoString()
{
    return InScriptRunningState([] { return mono_string_new_len(mono_domain_get(), "", 0); });
}

int TypeCodeOfObject(MonoObject* object)
{
    // 0 matches none of the kMonoType codes that callers compare with, so a null object fails
    // their type test without a check of its own.
    if (object == nullptr)
        return 0;
    MonoClass* klass = mono_object_get_class(object);
    return klass != nullptr ? mono_type_get_type(mono_class_get_type(klass)) : 0;
}

MonoClass* FindClassInLoadedImages(const char* namespaze, const char* className)
{
    // The runtime's core library goes first, then the script images in the manager's order, and
    // the first match wins. A class in a later image with the same namespace and name is not
    // reached.
    if (MonoClass* klass = mono_class_from_name(mono_get_corlib(), namespaze, className))
        return klass;
    // Without a manager the search ends with the core library instead of failing.
    if (MonoManager* manager = GetMonoManagerPtr())
    {
        for (MonoImage* image : manager->GetScriptImages())
        {
            if (image == nullptr)
                continue;
            if (MonoClass* klass = mono_class_from_name(image, namespaze, className))
                return klass;
        }
    }
    return nullptr;
}

// The attach table: one entry per foreign thread, grown on demand so that no caller is left
// without an attachment.
struct AttachedThread
{
    // The key of an entry: a thread finds its own entry by comparing this with the current
    // thread's ID.
    Thread::ThreadID threadID;
    // What mono_thread_attach returned, kept because mono_thread_detach needs it.
    MonoThread* monoThread;
    // Attach calls not yet matched by a detach. It starts at 1, and the entry is erased when it
    // reaches 0.
    int attachCount;
};

// A starting capacity and not a limit; the vector grows past it.
const size_t kInitialAttachSlots = 4;
// Guards s_AttachedThreads in attach, detach and count alike. It is held across the runtime's own
// attach and detach calls, so the table and the runtime change together.
std::mutex s_AttachMutex;
std::vector<AttachedThread, stl_allocator<AttachedThread, kMemMonoId> > s_AttachedThreads;
}

std::string CurrentFolder()
{
    // getcwd fails when the path and its terminator do not fit, and the caller then gets an empty
    // string.
    char buffer[4096];
    return getcwd(buffer, sizeof(buffer)) != nullptr ? std::string(buffer) : std::string();
}

MonoString* MonoStringNew(const char* text)
{
    if (text == nullptr)
        return EmptyMonoString();
    // The length comes from strlen, so text ends at its first zero byte. The std::string overload
    // passes the stored size instead.
    return MonoStringNewLength(text, (int)strlen(text));
}

MonoString* MonoStringNew(const std::string& text)
{
    return MonoStringNewLength(text.data(), (int)text.size());
}

MonoString* MonoStringNewLength(const char* text, int byteLength)
{
    // The sign test must come before the cast: a byteLength of -1 turned into size_t would send
    // the validator far past the text.
    if (text == nullptr || byteLength <= 0 || !IsValidUtf8(reinterpret_cast<const unsigned char*>(text), (size_t)byteLength))
        return EmptyMonoString();
    MonoString* string = InScriptRunningState([&] { return mono_string_new_len(mono_domain_get(), text, (unsigned int)byteLength); });
    // The runtime may also return null for valid text; the fallback keeps the promise that callers
    // never receive null.
    return string != nullptr ? string : EmptyMonoString();
}

MonoString* MonoStringNewUTF16(const uint16_t* text)
{
    // The units must end with a zero unit, since no length is passed. Use MonoStringNewUTF16Length
    // for text that contains zero units or has no terminator.
    MonoString* string = text != nullptr ? InScriptRunningState([&] { return mono_string_from_utf16(const_cast<mono_unichar2*>(text)); }) : nullptr;
    return string != nullptr ? string : EmptyMonoString();
}

MonoString* MonoStringNewUTF16Length(const uint16_t* units, int length)
{
    if (units == nullptr || length <= 0)
        return EmptyMonoString();
    MonoString* string = InScriptRunningState([&] { return mono_string_new_utf16(mono_domain_get(), units, length); });
    return string != nullptr ? string : EmptyMonoString();
}

MonoString* MonoStringFormat(const char* format, ...)
{
    // One of the 5120 bytes holds the terminator, so longer output is cut to 5119 bytes without a
    // report.
    char buffer[5120];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    // The runtime's answer is returned as it is, without EmptyMonoString as a fallback, so callers
    // must be ready for null when the formatted bytes are not UTF-8.
    return InScriptRunningState([&] { return mono_string_new_wrapper(buffer); });
}

bool IsUtf16InAsciiRange(const uint16_t* units, int count)
{
    // A count of 0 skips the loop and answers true: an empty string counts as ASCII.
    for (int i = 0; i < count; ++i)
    {
        if (units[i] >= 0x80)
            return false;
    }
    return true;
}

bool FastTestAndConvertUtf16ToAscii(char* bytes, const uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // On false, the units before this one have already been written. For 'K', 0xE9, 'r',
        // bytes[0] holds 'K' and the rest is unchanged, so callers must discard the buffer.
        if (units[i] >= 0x80)
            return false;
        // No terminator is added; the caller has to carry the count along.
        bytes[i] = (char)units[i];
    }
    return true;
}

void fastUtf16ToAscii(char* bytes, const uint16_t* units, int count)
{
    // Keeps the low byte and drops the rest without a test: 0xE9 stays 0xE9, but 0x3BA becomes
    // 0xBA. It is exact only for units up to 0xFF.
    for (int i = 0; i < count; ++i)
        bytes[i] = (char)(units[i] & 0xFF);
}

std::string MonoStringToCpp(MonoString* string)
{
    if (string == nullptr)
        return std::string();
    const int length = mono_string_length(string);
    const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(string));
    // Most strings that bindings receive are short names and keys.
    if (length <= kFastAsciiLimit)
    {
        // Needs no room for a terminator, because the string is built from the buffer and the
        // length.
        char buffer[kFastAsciiLimit];
        if (FastTestAndConvertUtf16ToAscii(buffer, units, length))
            return std::string(buffer, (size_t)length);
    }
    // Reached by strings of more than 256 units and by shorter ones with a unit of 0x80 or above.
    // The runtime allocates the text and this function owns it.
    char* text = mono_string_to_utf8(string);
    if (text == nullptr)
        return std::string();
    // The copy must be made before g_free releases the text.
    std::string result(text);
    g_free(text);
    return result;
}

std::string MonoStringToCppChecked(MonoObject* object)
{
    // The cast below is valid only for a real script string. A boxed int has type code 8, not 14,
    // and gives an empty string.
    if (TypeCodeOfObject(object) != kMonoTypeString)
        return std::string();
    return MonoStringToCpp(reinterpret_cast<MonoString*>(object));
}

MonoString* MonoArrayStringAt(MonoArray* array, int index)
{
    // The macro computes the element's address without checking the index or the array, so callers
    // keep the index within 0 and length - 1, as StringMonoArrayToVector does.
    return mono_array_get(array, MonoString*, index);
}

int mono_array_length_safe(MonoArray* array)
{
    // Treating null as length 0 lets callers loop over an absent array without a test of their
    // own.
    return array != nullptr ? (int)mono_array_length(array) : 0;
}

int mono_array_length_safe_wrapper(MonoArray* array)
{
    return mono_array_length_safe(array);
}

MonoArray* mono_array_new_2d(int length0, int length1, MonoClass* elementClass)
{
    uintptr_t lengths[2] = { (uintptr_t)length0, (uintptr_t)length1 };
    // The null argument stands for the lower bounds, so each dimension starts at index 0. Lengths
    // 3 and 4 give one array of 12 elements, not an array of arrays.
    return InScriptRunningState([&] { return mono_array_new_full(mono_domain_get(), mono_array_class_get(elementClass, 2), lengths, nullptr); });
}

MonoArray* mono_array_new_3d(int length0, int length1, int length2, MonoClass* elementClass)
{
    uintptr_t lengths[3] = { (uintptr_t)length0, (uintptr_t)length1, (uintptr_t)length2 };
    // The rank given to mono_array_class_get must equal the number of entries in lengths, because
    // the runtime reads one length per dimension.
    return InScriptRunningState([&] { return mono_array_new_full(mono_domain_get(), mono_array_class_get(elementClass, 3), lengths, nullptr); });
}

int64_t mono_array_dimension_length(MonoArray* array, int dimension)
{
    if (array == nullptr || dimension < 0)
        return -1;
    const int rank = InScriptRunningState([&] { return mono_class_get_rank(mono_object_get_class(reinterpret_cast<MonoObject*>(array))); });
    if (dimension >= rank)
        return -1;
    // With one dimension, the total length is that dimension's length, so the bounds are not read.
    if (rank == 1)
        return (int64_t)mono_array_length(array);
    // Arrays of rank 2 and more point, after the object header, to one (length, lower bound)
    // pair per dimension; this runtime is built with 32-bit array sizes and bounds.
    struct Bounds
    {
        // The field order and sizes must match the runtime's own record, because this struct is
        // laid over its memory.
        uint32_t length;
        int32_t lowerBound;
    };
    const Bounds* bounds = nullptr;
    // The header is two pointers long, 16 bytes on a 64-bit platform, and the pointer to the
    // bounds follows it. For an array of 2 by 3 by 4, bounds[2].length is then 4.
    memcpy(&bounds, reinterpret_cast<const char*>(array) + 2 * sizeof(void*), sizeof(bounds));
    return bounds != nullptr ? (int64_t)bounds[dimension].length : -1;
}

int MonoObjectToInt(MonoObject* boxed)
{
    // Only an exact 32-bit int is unboxed; a boxed float is not converted. The failure value -1 is
    // also a possible content, so callers that must tell them apart check the type themselves.
    if (TypeCodeOfObject(boxed) != kMonoTypeI4)
        return -1;
    return *static_cast<int32_t*>(mono_object_unbox(boxed));
}

bool MonoObjectToBool(MonoObject* boxed)
{
    // A boxed int answers false whatever its value, since it is the type that decides here and not
    // whether the content is zero.
    if (TypeCodeOfObject(boxed) != kMonoTypeBoolean)
        return false;
    return *static_cast<mono_bool*>(mono_object_unbox(boxed)) != 0 || *static_cast<uint8_t*>(mono_object_unbox(boxed)) != 0;
}

MonoObject* mono_class_get_object(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    MonoType* type = mono_class_get_type(klass);
    if (type == nullptr)
        return nullptr;
    return reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), type));
}

MonoClass* mono_type_get_class_or_element_class(MonoType* type)
{
    if (type == nullptr)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(type);
    const int typeCode = mono_type_get_type(type);
    // Both array kinds are covered, the one-dimensional vector and the general array. For int[]
    // the answer is the class of int; any other type answers with its own class.
    if (klass != nullptr && (typeCode == MONO_TYPE_SZARRAY || typeCode == MONO_TYPE_ARRAY))
        return mono_class_get_element_class(klass);
    return klass;
}

MonoMethod* NextMonoClassMethod(MonoClass* klass, void** iterator)
{
    return InScriptRunningState([&] { return mono_class_get_methods(klass, iterator); });
}

// Reading attributes resolves their constructors' classes, which the runtime may load. The
// runtime's record of them is tested and freed here.
static bool TakeAttributeTest(MonoCustomAttrInfo* attributes, MonoClass* attributeClass)
{
    // A null record means that there are no attributes, and there is nothing to free.
    if (attributes == nullptr)
        return false;
    // The answer is taken before the record is freed, since the test reads from it.
    const bool has = mono_custom_attrs_has_attr(attributes, attributeClass) != 0;
    mono_custom_attrs_free(attributes);
    return has;
}

bool MonoClassHasAttribute(MonoClass* klass, MonoClass* attributeClass)
{
    if (klass == nullptr || attributeClass == nullptr)
        return false;
    // Reading the record, testing it and freeing it happen within one InScriptRunningState call,
    // so the record does not outlive it.
    return InScriptRunningState([&] { return TakeAttributeTest(mono_custom_attrs_from_class(klass), attributeClass); });
}

bool MonoFieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attributeClass)
{
    if (klass == nullptr || field == nullptr || attributeClass == nullptr)
        return false;
    return InScriptRunningState([&] { return TakeAttributeTest(mono_custom_attrs_from_field(klass, field), attributeClass); });
}

bool MonoMethodHasAttribute(MonoMethod* method, MonoClass* attributeClass)
{
    if (method == nullptr || attributeClass == nullptr)
        return false;
    return InScriptRunningState([&] { return TakeAttributeTest(mono_custom_attrs_from_method(method), attributeClass); });
}

MonoClassField* GetMonoArrayFieldFromList(int typeCode, MonoType* fieldType, MonoClassField*)
{
    if (typeCode != kMonoTypeGenericInst || fieldType == nullptr)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(fieldType);
    // The image is compared as well as the name, so a project's own generic class called List with
    // one type parameter is not mistaken for the library's.
    if (klass == nullptr || strcmp(mono_class_get_name(klass), "List`1") != 0 || mono_class_get_image(klass) != mono_get_corlib())
        return nullptr;
    void* iterator = nullptr;
    MonoClassField* first = mono_class_get_fields(klass, &iterator);
    // The first step only passes over the first declared field; the second yields the backing
    // array. This relies on the field order in the core library's List, which the
    // ListBackingArrayField test checks.
    return first != nullptr ? mono_class_get_fields(klass, &iterator) : nullptr;
}

std::string ErrorMessageForUnsupportedEnumField(MonoType* enumType, MonoType* classType, const char* fieldName)
{
    // Names of generic instances are built from their classes, which the runtime may set up.
    char* enumName = nullptr;
    char* className = nullptr;
    InScriptRunningState([&] {
        enumName = mono_type_get_name(enumType);
        className = mono_type_get_name(classType);
    });
    // A name the runtime could not give appears as empty quotes, because building a std::string
    // from null is not allowed.
    std::string message = "Unsupported enum type '" + std::string(enumName != nullptr ? enumName : "") + "' used for field '"
        + std::string(fieldName != nullptr ? fieldName : "") + "' in class '" + std::string(className != nullptr ? className : "") + "'";
    // Both names were allocated by the runtime and belong to this function. g_free accepts null,
    // so a missing name needs no test.
    g_free(enumName);
    g_free(className);
    return message;
}

MonoClass* GetBuiltinScriptingClass(const char* className, bool optional)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetBuiltinMonoClass(className, optional) : nullptr;
}

void* FastMonoMethodPtrFor(MonoMethod*)
{
    return nullptr;
}

void* ResolveMonoMethodPointer(MonoDomain*, MonoMethod*)
{
    return nullptr;
}

MonoMethod* FindStaticMonoMethod(const char* namespaze, const char* className, const char* methodName)
{
    MonoClass* klass = FindClassInLoadedImages(namespaze, className);
    // A parameter count of -1 matches any number of parameters, so with overloads the first one
    // found is returned.
    return klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

MonoMethod* FindStaticMonoMethod(const char* className, const char* methodName)
{
    for (const char* namespaze : kStaticMethodNamespaces)
    {
        // The first namespace with the class settles the answer. If that class lacks the method
        // the result is null, and the remaining namespaces are not tried.
        if (MonoClass* klass = FindClassInLoadedImages(namespaze, className))
            return mono_class_get_method_from_name(klass, methodName, -1);
    }
    return nullptr;
}

// Here the class name comes before the namespace, the reverse of the overload without an image.
// The parameters are plain strings, so the compiler does not notice a swap.
MonoMethod* FindStaticMonoMethod(MonoImage* image, const char* className, const char* namespaze, const char* methodName)
{
    MonoClass* klass = image != nullptr ? mono_class_from_name(image, namespaze, className) : nullptr;
    return klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

MonoAssembly* mono_load_assembly_from_any_monopath(const char* assemblyName)
{
    for (const std::string& folder : MonoPathContainer::GetMonoPaths())
    {
        // The separator is added only where it is missing: "lib" and "lib/" both give
        // "lib/Name.dll", and an empty folder leaves the name alone, relative to the working
        // folder.
        const std::string path = folder.empty() || folder.back() == '/' ? folder + assemblyName : folder + "/" + assemblyName;
        // The first folder from which the assembly opens wins, so the order of the paths decides
        // between several copies.
        if (MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path.c_str()))
            return assembly;
    }
    return nullptr;
}

MonoMethod* mono_korva_find_method(const char* assemblyName, const char* namespaze, const char* className, const char* methodName)
{
    MonoAssembly* assembly = mono_load_assembly_from_any_monopath(assemblyName);
    if (assembly == nullptr)
        return nullptr;
    return FindStaticMonoMethod(mono_assembly_get_image(assembly), className, namespaze, methodName);
}

bool IsThreadAttachedToMono()
{
    // The runtime keeps the current domain per thread, and a thread that was never attached has
    // none.
    return mono_domain_get() != nullptr;
}

bool CheckThreadAttachedOrLog()
{
    if (IsThreadAttachedToMono())
        return true;
    // The flag makes ExtractMonoStacktrace return early for this message; a thread without an
    // attachment could not call the script code that builds a trace.
    DebugStringToFile("Thread is not attached to scripting runtime", 0, kUtilitySourceFile, __LINE__, kError | kDontExtractStacktrace);
    return false;
}

// Script code that recursed through the engine goes no deeper: the call is answered with the
// exception, which the caller logs like any other.
bool RefuseScriptCallOnLowStack(MonoException** exception)
{
    if (!IsThreadStackNearlyExhausted(kScriptInvokeStackReserve))
        return false;
    // The exception is only created and handed over, not thrown, so no script frame is needed to
    // catch it.
    if (exception != nullptr)
        *exception = mono_get_exception_stack_overflow();
    return true;
}

MonoObject* InvokeMonoMethodChecked(MonoMethod* method, void* object, void** arguments, MonoException** exception)
{
    // Cleared before the early returns, so a caller's old or unset pointer cannot be taken for a
    // new exception.
    if (exception != nullptr)
        *exception = nullptr;
    if (method == nullptr || !CheckThreadAttachedOrLog())
        return nullptr;
    // Tested after the attachment, because a refusal creates an exception object in the runtime.
    if (RefuseScriptCallOnLowStack(exception))
        return nullptr;
    MonoObject* thrown = nullptr;
    // With a place to store it, the runtime returns a script exception here instead of treating it
    // as unhandled.
    MonoObject* result = mono_runtime_invoke(method, object, arguments, &thrown);
    if (exception != nullptr)
        *exception = reinterpret_cast<MonoException*>(thrown);
    // Null can mean a void method, a null result, an exception or a skipped call. The exception
    // tells some of these apart; a call skipped on an unattached thread shows only in the log.
    return thrown != nullptr ? nullptr : result;
}

void mono_runtime_object_init_exception(MonoObject* object, MonoException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (object == nullptr)
        return;
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    // Constructors share the name ".ctor", so the overloads are walked until one without
    // parameters turns up. If there is none, nothing runs and exception stays null.
    while (MonoMethod* method = NextMonoClassMethod(klass, &iterator))
    {
        if (strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        if (signature == nullptr)
        {
            const std::string message = Format("Error looking up signature for method %s.%s", mono_class_get_name(klass), mono_method_get_name(method));
            DebugStringToFile(message.c_str(), 0, kUtilitySourceFile, __LINE__, kError);
            // One unreadable signature does not end the search; a later overload may still fit.
            continue;
        }
        if (mono_signature_get_param_count(signature) != 0)
            continue;
        InvokeMonoMethodChecked(method, object, nullptr, exception);
        return;
    }
}

void mono_runtime_object_init_log_exception(MonoObject* object)
{
    if (object == nullptr)
        return;
    MonoException* exception = nullptr;
    mono_runtime_object_init_exception(object, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0);
}

std::string SimpleGetExceptionString(MonoException* exception)
{
    if (exception == nullptr || mono_object_get_class(reinterpret_cast<MonoObject*>(exception)) == nullptr)
        return std::string();
    // Looked up on the base exception class and invoked as found. mono_runtime_invoke does no
    // virtual dispatch, so an override in a derived exception is not what runs.
    MonoMethod* toString = mono_class_get_method_from_name(mono_get_exception_class(), "ToString", 0);
    if (toString == nullptr)
        return std::string();
    MonoException* thrown = nullptr;
    MonoObject* text = InvokeMonoMethodChecked(toString, exception, nullptr, &thrown);
    // An exception thrown while making the text is dropped, and the caller sees an empty string.
    if (thrown != nullptr || text == nullptr)
        return std::string();
    return MonoStringToCpp(reinterpret_cast<MonoString*>(text));
}

bool ExtractLineAndPath(const std::string& trace, size_t& position, int& line, std::string& path)
{
    // Both failure returns come before the first assignment, so position, line and path keep their
    // values when no frame is found.
    const size_t at = trace.find("(at ", position);
    if (at == std::string::npos)
        return false;
    // Skips the four characters of "(at ". In "(at A.cs:1)" the path starts at index 4 and the
    // colon is at 8, which leaves "A.cs".
    const size_t pathStart = at + 4;
    const size_t colon = trace.find(':', pathStart);
    if (colon == std::string::npos)
        return false;
    path = trace.substr(pathStart, colon - pathStart);
    for (char& character : path)
    {
        if (character == '\\')
            character = '/';
    }
    // atoi stops at the first character that is not a digit, here the closing bracket, so "12)"
    // gives 12.
    line = atoi(trace.c_str() + colon + 1);
    // The next call goes on from the colon and so finds the following frame; callers keep position
    // between calls to walk the trace.
    position = colon;
    return true;
}

bool ExceptionToLineAndPath(const std::string& trace, int& line, std::string& path)
{
    size_t position = 0;
    int frameLine = 0;
    std::string framePath;
    if (!ExtractLineAndPath(trace, position, frameLine, framePath))
        return false;
    // Set before the decision below, so false does not mean that nothing was found: line and path
    // already hold the first frame.
    line = frameLine;
    path = framePath;

    const std::string workingFolder = CurrentFolder();
    const bool absolute = !framePath.empty() && framePath[0] == '/';
    // The test for an empty folder is needed because comparing zero characters succeeds, which
    // would put any absolute path inside the working folder.
    if (!absolute || (!workingFolder.empty() && framePath.compare(0, workingFolder.size(), workingFolder) == 0))
        return false;

    // A frame in engine or library code: the first script frame below it names the place.
    while (ExtractLineAndPath(trace, position, frameLine, framePath))
    {
        // Only a relative path ends the scan. If no frame has one, line and path keep the first
        // frame.
        if (framePath.empty() || framePath[0] != '/')
        {
            line = frameLine;
            path = framePath;
            break;
        }
    }
    return true;
}

void PostprocessStacktrace(const char* trace, std::string& result)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return;
    MonoClass* stackTraceUtility = manager->GetBuiltinMonoClass("StackTraceUtility", true);
    MonoMethod* postprocess = stackTraceUtility != nullptr ? mono_class_get_method_from_name(stackTraceUtility, "PostprocessStacktrace", 2) : nullptr;
    if (postprocess == nullptr)
        return;
    mono_bool strip = 1;
    // The runtime takes a reference argument as the object pointer itself and a value argument as
    // the address of the value, hence the & on strip only.
    void* arguments[2] = { MonoStringNew(trace), &strip };
    MonoException* exception = nullptr;
    MonoObject* text = InvokeMonoMethodChecked(postprocess, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        printf_console("Failed to postprocess stacktrace\n");
        return;
    }
    result = MonoStringToCpp(reinterpret_cast<MonoString*>(text));
}

void ExtractMonoStacktrace(const std::string&, std::string& processedStackTrace, std::string& stackTrace,
    int, std::string& file, int* line, int mode, int)
{
    // These conditions must hold before script code is called: main thread, attached, a script
    // method on the stack, and no flag against it. Otherwise the outputs keep the caller's values.
    if (!Thread::CurrentThreadIsMainThread() || !IsThreadAttachedToMono() || mono_method_get_last_managed() == nullptr
        || (mode & kDontExtractStacktrace) != 0)
        return;
    MonoClass* stackTraceUtility = FindClassInLoadedImages("KorvaEngine", "StackTraceUtility");
    if (stackTraceUtility == nullptr)
        return;
    MonoMethod* extract = nullptr;
    void* iterator = nullptr;
    while (MonoMethod* method = NextMonoClassMethod(stackTraceUtility, &iterator))
    {
        if (strcmp(mono_method_get_name(method), "ExtractStackTrace") == 0)
        {
            extract = method;
            break;
        }
    }
    if (extract == nullptr)
        return;

    MonoException* exception = nullptr;
    MonoObject* trace = InvokeMonoMethodChecked(extract, nullptr, nullptr, &exception);
    if (exception != nullptr)
    {
        printf_console("Failed to extract mono stacktrace from Log message\n");
        return;
    }
    stackTrace = MonoStringToCpp(reinterpret_cast<MonoString*>(trace));
    if (stackTrace.empty())
        return;

    // Copied first, because the next call writes the script's path into file while the footer
    // below still needs the engine's place.
    const std::string engineFile = file;
    const int engineLine = line != nullptr ? *line : 0;
    int scriptLine = engineLine;
    // The answer is not needed: if no frame is found, scriptLine and file keep the engine's place.
    ExceptionToLineAndPath(stackTrace, scriptLine, file);
    if (line != nullptr)
        *line = scriptLine;
    if ((mode & kMayIgnoreLineNumber) == 0)
        stackTrace = Format("%s\n[%s line %d]", stackTrace.c_str(), engineFile.c_str(), engineLine);
    PostprocessStacktrace(stackTrace.c_str(), processedStackTrace);
}

void* AttachMonoThread(MonoDomain* domain)
{
    const Thread::ThreadID self = Thread::GetCurrentThreadID();
    std::lock_guard<std::mutex> lock(s_AttachMutex);
    for (AttachedThread& slot : s_AttachedThreads)
    {
        if (Thread::EqualsCurrentThreadID(slot.threadID))
        {
            // A repeated attach only raises the count and does not look at domain, so a nested
            // caller may pass null.
            ++slot.attachCount;
            return reinterpret_cast<void*>(slot.threadID);
        }
    }
    if (domain == nullptr)
    {
        ErrorString("A thread cannot attach to the scripting runtime without a domain");
        return nullptr;
    }
    MonoThread* monoThread = mono_thread_attach(domain);
    if (monoThread == nullptr)
    {
        ErrorString("The scripting runtime refused to attach a thread");
        return nullptr;
    }
    if (s_AttachedThreads.capacity() < kInitialAttachSlots)
        s_AttachedThreads.reserve(kInitialAttachSlots);
    s_AttachedThreads.push_back(AttachedThread { self, monoThread, 1 });
    // The handle is the thread's ID, not the runtime's thread object, so repeated attaches on one
    // thread return the same value.
    return reinterpret_cast<void*>(self);
}

// The handle is not read; the entry is found by the calling thread. A thread can therefore release
// only its own attachment and must call this itself.
bool DetachMonoThread(void*)
{
    std::lock_guard<std::mutex> lock(s_AttachMutex);
    for (size_t i = 0; i < s_AttachedThreads.size(); ++i)
    {
        AttachedThread& slot = s_AttachedThreads[i];
        if (!Thread::EqualsCurrentThreadID(slot.threadID))
            continue;
        if (--slot.attachCount == 0)
        {
            // Must come before the erase, because slot refers into the vector and is no longer
            // valid afterwards.
            mono_thread_detach(slot.monoThread);
            s_AttachedThreads.erase(s_AttachedThreads.begin() + i);
        }
        return true;
    }
    return false;
}

int GetAttachedMonoThreadCount()
{
    std::lock_guard<std::mutex> lock(s_AttachMutex);
    // Counts threads, not attach calls: a thread that attached twice adds one.
    return (int)s_AttachedThreads.size();
}
