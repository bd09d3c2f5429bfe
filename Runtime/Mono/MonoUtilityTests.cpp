// Tests of the border functions against the test assemblies: strings both ways, arrays, boxed
// values, constructors, exception and stack-trace texts, and foreign threads.
#include "Runtime/Mono/MonoUtility.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Checks the border functions by running them against compiled test scripts and comparing what
// comes back. The helpers here find a test class, call one of its static methods or read a static
// counter, and the tests build on them. Log output is checked by capturing standard output or, for
// the stack-trace hook, through a global record that an internal call fills in. The threading
// tests start foreign threads and join them before reading their results. Most expected values
// depend on the test scripts, so scripts and tests change together.
MonoClass* UtilityGameClass(const char* name)
{
    return MonoTestEnvironment::Manager().GetMonoClass(name, "GameScripts");
}

MonoObject* CallStatic(const char* className, const char* methodName, void** arguments = nullptr, int argumentCount = 0)
{
    // The lookup goes by the number of parameters, so argumentCount must match the entries in
    // arguments; with the default 0 a method that takes parameters is not found.
    MonoMethod* method = mono_class_get_method_from_name(UtilityGameClass(className), methodName, argumentCount);
    EXPECT_NE(nullptr, method) << className << "." << methodName;
    MonoObject* exception = nullptr;
    // EXPECT_NE records a failure but does not stop, so a missing method must still be kept away
    // from the invoke.
    MonoObject* result = method != nullptr ? mono_runtime_invoke(method, nullptr, arguments, &exception) : nullptr;
    EXPECT_EQ(nullptr, exception) << className << "." << methodName;
    return result;
}

int UtilityStaticIntField(MonoClass* klass, const char* name)
{
    // Stays -1 if nothing is written, a value that a counter starting at 0 does not reach.
    int value = -1;
    MonoTestEnvironment::ReadStaticField(klass, mono_class_get_field_from_name(klass, name), &value);
    return value;
}
}

TEST(MonoUtility, StringsRoundTripThroughScriptStrings)
{
    // The lengths count UTF-16 units, not bytes: the accented word has 5 bytes and 3 units, and
    // the character outside the basic plane has 4 bytes and 2 units, a surrogate pair. The 256 and
    // 257 rows lie on either side of kFastAsciiLimit.
    const struct { const char* name; std::string text; int utf16Length; } cases[] = {
        { "empty", "", 0 },
        { "ascii", "Player", 6 },
        { "256 ascii characters, fast path", std::string(256, 'a'), 256 },
        { "257 ascii characters, runtime conversion", std::string(257, 'b'), 257 },
        { "accented letters", "\xc3\xa9t\xc3\xa9", 3 },
        { "greek letters", "\xce\xba\xcf\x8c\xcf\x81\xce\xb2\xce\xb1", 5 },
        { "outside the basic plane", "\xf0\x9f\x98\x80", 2 },
    };
    for (const auto& row : cases)
    {
        MonoString* string = MonoStringNew(row.text);
        ASSERT_NE(nullptr, string) << row.name;
        EXPECT_EQ(row.utf16Length, mono_string_length(string)) << row.name;
        EXPECT_EQ(row.text, MonoStringToCpp(string)) << row.name;
        void* arguments[1] = { string };
        // Sends the string through a script method and back, so the text must also survive as an
        // argument and as a result.
        EXPECT_EQ(row.text, MonoStringToCpp(reinterpret_cast<MonoString*>(CallStatic("StringCases", "Echo", arguments, 1)))) << row.name;
        EXPECT_EQ(row.text, MonoStringToCpp(MonoStringNewLength(row.text.data(), (int)row.text.size()))) << row.name;
    }
    // This text starts on the script side, so it checks the way out without relying on
    // MonoStringNew.
    EXPECT_EQ("\xce\xba\xcf\x8c\xcf\x81\xce\xb2\xce\xb1 \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80",
        MonoStringToCpp(reinterpret_cast<MonoString*>(CallStatic("StringCases", "Greek"))));
    EXPECT_EQ("", MonoStringToCpp(nullptr));
}

