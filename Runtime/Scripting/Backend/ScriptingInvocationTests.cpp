// Tests of argument lists, checked invocations, static calls by name and the logging of
// script exceptions with message, stack trace, file and line.
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Runs the GameScripts test classes through argument lists, ScriptingInvocation and
// CallStaticMonoMethod, and compares both the results and the log entries they cause. While a test
// runs, the console callback RecordEntry appends to the fixture's list through the file-wide
// pointer s_Logged, so a test can look at an entry right after the call that made it. gtest builds
// a new fixture for each test, so the list starts empty, but within a test it grows, which is why
// some tests note its size first. The expected texts and line numbers depend on the C# test
// scripts and must change together with them.
struct LoggedEntry
{
    std::string text;
    // Empty when the log call named no file.
    std::string file;
    int line;
    // Bit mask of log flags, compared whole in the exception tests.
    int mode;
    int instanceID;
    int identifier;
};

// The callback is a plain function without user data, so it reaches the running fixture's list
// through this pointer. Null between tests, when entries are dropped.
std::vector<LoggedEntry>* s_Logged = nullptr;

void RecordEntry(const std::string& text, int, const char* file, int line, int mode, int instanceID, int identifier)
{
    // A std::string must not be built from a null pointer, so a missing file name becomes an empty
    // text.
    if (s_Logged != nullptr)
        s_Logged->push_back(LoggedEntry { text, file != nullptr ? file : "", line, mode, instanceID, identifier });
}

// The line of the test script that holds the text, counted from 1; 0 when absent.
int ScriptLineOf(const char* scriptPath, const std::string& text)
{
    std::string root = __FILE__;
    // Cuts the path of this source down to the source root: "/src/Runtime/Scripting/Backend/X.cpp"
    // leaves "/src/". The path the compiler puts in __FILE__ must hold that directory with forward
    // slashes, since erase throws std::out_of_range when rfind finds nothing.
    root.erase(root.rfind("Runtime/Scripting/Backend/"));
    std::ifstream file(root + scriptPath);
    std::string line;
    // A file that can't be opened fails the first getline, so it answers 0 just as an absent text
    // does. The first matching line wins.
    for (int number = 1; std::getline(file, line); ++number)
    {
        if (line.find(text) != std::string::npos)
            return number;
    }
    return 0;
}

MonoClass* GameClass(const char* name)
{
    // The class name comes first here and the namespace second, the reverse of the
    // ScriptingInvocation constructor.
    return MonoTestEnvironment::Manager().GetMonoClass(name, "GameScripts");
}

ScriptingMethodPtr Method(const char* className, const char* name)
{
    // Uses the default options, so static and instance methods are both found. An unknown class or
    // method gives null, which callers must expect.
    return GetScriptingManager().GetScriptingMethodRegistry().GetMethod(GameClass(className), name);
}

int StaticInt(const char* className, const char* field)
{
    MonoClass* klass = GameClass(className);
    int value = 0;
    // The runtime writes the field straight into value, so the script field must be a 32-bit int.
    MonoTestEnvironment::ReadStaticField(klass, mono_class_get_field_from_name(klass, field), &value);
    return value;
}

