// Crossing between engine and script code: string and array conversions, small object
// helpers, static method search, constructors with the exception caught, exception and stack
// trace texts with the log hook, and the attaching of foreign threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoTypes.h"

// Runtime type codes used here.
enum
{
    kMonoTypeBoolean = 2,
    kMonoTypeI4 = 8,
    kMonoTypeString = 14,
    kMonoTypeGenericInst = 21
};

// The process's working folder, or empty when it cannot be read.
std::string CurrentFolder();

// Strings. Text that is not valid UTF-8 becomes an empty script string, never null.
MonoString* MonoStringNew(const char* text);
MonoString* MonoStringNew(const std::string& text);
MonoString* MonoStringNewLength(const char* text, int byteLength);
MonoString* MonoStringNewUTF16(const uint16_t* text);
// Exactly `length` units, zero units included.
MonoString* MonoStringNewUTF16Length(const uint16_t* units, int length);
MonoString* MonoStringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string MonoStringToCpp(MonoString* string);
std::string MonoStringToCppChecked(MonoObject* object);
bool IsUtf16InAsciiRange(const uint16_t* units, int count);
bool FastTestAndConvertUtf16ToAscii(char* bytes, const uint16_t* units, int count);
void fastUtf16ToAscii(char* bytes, const uint16_t* units, int count);

MonoString* MonoArrayStringAt(MonoArray* array, int index);
template<class StringVector>
void StringMonoArrayToVector(MonoArray* array, StringVector& strings);

// Arrays and objects.
int mono_array_length_safe(MonoArray* array);
int mono_array_length_safe_wrapper(MonoArray* array);
MonoArray* mono_array_new_2d(int length0, int length1, MonoClass* elementClass);
MonoArray* mono_array_new_3d(int length0, int length1, int length2, MonoClass* elementClass);
// The length of one dimension (0 outermost) of an array of any rank; -1 for a null array or a
// dimension the array does not have.
int64_t mono_array_dimension_length(MonoArray* array, int dimension);
int MonoObjectToInt(MonoObject* boxed);
bool MonoObjectToBool(MonoObject* boxed);
MonoObject* mono_class_get_object(MonoClass* klass);
MonoClass* mono_type_get_class_or_element_class(MonoType* type);
// The class's methods one by one in declaration order: a null iterator starts, null ends. The
// first step sets the class's methods up under the runtime's loader lock.
MonoMethod* NextMonoClassMethod(MonoClass* klass, void** iterator);
// Whether the class, field or method carries an attribute of attributeClass or of a class
// derived from it.
bool MonoClassHasAttribute(MonoClass* klass, MonoClass* attributeClass);
bool MonoFieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attributeClass);
bool MonoMethodHasAttribute(MonoMethod* method, MonoClass* attributeClass);
MonoClassField* GetMonoArrayFieldFromList(int typeCode, MonoType* fieldType, MonoClassField* field);
std::string ErrorMessageForUnsupportedEnumField(MonoType* enumType, MonoType* classType, const char* fieldName);
MonoClass* GetBuiltinScriptingClass(const char* className, bool optional = false);
void* FastMonoMethodPtrFor(MonoMethod* method);
void* ResolveMonoMethodPointer(MonoDomain* domain, MonoMethod* method);

// Static methods by class name: namespaces "KorvaEngine", "KorvaEditor", "KorvaEditorInternal".
MonoMethod* FindStaticMonoMethod(const char* className, const char* methodName);
MonoMethod* FindStaticMonoMethod(const char* namespaze, const char* className, const char* methodName);
MonoMethod* FindStaticMonoMethod(MonoImage* image, const char* className, const char* namespaze, const char* methodName);
MonoAssembly* mono_load_assembly_from_any_monopath(const char* assemblyName);
MonoMethod* mono_korva_find_method(const char* assemblyName, const char* namespaze, const char* className, const char* methodName);

// Constructors.
void mono_runtime_object_init_exception(MonoObject* object, MonoException** exception);
void mono_runtime_object_init_log_exception(MonoObject* object);

// Exception and stack-trace texts.
std::string SimpleGetExceptionString(MonoException* exception);
bool ExtractLineAndPath(const std::string& trace, size_t& position, int& line, std::string& path);
bool ExceptionToLineAndPath(const std::string& trace, int& line, std::string& path);
void PostprocessStacktrace(const char* trace, std::string& result);
void ExtractMonoStacktrace(const std::string& message, std::string& processedStackTrace, std::string& stackTrace,
    int errorNum, std::string& file, int* line, int mode, int instanceID);

// Calls into script code need an attached thread; otherwise the call is skipped and reported.
bool IsThreadAttachedToMono();
bool CheckThreadAttachedOrLog();
// A static or instance call with the exception caught; null without a call on an unattached thread.
MonoObject* InvokeMonoMethodChecked(MonoMethod* method, void* object, void** arguments, MonoException** exception);
// True, with a StackOverflowException in exception, when the calling thread has too little
// stack left to call into script code.
bool RefuseScriptCallOnLowStack(MonoException** exception);

// Foreign threads: attach before calling script code, detach with the handle afterwards.
void* AttachMonoThread(MonoDomain* domain);
bool DetachMonoThread(void* handle);
int GetAttachedMonoThreadCount();

template<class StringVector>
void StringMonoArrayToVector(MonoArray* array, StringVector& strings)
{
    const int length = mono_array_length_safe(array);
    strings.resize(length);
    for (int i = 0; i < length; ++i)
    {
        const std::string text = MonoStringToCpp(MonoArrayStringAt(array, i));
        strings[i].assign(text.data(), text.size());
    }
}