TEST(MonoUtility, TextThatIsNotUtf8BecomesAnEmptyString)
{
    // Each row fails for its own reason: FF is no lead byte, the lone C3 lacks its second byte, ED
    // A0 80 decodes to the surrogate D800, and C0 AF is an overlong form of 2F.
    const char* cases[] = { "\xff\xfe", "ab\xc3", "\xed\xa0\x80", "\xc0\xaf" };
    for (const char* text : cases)
    {
        MonoString* string = MonoStringNew(text);
        ASSERT_NE(nullptr, string) << text;
        EXPECT_EQ(0, mono_string_length(string));
    }
    // The last unit is the terminator that MonoStringNewUTF16 needs, as it takes no length.
    const uint16_t wide[] = { 0x3ba, 'x', 0 };
    EXPECT_EQ("\xce\xba" "x", MonoStringToCpp(MonoStringNewUTF16(wide)));
    EXPECT_NE(nullptr, MonoStringNewUTF16(nullptr));
}

TEST(MonoUtility, FormattedStringsAreCutAt5119Characters)
{
    EXPECT_EQ("level 3 of 7", MonoStringToCpp(MonoStringFormat("level %d of %d", 3, 7)));
    // Longer than the 5120-byte buffer, of which one byte goes to the terminator; 6000 characters
    // therefore come back as 5119.
    const std::string longText(6000, 'x');
    EXPECT_EQ(5119, mono_string_length(MonoStringFormat("%s", longText.c_str())));
    // The one string maker without the empty-string fallback.
    EXPECT_EQ(nullptr, MonoStringFormat("%s", "\xff\xfe"));
}

TEST(MonoUtility, Utf16AsciiHelpers)
{
    const uint16_t ascii[] = { 'K', 'o', 'r' };
    // 0xE9 in the middle separates the helpers: the test and the checked conversion refuse it,
    // while fastUtf16ToAscii keeps its low byte.
    const uint16_t mixed[] = { 'K', 0xe9, 'r' };
    char bytes[3] = {};
    EXPECT_TRUE(IsUtf16InAsciiRange(ascii, 3));
    EXPECT_FALSE(IsUtf16InAsciiRange(mixed, 3));
    EXPECT_TRUE(FastTestAndConvertUtf16ToAscii(bytes, ascii, 3));
    EXPECT_EQ(std::string("Kor"), std::string(bytes, 3));
    EXPECT_FALSE(FastTestAndConvertUtf16ToAscii(bytes, mixed, 3));
    fastUtf16ToAscii(bytes, mixed, 3);
    EXPECT_EQ('\xe9', bytes[1]);
}

TEST(MonoUtility, StringArraysAndCheckedStrings)
{
    MonoArray* words = reinterpret_cast<MonoArray*>(CallStatic("StringCases", "Words"));
    std::vector<std::string> standard;
    StringMonoArrayToVector(words, standard);
    // The literal is split after \xbc because 'b' and 'e' are hexadecimal digits and would
    // otherwise be read as part of the escape.
    EXPECT_EQ((std::vector<std::string> { "alpha", "\xc3\xbc" "ber", "" }), standard);
    // Starts with an element so that the null array is seen to empty the vector and not merely
    // leave it alone. The other string type shows that the template needs only assign with a
    // pointer and a size.
    std::vector<KorvaStr> engine { "left over" };
    StringMonoArrayToVector(nullptr, engine);
    EXPECT_TRUE(engine.empty());
    EXPECT_EQ(3, mono_array_length_safe(words));
    EXPECT_EQ(0, mono_array_length_safe(nullptr));

    EXPECT_EQ("alpha", MonoStringToCppChecked(reinterpret_cast<MonoObject*>(MonoStringNew("alpha"))));
    // The object is valid but not a string, so it is the type check that gives the empty text, not
    // the null check.
    EXPECT_EQ("", MonoStringToCppChecked(CallStatic("StringCases", "BoxedInt")));
    EXPECT_EQ("", MonoStringToCppChecked(nullptr));
}

