// Tests of the raising functions, called from script code through an internal call: the
// class and message of each exception, the cut of long messages, and texts that hold
// printf directives.
#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"

#include <string>

namespace
{
// Exercises the raising functions the way bindings use them, from inside a script call. Catch
// invokes a script method that reaches RaiseWith through an internal call, and RaiseWith picks the
// raising function by one of these kinds. The script side returns the class and message joined by
// a colon, or "none", and the tests compare that string.
enum RaiseKind
{
    kNullObject, kEngine, kManaged, kSecurity, kInvalidOperation, kArgument, kNull, kOutOfRange, kIfNullGiven, kIfNullMissing, kIfNullWrapper
};

// Kept apart from RaiseWith so that the temporary std::string of the conversion is destroyed on
// return, before anything raises.
void CopyText(MonoString* text, char* buffer, size_t size)
{
    snprintf(buffer, size, "%s", MonoStringToCpp(text).c_str());
}

// Internal call of the test script: raises the exception of one kind with the given text.
// Nothing that needs destruction may be alive when raising unwinds this frame.
void RaiseWith(int kind, MonoString* text)
{
    // Larger than both the 6000-character test text and the 5120-byte message buffer, so a cut
    // seen by the tests comes from the raising function and not from this copy.
    char buffer[8192];
    CopyText(text, buffer, sizeof(buffer));
    switch (kind)
    {
    // The cases up to kOutOfRange need no break, because the functions they call never return.
    case kNullObject: Scripting::RaiseNullExceptionObject(nullptr);
    case kEngine: Scripting::RaiseMonoException("%s", buffer);
    case kManaged: Scripting::RaiseManagedException("System.IO", "IOException", "%s", buffer);
    case kSecurity: Scripting::RaiseSecurityException("%s", buffer);
    case kInvalidOperation: Scripting::RaiseInvalidOperationException("%s", buffer);
    case kArgument: Scripting::RaiseArgumentException("%s", buffer);
    case kNull: Scripting::RaiseNullException("%s", buffer);
    case kOutOfRange: Scripting::RaiseOutOfRangeException("%s", buffer);
    // RaiseIfNull does return when the pointer is set, so these cases need their own return. The
    // address of buffer is not null, hence no exception.
    case kIfNullGiven: Scripting::RaiseIfNull(static_cast<const void*>(buffer)); return;
    case kIfNullMissing: Scripting::RaiseIfNull(static_cast<const void*>(nullptr)); return;
    // The cast selects the overload for script objects, where the line above selects the one for
    // plain pointers.
    case kIfNullWrapper: Scripting::RaiseIfNull(static_cast<MonoObject*>(nullptr)); return;
    default: return;
    }
}

std::string Catch(int kind, const std::string& text)
{
    // Registers the internal call on the first use only; it must be in place before the script
    // method calls it.
    static bool registered = false;
    if (!registered)
    {
        mono_add_internal_call("GameScripts.RaiseCases::RaiseWith", reinterpret_cast<const void*>(&RaiseWith));
        registered = true;
    }
    MonoClass* cases = MonoTestEnvironment::Manager().GetMonoClass("RaiseCases", "GameScripts");
    MonoMethod* method = mono_class_get_method_from_name(cases, "Catch", 2);
    // The runtime takes value arguments by address and references as they are, so the kind needs a
    // 32-bit variable of its own, while the string is passed directly.
    int32_t kindArgument = kind;
    void* arguments[2] = { &kindArgument, MonoStringNew(text) };
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    // The script method is expected to catch what RaiseWith raises and return it as text; an
    // exception arriving here has escaped it.
    EXPECT_EQ(nullptr, exception);
    return MonoStringToCpp(reinterpret_cast<MonoString*>(result));
}
}

TEST(ScriptingExceptions, EachRaisesItsClassWithTheMessage)
{
    // The first row ends at the colon because RaiseNullExceptionObject takes no text and raises
    // with an empty message.
    const struct { const char* name; int kind; const char* expected; } cases[] = {
        { "null object", kNullObject, "System.NullReferenceException:" },
        { "engine exception", kEngine, "KorvaEngine.KorvaException:text" },
        { "named exception", kManaged, "System.IO.IOException:text" },
        { "security", kSecurity, "System.Security.SecurityException:text" },
        { "invalid operation", kInvalidOperation, "System.InvalidOperationException:text" },
        { "argument", kArgument, "System.ArgumentException:text" },
        { "null reference", kNull, "System.NullReferenceException:text" },
        { "index out of range", kOutOfRange, "System.IndexOutOfRangeException:text" },
        { "if null, with a value", kIfNullGiven, "none" },
        { "if null, without a value", kIfNullMissing, "System.NullReferenceException:(null)" },
        { "if null, without a wrapper", kIfNullWrapper, "System.NullReferenceException:(null)" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.expected, Catch(row.kind, "text")) << row.name;
}

TEST(ScriptingExceptions, LongMessagesAreCutAndDirectivesStayText)
{
    const std::string longText(6000, 'x');
    // The buffer's 5120 bytes include the terminating zero, so 5119 of the 6000 characters remain.
    EXPECT_EQ("System.ArgumentException:" + std::string(5119, 'x'), Catch(kArgument, longText));
    // The text is an argument of "%s" in RaiseWith, never the format, so its own directives come
    // back unchanged.
    EXPECT_EQ("System.ArgumentException:100% %s %n", Catch(kArgument, "100% %s %n"));
}