// Records what is logged while the test runs.
class ScriptingInvocationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the callback is registered, as RecordEntry drops whatever arrives while the
        // pointer is null.
        s_Logged = &m_Logged;
        RegisterLogToConsole(&RecordEntry);
    }
    void TearDown() override
    {
        // The callback goes first and the pointer after it; both must be gone before m_Logged is
        // destroyed, or a later log call would write into a dead vector.
        RegisterLogToConsole(nullptr);
        s_Logged = nullptr;
    }
    bool Logged(const std::string& text) const
    {
        // Searches every entry since the test began, so a hit doesn't tell which call logged it.
        for (const LoggedEntry& entry : m_Logged)
        {
            if (entry.text.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<LoggedEntry> m_Logged;
};
}

TEST_F(ScriptingInvocationTest, ArgumentsKeepTheirTypesAndValues)
{
    ScriptingArguments arguments;
    MonoObject* object = mono_object_new(mono_domain_get(), GameClass("InvocationCases"));
    int structValue = 3;
    EXPECT_TRUE(arguments.AddBoolean(true));
    EXPECT_TRUE(arguments.AddInt(-7));
    EXPECT_TRUE(arguments.AddFloat(2.5f));
    EXPECT_TRUE(arguments.AddString("text"));
    EXPECT_TRUE(arguments.AddObject(object));
    EXPECT_TRUE(arguments.AddStruct(&structValue));
    EXPECT_TRUE(arguments.AddEnum(4));
    ASSERT_EQ(7, arguments.GetCount());
    // Expected type tags in the order of adding. They are kinds and not positions: the enum sits
    // at index 6 but has tag 7.
    const int tags[] = { 0, 1, 2, 3, 4, 5, 7 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(tags[i], arguments.GetTypeAt(i)) << i;
    EXPECT_TRUE(arguments.GetBooleanAt(0));
    EXPECT_EQ(-7, arguments.GetIntAt(1));
    EXPECT_EQ(2.5f, arguments.GetFloatAt(2));
    EXPECT_EQ("text", MonoStringToCpp(arguments.GetStringAt(3)));
    EXPECT_EQ(object, arguments.GetObjectAt(4));
    // Value arguments point at their own slots; references are passed as they are.
    void** pointers = arguments.InMonoFormat();
    EXPECT_EQ(-7, *static_cast<int*>(pointers[1]));
    // The list keeps the caller's address for a struct, so structValue has to live until the call
    // is made.
    EXPECT_EQ(&structValue, pointers[5]);
    EXPECT_EQ(4, *static_cast<int*>(pointers[6]));
}

TEST_F(ScriptingInvocationTest, ListRefusesAnEleventhArgument)
{
    ScriptingArguments arguments;
    // Fills slot i with the value i, so the last slot, index 9, holds 9.
    for (int i = 0; i < ScriptingArguments::kMaxArguments; ++i)
        ASSERT_TRUE(arguments.AddInt(i));
    // Lambdas without captures convert to plain function pointers, which lets one table cover
    // adders with different parameter types.
    const struct { const char* name; bool (*add)(ScriptingArguments&); } adds[] = {
        { "int", [](ScriptingArguments& a) { return a.AddInt(10); } },
        { "boolean", [](ScriptingArguments& a) { return a.AddBoolean(true); } },
        { "float", [](ScriptingArguments& a) { return a.AddFloat(1.0f); } },
        { "string", [](ScriptingArguments& a) { return a.AddString("eleven"); } },
        { "object", [](ScriptingArguments& a) { return a.AddObject(nullptr); } },
        { "array", [](ScriptingArguments& a) { return a.AddArray(nullptr); } },
        { "enum", [](ScriptingArguments& a) { return a.AddEnum(1); } },
    };
    for (const auto& row : adds)
    {
        EXPECT_FALSE(row.add(arguments)) << row.name;
        EXPECT_EQ(ScriptingArguments::kMaxArguments, arguments.GetCount()) << row.name;
        // A refused add must leave the list untouched. The int row tries to add 10, so an
        // overwritten last slot would show up as 10 instead of 9.
        EXPECT_EQ(ScriptingArguments::kMaxArguments - 1, arguments.GetIntAt(ScriptingArguments::kMaxArguments - 1)) << row.name;
    }
    EXPECT_TRUE(Logged("A script call takes at most 10 arguments"));
}

TEST_F(ScriptingInvocationTest, SurplusArgumentsAreDroppedByAdjusting)
{
    ScriptingInvocation invocation(Method("InvocationCases", "Take"));
    ASSERT_NE(nullptr, invocation.method);
    invocation.AddInt(41);
    invocation.AddInt(99);
    invocation.AddInt(100);
    // Take has one parameter and the list holds three arguments, so the check fails and
    // InvokeChecked answers null without running the script.
    EXPECT_FALSE(invocation.Arguments().CheckArgumentsAgainstMethod(invocation.method));
    EXPECT_EQ(nullptr, invocation.InvokeChecked());
    // Drops arguments from the end, which keeps 41 and removes 99 and 100.
    invocation.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(1, invocation.Arguments().GetCount());
    EXPECT_TRUE(invocation.Check());
    MonoObject* result = invocation.InvokeChecked();
    ASSERT_NE(nullptr, result);
    // A value result comes back boxed, so it is unboxed before it is read as an int.
    EXPECT_EQ(41, *static_cast<int*>(mono_object_unbox(result)));
    // The script also stores its argument in a static field, which shows that the value arrived
    // and was not merely returned.
    EXPECT_EQ(41, StaticInt("InvocationCases", "s_LastInt"));
}

TEST_F(ScriptingInvocationTest, ValuesReachTheScriptMethod)
{
    ScriptingInvocation invocation("GameScripts", "InvocationCases", "Concat");
    invocation.AddString("word");
    invocation.AddInt(3);
    invocation.AddFloat(0.5f);
    invocation.AddBoolean(true);
    // The float 0.5 appears as 5 in the expected text, so this string is tied to how Concat
    // formats its arguments. The cast holds only because Concat returns a string.
    EXPECT_EQ("word|3|5|True", MonoStringToCpp(reinterpret_cast<MonoString*>(invocation.InvokeChecked())));
}

TEST_F(ScriptingInvocationTest, ObjectArgumentsAreCheckedAgainstTheirParameters)
{
    ScriptingInvocation unrelated(GameClass("InvocationCases"), "TakesInvocation");
    // TrackedThing is not a class the parameter accepts, so Check must refuse it before the script
    // gets an object of the wrong type.
    unrelated.AddObject(mono_object_new(mono_domain_get(), GameClass("TrackedThing")));
    EXPECT_FALSE(unrelated.Check());

    ScriptingInvocation matching(GameClass("InvocationCases"), "TakesInvocation");
    matching.AddObject(mono_object_new(mono_domain_get(), GameClass("InvocationCases")));
    EXPECT_TRUE(matching.Check());
    EXPECT_EQ("instance", MonoStringToCpp(reinterpret_cast<MonoString*>(matching.InvokeChecked())));

    // A string argument is never checked.
    ScriptingInvocation text(GameClass("InvocationCases"), "Take");
    text.AddString("not an int");
    // Only checked and never invoked, because Take would read the string reference as an int.
    EXPECT_TRUE(text.Check());
}

TEST_F(ScriptingInvocationTest, CheckRefusesMissingMethodAndWrongInstance)
{
    ScriptingInvocation none;
    EXPECT_EQ(nullptr, none.InvokeChecked());
    EXPECT_TRUE(Logged("Failed to call function because it was null"));

    ScriptingInvocation instance(Method("InvocationCases", "Count"));
    instance.objectInstanceIDContextForException = 1234;
    EXPECT_EQ(nullptr, instance.InvokeChecked());
    ASSERT_FALSE(m_Logged.empty());
    // Finding the text at position 0 means the entry starts with it; what follows is left open.
    EXPECT_EQ(0u, m_Logged.back().text.find("Failed to call instance function Count because the no object was provided"));
    EXPECT_EQ(1234, m_Logged.back().instanceID);

    ScriptingInvocation staticCall(Method("InvocationCases", "ReturnsTrue"));
    // The opposite mistake: a static method with an instance set is refused as well.
    staticCall.object = mono_object_new(mono_domain_get(), GameClass("InvocationCases"));
    EXPECT_EQ(nullptr, staticCall.InvokeChecked());
    EXPECT_EQ(0u, m_Logged.back().text.find("Failed to call static function ReturnsTrue because an object was provided"));

    MonoObject* target = mono_object_new(mono_domain_get(), GameClass("InvocationCases"));
    // The base class is enough for a method without parameters. One prepared call can be invoked
    // repeatedly, and both runs count on the same target.
    ScriptingInvocationNoArgs counted(Method("InvocationCases", "Count"));
    counted.object = target;
    counted.InvokeChecked();
    counted.InvokeChecked();
    int calls = 0;
    mono_field_get_value(target, mono_class_get_field_from_name(GameClass("InvocationCases"), "m_Calls"), &calls);
    EXPECT_EQ(2, calls);
}

TEST_F(ScriptingInvocationTest, BooleanResultsAndExceptions)
{
    ScriptingInvocation falseCall(Method("InvocationCases", "ReturnsFalse"));
    EXPECT_FALSE(falseCall.Invoke<bool>());
    ScriptingInvocation trueCall(Method("InvocationCases", "ReturnsTrue"));
    EXPECT_TRUE(trueCall.Invoke<bool>());
    // A plain false result logs nothing, which tells it apart from the false that a failed call
    // answers below.
    EXPECT_TRUE(m_Logged.empty());

    ScriptingInvocation throwing(Method("InvocationCases", "Throws"));
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_FALSE(throwing.Invoke<bool>(&exception));
    EXPECT_NE(nullptr, exception);
    // The out value and the member hold the same exception object.
    EXPECT_EQ(exception, throwing.exception);
    EXPECT_TRUE(Logged("InvalidOperationException: thrown for the test"));

    // The throwing call above has already logged, so the quiet one is measured against this size
    // and not against zero.
    const size_t loggedBefore = m_Logged.size();
    ScriptingInvocation quiet(Method("InvocationCases", "Throws"));
    quiet.logException = false;
    EXPECT_EQ(nullptr, quiet.Invoke());
    // Turning logging off silences the entry only; the exception is still stored.
    EXPECT_NE(nullptr, quiet.exception);
    EXPECT_EQ(loggedBefore, m_Logged.size());
}

TEST_F(ScriptingInvocationTest, ExceptionIsLoggedWithTraceFileAndLine)
{
    ScriptingInvocation throwing(Method("InvocationCases", "Throws"));
    throwing.objectInstanceIDContextForException = 4242;
    throwing.Invoke();
    ASSERT_EQ(1u, m_Logged.size());
    const LoggedEntry& entry = m_Logged[0];
    EXPECT_EQ(kScriptingException | kScriptingError | kLog, entry.mode);
    // Pins the number too, so that a changed flag constant fails here even though the line above
    // would still pass.
    EXPECT_EQ(0x20104, entry.mode);
    EXPECT_EQ(4242, entry.instanceID);
    // Message, then the processed stack trace whose first frame names the throwing method.
    EXPECT_EQ(0u, entry.text.find("InvalidOperationException: thrown for the test\nGameScripts.InvocationCases:Throws()")) << entry.text;
    EXPECT_NE(std::string::npos, entry.file.find("InvocationCases.cs")) << entry.file;
    // The line is looked up in the script, so edits above the throw don't break the test. The text
    // must appear first on the throwing line, as the first match is taken.
    const int throwLine = ScriptLineOf("Tests/Managed/GameScripts/InvocationCases.cs", "thrown for the test");
    ASSERT_NE(0, throwLine);
    EXPECT_EQ(throwLine, entry.line);
}

TEST_F(ScriptingInvocationTest, LogExceptionPutsThePrefixFirstAndNamesInnerExceptions)
{
    ScriptingInvocation throwing(Method("InvocationCases", "ThrowsWithInner"));
    // Keeps Invoke silent, so the single entry counted below is the one from LogException.
    throwing.logException = false;
    throwing.Invoke();
    ASSERT_NE(nullptr, throwing.exception);
    Scripting::LogException(throwing.exception, 7, "While testing: ");
    ASSERT_EQ(1u, m_Logged.size());
    EXPECT_EQ(0u, m_Logged[0].text.find("While testing: ArgumentException: outer ---> FormatException: inner\n")) << m_Logged[0].text;
    EXPECT_EQ(7, m_Logged[0].instanceID);

    StackTraceInfo info;
    scripting_stack_trace_info_for(throwing.exception, info);
    // The extracted condition has neither the prefix nor the trace. Outer and inner exception are
    // joined on one line by the arrow.
    EXPECT_EQ("ArgumentException: outer ---> FormatException: inner", info.condition);
    EXPECT_EQ(0, info.errorNum);
    EXPECT_NE(std::string::npos, info.stacktrace.find("(at ")) << info.stacktrace;
}

TEST_F(ScriptingInvocationTest, FailedExtractionIsReportedInsteadOfTheException)
{
    // A thing that is no exception makes the extraction itself throw.
    MonoObject* notAnException = reinterpret_cast<MonoObject*>(MonoStringNew("no exception"));
    StackTraceInfo info;
    scripting_stack_trace_info_for(reinterpret_cast<ScriptingExceptionPtr>(notAnException), info);
    EXPECT_TRUE(info.condition.empty());
    EXPECT_EQ(-1, info.line);
    EXPECT_TRUE(Logged("Couldn't extract exception string from exception (another exception of class 'ArgumentException' was thrown while processing the stack trace)"));
}

TEST_F(ScriptingInvocationTest, StaticCallsByName)
{
    // Class name before namespace here. The argument array may be null because ReturnsTrue takes
    // no parameters.
    MonoObject* result = CallStaticMonoMethod("InvocationCases", "GameScripts", "ReturnsTrue", nullptr);
    ASSERT_NE(nullptr, result);
    EXPECT_TRUE(*static_cast<mono_bool*>(mono_object_unbox(result)));

    EXPECT_EQ(nullptr, CallStaticMonoMethod("NoSuchClass", "GameScripts", "Run", nullptr));
    EXPECT_TRUE(Logged("Couldn't call method Run because the class NoSuchClass couldn't be found."));
    // The overload without a namespace also answers null for an unknown class.
    EXPECT_EQ(nullptr, CallStaticMonoMethod("NoSuchClass", "Run", nullptr));
    EXPECT_EQ(nullptr, CallStaticMonoMethod(GameClass("InvocationCases"), "NoSuchMethod", nullptr));
    EXPECT_TRUE(Logged("Couldn't call method NoSuchMethod in class InvocationCases because it wasn't found."));

    // The exception is logged even when the caller takes it.
    const size_t loggedBefore = m_Logged.size();
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(nullptr, CallStaticMonoMethod(GameClass("InvocationCases"), "Throws", nullptr, &exception));
    EXPECT_NE(nullptr, exception);
    EXPECT_EQ(loggedBefore + 1, m_Logged.size());
    EXPECT_EQ(0x20104, m_Logged.back().mode);
}