TEST(MonoUtility, BoxedValues)
{
    EXPECT_EQ(42, MonoObjectToInt(CallStatic("StringCases", "BoxedInt")));
    // A number of another type is not converted; -1 is the answer for the wrong type, just as for
    // null.
    EXPECT_EQ(-1, MonoObjectToInt(CallStatic("StringCases", "BoxedFloat")));
    EXPECT_EQ(-1, MonoObjectToInt(nullptr));
    EXPECT_TRUE(MonoObjectToBool(CallStatic("StringCases", "BoxedTrue")));
    // The boxed value is 42, so a test for non-zero content would answer true. False shows that
    // the type is looked at first.
    EXPECT_FALSE(MonoObjectToBool(CallStatic("StringCases", "BoxedInt")));
    EXPECT_FALSE(MonoObjectToBool(nullptr));
}

TEST(MonoUtility, ArraysOfHigherRankAndTypeObjects)
{
    MonoClass* intClass = mono_get_int32_class();
    MonoArray* grid = mono_array_new_2d(3, 4, intClass);
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(2, mono_class_get_rank(mono_object_get_class(reinterpret_cast<MonoObject*>(grid))));
    // mono_array_length gives the total over the dimensions, 3 * 4 = 12, which is why the single
    // lengths need mono_array_dimension_length.
    EXPECT_EQ(12u, mono_array_length(grid));
    MonoArray* cube = mono_array_new_3d(2, 3, 4, intClass);
    EXPECT_EQ(3, mono_class_get_rank(mono_object_get_class(reinterpret_cast<MonoObject*>(cube))));
    EXPECT_EQ(24u, mono_array_length(cube));
    // Three different lengths are used so that a mixed-up order of dimensions cannot pass.
    const int64_t cubeLengths[] = { mono_array_dimension_length(cube, 0), mono_array_dimension_length(cube, 1), mono_array_dimension_length(cube, 2) };
    EXPECT_EQ(2, cubeLengths[0]);
    EXPECT_EQ(3, cubeLengths[1]);
    EXPECT_EQ(4, cubeLengths[2]);
    // Dimensions count from 0, so 3 is the first one that an array of rank 3 does not have.
    EXPECT_EQ(-1, mono_array_dimension_length(cube, 3));
    EXPECT_EQ(3, mono_array_dimension_length(grid, 0));
    EXPECT_EQ(4, mono_array_dimension_length(grid, 1));
    // A one-dimensional array takes the branch that returns the total length without reading
    // bounds.
    EXPECT_EQ(5, mono_array_dimension_length(mono_array_new(mono_domain_get(), intClass, 5), 0));
    EXPECT_EQ(-1, mono_array_dimension_length(nullptr, 0));

    EXPECT_EQ(nullptr, mono_class_get_object(nullptr));
    MonoObject* typeObject = mono_class_get_object(UtilityGameClass("RegistryDerived"));
    ASSERT_NE(nullptr, typeObject);
    // Turns the script's type object back into the runtime's type, so the comparison below covers
    // the whole way from class to object and back.
    MonoType* type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(typeObject));
    EXPECT_EQ(UtilityGameClass("RegistryDerived"), mono_type_get_class_or_element_class(type));
    // Rank 1 gives the class of int[], for which the helper must answer with the element class and
    // not the array class.
    MonoClass* arrayClass = InScriptRunningState([&] { return mono_array_class_get(intClass, 1); });
    EXPECT_EQ(intClass, mono_type_get_class_or_element_class(mono_class_get_type(arrayClass)));
}

TEST(MonoUtility, ListBackingArrayField)
{
    MonoObject* list = CallStatic("StringCases", "Numbers");
    ASSERT_NE(nullptr, list);
    MonoType* listType = mono_class_get_type(mono_object_get_class(list));
    MonoClassField* items = GetMonoArrayFieldFromList(mono_type_get_type(listType), listType, nullptr);
    ASSERT_NE(nullptr, items);
    // The field is taken by its position in the class, so its type is checked here: a
    // one-dimensional array shows that the right field was reached.
    EXPECT_EQ(MONO_TYPE_SZARRAY, mono_type_get_type(mono_field_get_type(items)));
    // The type is the same list as before and only the code differs, so the refusal comes from the
    // code alone.
    EXPECT_EQ(nullptr, GetMonoArrayFieldFromList(kMonoTypeString, listType, nullptr));
}

TEST(MonoUtility, StaticMethodSearchByClassName)
{
    // Found without naming a namespace, because its namespace is among those in
    // kStaticMethodNamespaces.
    EXPECT_NE(nullptr, FindStaticMonoMethod("StackTraceUtility", "ExtractStackTrace"));
    EXPECT_NE(nullptr, FindStaticMonoMethod("GameScripts", "StringCases", "Echo"));
    // The class exists, as the line above shows, but GameScripts is not one of the namespaces that
    // the short form searches.
    EXPECT_EQ(nullptr, FindStaticMonoMethod("StringCases", "Echo"));
    EXPECT_EQ(nullptr, FindStaticMonoMethod("NoSuchClass", "Anything"));
    // Index 4 relies on the order in which the test environment loads the script images, so a
    // change to that order has to be followed here.
    MonoImage* game = MonoTestEnvironment::Manager().GetScriptImages()[4];
    // A search in one image does not move on to others: FirstpassThing lives in another assembly,
    // where mono_korva_find_method finds it below.
    EXPECT_EQ(nullptr, FindStaticMonoMethod(game, "FirstpassThing", "GameScripts", "Answer"));
    EXPECT_NE(nullptr, FindStaticMonoMethod(game, "StringCases", "GameScripts", "Echo"));
    EXPECT_NE(nullptr, mono_korva_find_method("GameScriptsFirstpass.dll", "GameScripts", "FirstpassThing", "Answer"));
    EXPECT_EQ(nullptr, mono_korva_find_method("NotBuilt.dll", "GameScripts", "FirstpassThing", "Answer"));
}

TEST(MonoUtility, ParameterlessConstructorsRunWithTheExceptionCaught)
{
    MonoDomain* domain = mono_domain_get();
    MonoException* exception = nullptr;

    MonoClass* counted = UtilityGameClass("CountedConstructor");
    // Compared as a difference, because the counter is static and may already have been raised
    // before this test.
    const int before = UtilityStaticIntField(counted, "s_Count");
    // mono_object_new only allocates; the constructor has not run until the helper calls it.
    mono_runtime_object_init_exception(mono_object_new(domain, counted), &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(before + 1, UtilityStaticIntField(counted, "s_Count"));

    mono_runtime_object_init_exception(mono_object_new(domain, UtilityGameClass("ThrowingConstructor")), &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_NE(std::string::npos, SimpleGetExceptionString(exception).find("thrown by the constructor"));

    MonoClass* withParameter = UtilityGameClass("ParameterConstructor");
    // A junk pointer that must be gone afterwards: exception has to be cleared even when no
    // constructor fits and nothing is called.
    exception = reinterpret_cast<MonoException*>(1);
    mono_runtime_object_init_exception(mono_object_new(domain, withParameter), &exception);
    EXPECT_EQ(nullptr, exception);
    // The only thing the helper could have run is a constructor with a parameter, and the counter
    // shows that it did not.
    EXPECT_EQ(0, UtilityStaticIntField(withParameter, "s_Count"));

    // The logging variant has no exception to return, so the text on standard output is the
    // evidence.
    testing::internal::CaptureStdout();
    mono_runtime_object_init_log_exception(mono_object_new(domain, UtilityGameClass("ThrowingConstructor")));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("InvalidOperationException: thrown by the constructor")) << log;
}

TEST(MonoUtility, ExceptionText)
{
    MonoMethod* thrower = mono_class_get_method_from_name(UtilityGameClass("TraceCases"), "Throw", 0);
    MonoObject* exception = nullptr;
    // Invoked directly, so that the exception comes from the runtime itself and the test covers
    // only the making of the text.
    mono_runtime_invoke(thrower, nullptr, nullptr, &exception);
    ASSERT_NE(nullptr, exception);
    const std::string text = SimpleGetExceptionString(reinterpret_cast<MonoException*>(exception));
    // Position 0 means that the text begins with the type and the message; the stack frames come
    // after them.
    EXPECT_EQ(0u, text.find("System.ArgumentException: bad argument")) << text;
    EXPECT_NE(std::string::npos, text.find("UtilityCases.cs:")) << text;
    EXPECT_EQ("", SimpleGetExceptionString(nullptr));
}

TEST(MonoUtility, LineAndPathOfStackTraceFrames)
{
    char folder[4096];
    ASSERT_NE(nullptr, getcwd(folder, sizeof(folder)));
    const std::string inside = std::string(folder) + "/Assets/Inside.cs";
    // The answer is true only when the first frame is absolute and outside the working folder. A
    // false row can still have a path and a line, since the first frame is stored either way.
    const struct
    {
        const char* name;
        std::string trace;
        bool answer;
        const char* path;
        int line;
    } cases[] = {
        { "no frame", "Foo:Bar () Assets/Foo.cs:12\n", false, "unchanged", -5 },
        { "relative first frame", "Foo:Bar () (at Assets/Foo.cs:12)\n", false, "Assets/Foo.cs", 12 },
        { "backslashes", "Foo:Bar () (at Assets\\Sub\\Foo.cs:3)\n", false, "Assets/Sub/Foo.cs", 3 },
        { "engine frame then script frame", "Lib:Run () (at /opt/lib/Run.cs:40)\nFoo:Bar () (at Assets/Bar.cs:7)\n", true, "Assets/Bar.cs", 7 },
        { "only absolute frames", "Lib:Run () (at /opt/lib/Run.cs:40)\nLib:Go () (at /opt/lib/Go.cs:2)\n", true, "/opt/lib/Run.cs", 40 },
        { "absolute inside the working folder", "Foo:Bar () (at " + inside + ":9)\nFoo:Baz () (at Assets/Baz.cs:1)\n", false, nullptr, 9 },
    };
    for (const auto& row : cases)
    {
        // The start values are what the "no frame" row expects back: without "(at " in the trace,
        // both outputs must stay as they were.
        int line = -5;
        std::string path = "unchanged";
        EXPECT_EQ(row.answer, ExceptionToLineAndPath(row.trace, line, path)) << row.name;
        // A null path in the table stands for the file inside the working folder, whose name is
        // known only at run time.
        EXPECT_EQ(row.path != nullptr ? std::string(row.path) : inside, path) << row.name;
        EXPECT_EQ(row.line, line) << row.name;
    }

    // Kept across the three calls: the first leaves it at the colon after "A.cs", the second finds
    // "B.cs" from there, and the third finds no more frames.
    size_t position = 0;
    int line = 0;
    std::string path;
    const std::string twoFrames = "(at A.cs:1)\n(at B.cs:22)\n";
    ASSERT_TRUE(ExtractLineAndPath(twoFrames, position, line, path));
    EXPECT_EQ("A.cs", path);
    ASSERT_TRUE(ExtractLineAndPath(twoFrames, position, line, path));
    EXPECT_EQ("B.cs", path);
    EXPECT_EQ(22, line);
    EXPECT_FALSE(ExtractLineAndPath(twoFrames, position, line, path));
}

namespace
{
struct LoggedFromScript
{
    std::string processed;
    std::string raw = "untouched";
    std::string file = "Runtime/Engine.cpp";
    int line = 10;
};
// Global because CallIntoEngine takes no parameters; the tests set it before the call and read it
// afterwards.
LoggedFromScript s_UtilityLogged;
int s_LogMode = 0;

// Runs in two ways, from a script through the internal call and directly from the test; only the
// first has a script method on the stack.
void CallIntoEngine()
{
    ExtractMonoStacktrace("message", s_UtilityLogged.processed, s_UtilityLogged.raw, 0, s_UtilityLogged.file, &s_UtilityLogged.line, s_LogMode, 0);
}
}

TEST(MonoUtility, LogPreprocessorAddsTheScriptStackTrace)
{
    // Must be registered before LogFromScript runs, because the script reaches the engine through
    // this name.
    mono_add_internal_call("GameScripts.TraceCases::CallIntoEngine", reinterpret_cast<const void*>(CallIntoEngine));
    s_UtilityLogged = LoggedFromScript();
    s_LogMode = kError;
    CallStatic("TraceCases", "LogFromScript");
    EXPECT_NE(std::string::npos, s_UtilityLogged.raw.find("GameScripts.TraceCases:LogFromScript() (at ")) << s_UtilityLogged.raw;
    EXPECT_NE(std::string::npos, s_UtilityLogged.raw.find("\n[Runtime/Engine.cpp line 10]")) << s_UtilityLogged.raw;
    EXPECT_NE(std::string::npos, s_UtilityLogged.file.find("Tests/Managed/GameScripts/UtilityCases.cs")) << s_UtilityLogged.file;
    // The line in UtilityCases.cs that the trace reports for the script, so edits above it in that
    // file change this number.
    EXPECT_EQ(46, s_UtilityLogged.line);
    EXPECT_NE(std::string::npos, s_UtilityLogged.processed.find("GameScripts.TraceCases:LogFromScript()")) << s_UtilityLogged.processed;
    // The raw trace may contain the helper's own frames, but the processed text must not.
    EXPECT_EQ(std::string::npos, s_UtilityLogged.processed.find("KorvaEngine.StackTraceUtility:"));

    // Starts again from the known values, because the first call has overwritten the record.
    s_UtilityLogged = LoggedFromScript();
    s_LogMode = kError | kDontExtractStacktrace;
    CallStatic("TraceCases", "LogFromScript");
    EXPECT_EQ("untouched", s_UtilityLogged.raw);
    EXPECT_EQ(10, s_UtilityLogged.line);

    // Engine code with no script method on the stack keeps its own place.
    s_UtilityLogged = LoggedFromScript();
    s_LogMode = kError;
    CallIntoEngine();
    EXPECT_EQ("untouched", s_UtilityLogged.raw);
}

TEST(MonoUtility, AttachingTheSameThreadTwiceDetachesAtTheSecondDetach)
{
    bool attachedAfterFirst = false;
    // The start values of these flags are the opposite of what is expected, so a step that did not
    // run cannot pass.
    bool attachedAfterSecond = true;
    bool strangerDetached = true;
    std::thread foreign([&] {
        // Made before any attach on this thread. The handle's value plays no part; false comes
        // from the missing table entry.
        strangerDetached = DetachMonoThread(reinterpret_cast<void*>(1));
        void* first = AttachMonoThread(mono_get_root_domain());
        void* second = AttachMonoThread(mono_get_root_domain());
        EXPECT_EQ(first, second);
        EXPECT_TRUE(DetachMonoThread(second));
        // One detach takes the count from 2 to 1, and the runtime must still know the thread; the
        // second detach brings it to 0.
        attachedAfterFirst = IsThreadAttachedToMono();
        EXPECT_TRUE(DetachMonoThread(first));
        attachedAfterSecond = IsThreadAttachedToMono();
    });
    // The join makes the flags written by the other thread visible here, so they are read only
    // after it.
    foreign.join();
    EXPECT_FALSE(strangerDetached);
    EXPECT_TRUE(attachedAfterFirst);
    EXPECT_FALSE(attachedAfterSecond);
    EXPECT_EQ(0, GetAttachedMonoThreadCount());
}

// More foreign threads than the table's first four slots all get attached at the same time.
TEST(MonoUtility, EveryForeignThreadGetsAnAttachment)
{
    // Has to be larger than kInitialAttachSlots, which is 4, so that the table must grow while
    // entries are in use.
    const int kThreads = 6;
    std::mutex mutex;
    std::condition_variable allAttached;
    int attachedCount = 0;
    std::atomic<int> echoed { 0 };
    std::atomic<int> peak { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back([&] {
            void* handle = AttachMonoThread(mono_get_root_domain());
            EXPECT_NE(nullptr, handle);
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++attachedCount;
                allAttached.notify_all();
                // Holds the threads back until the last one has attached, since an early detach
                // would lower the count. The time limit keeps a missing thread from blocking the
                // test for good.
                allAttached.wait_for(lock, std::chrono::seconds(10), [&] { return attachedCount == kThreads; });
                // Loading, comparing and storing are separate steps, so the update relies on the
                // mutex still being held. The last thread to arrive reads 6 before any other can
                // leave the wait and detach.
                peak = std::max(peak.load(), GetAttachedMonoThreadCount());
            }
            // Created on the foreign thread itself, so making a string is tested there along with
            // the call.
            void* arguments[1] = { MonoStringNew("\xc3\xa9") };
            MonoException* exception = nullptr;
            MonoObject* result = InvokeMonoMethodChecked(mono_class_get_method_from_name(UtilityGameClass("StringCases"), "Echo", 1), nullptr, arguments, &exception);
            if (MonoStringToCpp(reinterpret_cast<MonoString*>(result)) == "\xc3\xa9")
                ++echoed;
            // Each thread releases its own entry; a detach made from the main thread would not
            // find it.
            EXPECT_TRUE(DetachMonoThread(handle));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(kThreads, peak.load());
    EXPECT_EQ(kThreads, echoed.load());
    EXPECT_EQ(0, GetAttachedMonoThreadCount());
}

TEST(MonoUtility, CallsFromAnUnattachedThreadAreSkippedAndReported)
{
    // Looked up on the main thread, so that the invoke is the only use of the runtime's methods on
    // the unattached one.
    MonoMethod* echo = mono_class_get_method_from_name(UtilityGameClass("StringCases"), "Echo", 1);
    // A value that must be replaced by null, which shows that the skipped call does return a
    // result.
    MonoObject* result = reinterpret_cast<MonoObject*>(1);
    bool attached = true;
    testing::internal::CaptureStdout();
    std::thread stranger([&] {
        attached = IsThreadAttachedToMono();
        MonoException* exception = nullptr;
        void* arguments[1] = { nullptr };
        result = InvokeMonoMethodChecked(echo, nullptr, arguments, &exception);
    });
    stranger.join();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(attached);
    EXPECT_EQ(nullptr, result);
    EXPECT_NE(std::string::npos, log.find("Thread is not attached to scripting runtime")) << log;
    // The message must also name the utility's source file, which is passed to the log along with
    // the text.
    EXPECT_NE(std::string::npos, log.find("Runtime/Mono/MonoUtility")) << log;
}

TEST(MonoUtility, ScriptsFormatNumbers)
{
    MonoObject* text = CallStatic("NumberCases", "FormattedFloat");
    ASSERT_NE(nullptr, text);
    // 1.25 is 1 + 1/4 and is held exactly in binary, so the expected text needs no allowance for
    // rounding; it also expects a point as the decimal sign.
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(text)), "1.25");
}
