// Tests of the script method cache over the test scripts: script types, fixed slots in every
// form, the error texts of wrong signatures (which leave their slots empty), message slots,
// remote procedures and the reference count.
#include "Runtime/Mono/MonoScriptCache.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>
#include <vector>

namespace
{
// One console entry copied by value. The texts are strings, so an entry does not depend on the
// pointers the log callback received.
struct LoggedEntry
{
    std::string text;
    std::string file;
    int mode;
    // The ID of the object passed as context to the cache's creation; ErrorsNameTheContextObject
    // checks it.
    int instanceID;
    // For script errors the tests expect the script manager's ID here, even when the cache was
    // built without a context object.
    int identifier;
};

// The log callback is a plain function with no user argument, so it reaches the running test's
// list through this pointer. It is null outside a fixture test, and entries are then dropped.
std::vector<LoggedEntry>* s_Logged = nullptr;

void RecordEntry(const std::string& text, int, const char* file, int, int mode, int instanceID, int identifier)
{
    // A null file becomes an empty string, because building a std::string from a null pointer is
    // undefined.
    if (s_Logged != nullptr)
        s_Logged->push_back(LoggedEntry { text, file != nullptr ? file : "", mode, instanceID, identifier });
}

MonoClass* CacheGameClass(const char* name)
{
    return MonoTestEnvironment::Manager().GetMonoClass(name, "GameScripts");
}

// Messages of the tests, in message index order; the third one is not sent to scripts.
const ScriptMessageDescription kMessages[] = {
    { "OnCollisionEnter", nullptr, kMessageParameterCollision, 1 },
    { "OnBecameVisible", nullptr, kMessageParameterNone, 1 },
    { "OnTwoParameters", nullptr, kMessageParameterInt, 1 },
    { "OnFloatValue", nullptr, kMessageParameterFloat, 0 },
    { "OnIntValue", nullptr, kMessageParameterFloat, 1 },
    { "OnTextureArrived", nullptr, kTextureClassID, 1 },
    { "OnComponentArrived", nullptr, kComponentClassID, 1 },
    { "OnNamedParameter", "Collision", kMessageParameterByScriptClassName, 1 },
};
// Derived from the table, so a new row counts by itself. With 8 rows the messages take slots 20 to
// 27, but the parallel table in the message slot test must gain a row in the same place.
const int kMessageCount = (int)(sizeof(kMessages) / sizeof(kMessages[0]));

// Set only while the remote procedure test runs; like s_Logged it stands in for the argument the
// callback lacks.
std::vector<std::string>* s_RemoteProcedures = nullptr;
void RecordRemoteProcedure(const char* name)
{
    if (s_RemoteProcedures != nullptr)
        s_RemoteProcedures->push_back(name);
}

// Surrounds each test with the log callback and the message table, both of them global state, and
// owns one reference to every cache in m_Caches. A cache made outside Build is freed by TearDown
// only if the test adds it to that list.
class MonoScriptCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the callback is registered, so the first entry already has a list to go to.
        s_Logged = &m_Logged;
        RegisterLogToConsole(&RecordEntry);
        // Must precede any Build: the message slots are filled while a cache is created, and
        // without a table there are none.
        SetScriptMessageTable(kMessages, kMessageCount);
    }
    void TearDown() override
    {
        SetScriptMessageTable(nullptr, 0);
        // The callback goes before the pointer, and both before the fixture and its m_Logged are
        // destroyed, so no later entry is written to a dead list.
        RegisterLogToConsole(nullptr);
        s_Logged = nullptr;
        // Creation hands out a count of 1, so one release each frees every cache that nobody else
        // retained.
        for (MonoScriptCache* cache : m_Caches)
            cache->Release();
    }
    // Builds a cache for a test class, or for a null class when the name is null, which is how the
    // "missing class" row is made. The list stores pointers, so the returned reference stays
    // valate when later calls make the list grow; it ends with TearDown.
    MonoScriptCache& Build(const char* className)
    {
        MonoClass* klass = className != nullptr ? CacheGameClass(className) : nullptr;
        if (className != nullptr)
        {
            // The ASSERT forms return without a value and do not compile in a function that
            // returns one. After a failure here the cache is still built, with a null class.
            EXPECT_NE(nullptr, klass) << className;
        }
        m_Caches.push_back(CreateMonoScriptCache(klass, false, nullptr));
        return *m_Caches.back();
    }
    // Returns the text of every logged entry in the order logged, whatever its mode, less one
    // trailing line break, so that the expected texts can be written without it.
    std::vector<std::string> ScriptErrors() const
    {
        std::vector<std::string> texts;
        // The emptiness test comes first because back() on an empty string is undefined. The
        // condition groups as (not empty and ends in a line break) ? 1 : 0, so "ab\n" of size 3 is
        // cut to 2 characters and "ab" stays whole.
        for (const LoggedEntry& entry : m_Logged)
            texts.push_back(entry.text.substr(0, entry.text.size() - (!entry.text.empty() && entry.text.back() == '\n' ? 1 : 0)));
        return texts;
    }

    std::vector<LoggedEntry> m_Logged;
    std::vector<MonoScriptCache*> m_Caches;
};

// Gives null for an empty slot, so that a test can expect either a name or nullptr without
// touching a null method. GetMethod also answers null for a slot outside the table.
const char* NameIn(const MonoScriptCache& cache, int slot)
{
    ScriptingMethodPtr method = cache.GetMethod(slot);
    return method != nullptr ? scripting_method_get_name(method) : nullptr;
}
}

TEST_F(MonoScriptCacheTest, ScriptTypeOfEachKindOfClass)
{
    const struct { const char* name; const char* className; int type; } cases[] = {
        { "script component", "StartPlain", kScriptTypeMonoBehaviourDerived },
        { "scriptable object", "ScriptableThing", kScriptTypeScriptableObjectDerived },
        { "class of no script base", "NotAScript", kScriptTypeNothingDerived },
        { "abstract class", "AbstractScript", kScriptTypeClassIsAbstract },
        { "generic class", "GenericScript`1", kScriptTypeClassIsGeneric },
        { "missing class", nullptr, kScriptTypeClassNotFound },
    };
    for (const auto& row : cases)
    {
        const MonoScriptCache& cache = Build(row.className);
        EXPECT_EQ(row.type, cache.scriptType) << row.name;
        // Ties the validity function to the sign convention of the enum: zero and above are usable
        // script types, negative values are reasons for refusal.
        EXPECT_EQ(IsValidScriptType(row.type), row.type >= 0) << row.name;
        if (row.type < 0)
        {
            // A refused class has no tables at all, so GetMethod finds every slot out of range and
            // returns null.
            EXPECT_TRUE(cache.methods.empty()) << row.name;
            EXPECT_TRUE(cache.methodsByName.empty()) << row.name;
        }
        else
        {
            // An accepted class has the full table even when most slots are empty: 20 fixed slots
            // plus 8 messages make 28.
            EXPECT_EQ((size_t)(kFirstMessageSlot + kMessageCount), cache.methods.size()) << row.name;
        }
    }
    // Refusing a class logs nothing; the reason is carried by the script type alone.
    EXPECT_TRUE(m_Logged.empty());
}

TEST_F(MonoScriptCacheTest, FixedSlotsTakeWellFormedMethods)
{
    const MonoScriptCache& plain = Build("StartPlain");
    EXPECT_STREQ("Update", NameIn(plain, kUpdate));
    EXPECT_STREQ("LateUpdate", NameIn(plain, kLateUpdate));
    // A Start that is no coroutine fills both slots, while the coroutine form below fills only
    // kCoroutineStart. An empty kStart therefore does not mean that the class has no Start.
    EXPECT_STREQ("Start", NameIn(plain, kStart));
    EXPECT_STREQ("Start", NameIn(plain, kCoroutineStart));
    EXPECT_EQ(nullptr, NameIn(plain, kFixedUpdate));
    // Slot and name lead to the same method pointer, and the lookup by name respects letter case.
    EXPECT_EQ(plain.GetMethod(kUpdate), FindMethod(plain, "Update"));
    EXPECT_EQ(nullptr, FindMethod(plain, "update"));

    const MonoScriptCache& coroutine = Build("StartAsCoroutine");
    EXPECT_EQ(nullptr, NameIn(coroutine, kStart));
    EXPECT_STREQ("Start", NameIn(coroutine, kCoroutineStart));

    const MonoScriptCache& hidden = Build("UpdateHidden");
    // Stops the test here if the slot is empty, since the next line reads through the pointer.
    ASSERT_NE(nullptr, hidden.GetMethod(kUpdate));
    // The nearest declaration wins: Update comes from the derived class that hides it, while
    // FixedUpdate is still found in the base class.
    EXPECT_EQ(CacheGameClass("UpdateHidden"), scripting_method_get_class(hidden.GetMethod(kUpdate)->monoMethod));
    EXPECT_EQ(CacheGameClass("UpdateBase"), scripting_method_get_class(hidden.GetMethod(kFixedUpdate)->monoMethod));

    EXPECT_STREQ("OnRenderImage", NameIn(Build("RenderImageTextures"), kRenderImageFilter));
    EXPECT_STREQ("OnSerializeNetworkView", NameIn(Build("NetworkViewStream"), kSerializeNetView));
    EXPECT_STREQ("OnAudioFilterRead", NameIn(Build("AudioFilter"), kAudioFilterRead));
    EXPECT_STREQ("OnEnable", NameIn(Build("ScriptableThing"), kOnEnable));
    // The message after << is evaluated only when the check fails, which means that the list has
    // an entry, so front() is never called on an empty list.
    EXPECT_TRUE(m_Logged.empty()) << m_Logged.front().text;
}

TEST_F(MonoScriptCacheTest, WrongSignaturesAreReportedAndLeftOut)
{
    // The texts are compared exactly, down to line breaks and the space before the parenthesis,
    // which differs between the messages.
    const struct { const char* className; int slot; std::string error; } cases[] = {
        { "Foo", kUpdate, "Script error (Foo): Update() can not be a coroutine." },
        { "AwakeWithParameter", kAwake, "Script error (AwakeWithParameter): Awake() can not take parameters." },
        { "RenderImageOneParameter", kRenderImageFilter,
            "Script error (RenderImageOneParameter): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored." },
        { "RenderImageInts", kRenderImageFilter,
            "Script error(RenderImageInts): OnRenderImage.\nThe function parameters have to be of type: RenderTexture and RenderTexture.\nThe function will be ignored." },
        { "NetworkViewStreamAndInt", kSerializeNetView,
            "Script error(NetworkViewStreamAndInt): OnSerializeNetworkView.\nThe function parameters have to be of type: BitStream and NetworkMessageInfo.\nThe function will be ignored." },
    };
    for (const auto& row : cases)
    {
        // The log gathers over the whole test. Without this the second row would count two entries
        // and fail the size check.
        m_Logged.clear();
        const MonoScriptCache& cache = Build(row.className);
        // A wrong signature costs only its slot; the class itself remains a usable script type.
        EXPECT_EQ(kScriptTypeMonoBehaviourDerived, cache.scriptType) << row.className;
        EXPECT_EQ(nullptr, cache.GetMethod(row.slot)) << row.className;
        // Stops before index 0 is read from an empty list, and also proves that a wrong method is
        // reported just once.
        ASSERT_EQ(1u, m_Logged.size()) << row.className;
        EXPECT_EQ(row.error, ScriptErrors()[0]) << row.className;
        EXPECT_EQ(kScriptCompileError | kLog, m_Logged[0].mode) << row.className;
        // Pins the number behind the two flags: if a flag's value changed, the symbolic check
        // above would still pass and this one would fail.
        EXPECT_EQ(2052, m_Logged[0].mode) << row.className;
        EXPECT_EQ("Runtime/Mono/MonoScriptCache", m_Logged[0].file) << row.className;
        EXPECT_EQ(MonoTestEnvironment::Manager().GetInstanceID(), m_Logged[0].identifier) << row.className;
        // The method stays reachable by name; only the engine's slot is empty.
        EXPECT_NE(nullptr, FindMethod(cache, kMethodNames[row.slot])) << row.className;
    }
}

TEST_F(MonoScriptCacheTest, ErrorsNameTheContextObject)
{
    // Created directly because Build passes a null context. Foo serves because its coroutine
    // Update gives exactly one error.
    MonoScriptCache* cache = CreateMonoScriptCache(CacheGameClass("Foo"), false, &MonoTestEnvironment::Manager());
    // Added to the list before the ASSERT, so that TearDown releases the cache even if the test
    // stops there.
    m_Caches.push_back(cache);
    ASSERT_EQ(1u, m_Logged.size());
    EXPECT_EQ(MonoTestEnvironment::Manager().GetInstanceID(), m_Logged[0].instanceID);
}

TEST_F(MonoScriptCacheTest, MessageSlotsWithTheirParameterChecks)
{
    const MonoScriptCache& handlers = Build("MessageHandlers");
    // Runs parallel to kMessages: row m describes slot 20 + m, so "OnTextureArrived" at index 5 is
    // slot 25.
    const struct { const char* message; bool accepted; } slots[] = {
        { "OnCollisionEnter", true },       // the runtime's object class suits a collision
        { "OnBecameVisible", false },       // a parameter for a message without one
        { "OnTwoParameters", false },       // two parameters
        { "OnFloatValue", false },          // not sent to scripts
        { "OnIntValue", false },            // an int for a float message
        { "OnTextureArrived", true },       // a render texture for a texture message
        { "OnComponentArrived", false },    // the engine's base class is no component
        { "OnNamedParameter", true },       // the engine class of the named parameter class
    };
    for (int m = 0; m < kMessageCount; ++m)
    {
        // Guards the pairing of the two tables; if they drift apart the test stops instead of
        // judging the wrong slot.
        ASSERT_STREQ(slots[m].message, kMessages[m].name);
        EXPECT_EQ(slots[m].accepted, handlers.GetMethod(kFirstMessageSlot + m) != nullptr) << slots[m].message;
    }
    const std::vector<std::string> errors = ScriptErrors();
    // Five messages are turned down but only four errors appear, in message index order.
    // OnFloatValue has options 0, so it is passed over in silence.
    const std::vector<std::string> expected = {
        "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored.",
        "Script error: OnTwoParameters\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
        "Script error: OnIntValue\nThis message parameter has to be of type: \nThe message will be ignored.",
        "Script error: OnComponentArrived\nThis message parameter has to be of type: Component\nThe message will be ignored.",
    };
    EXPECT_EQ(expected, errors);

    // Leaves only the next class's errors in the list, so that one entry can be expected below.
    m_Logged.clear();
    const MonoScriptCache& wrongCollision = Build("CollisionWith2D");
    EXPECT_EQ(nullptr, wrongCollision.GetMethod(kFirstMessageSlot + 0));
    ASSERT_EQ(1u, m_Logged.size());
    EXPECT_EQ("Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message will be ignored.", ScriptErrors()[0]);
    EXPECT_NE(nullptr, Build("CollisionWith3D").GetMethod(kFirstMessageSlot + 0));
}

TEST_F(MonoScriptCacheTest, RemoteProceduresAreReportedByName)
{
    std::vector<std::string> reported;
    s_RemoteProcedures = &reported;
    // Has to be registered before Build, because the names are reported while the cache is being
    // created.
    RegisterMonoRPC(&RecordRemoteProcedure);
    Build("RemoteProcedures");
    // Callback and pointer are both withdrawn before the local list goes out of scope. Nothing in
    // between returns early, so neither can outlive it.
    RegisterMonoRPC(nullptr);
    s_RemoteProcedures = nullptr;
    // Comparing whole lists checks the order too, and that methods without the attribute are not
    // reported.
    EXPECT_EQ((std::vector<std::string> { "AlsoRemote", "Remote" }), reported);
}

TEST_F(MonoScriptCacheTest, LastReleaseFreesTheCacheOnce)
{
    // Kept out of m_Caches on purpose: the test gives up the last reference itself, and TearDown
    // would release freed memory.
    MonoScriptCache* cache = CreateMonoScriptCache(CacheGameClass("StartPlain"), false, nullptr);
    EXPECT_EQ(1, cache->GetReferenceCount());
    cache->Retain();
    EXPECT_EQ(2, cache->GetReferenceCount());
    cache->Release();
    EXPECT_EQ(1, cache->GetReferenceCount());
    // The last release frees it; the address sanitizer build reports a second free or a use.
    cache->Release();
}

TEST(MonoScriptType, ErrorTexts)
{
    const struct { int type; const char* text; } cases[] = {
        { kScriptTypeMonoBehaviourDerived, "" },
        { kScriptTypeScriptableObjectDerived, "" },
        { kScriptTypeEditorScriptableObjectDerived, "" },
        { kScriptTypeNotInitialized, "The class in script file named 'Hero' is not yet initialized!" },
        { kScriptTypeNothingDerived, "The class defined in the script file named 'Hero' is not derived from MonoBehaviour or ScriptableObject!" },
        { kScriptTypeClassNotFound, "The class defined in script file named 'Hero' does not match the file name!" },
        { kScriptTypeClassIsAbstract, "The class in script file named 'Hero' is abstract. The script class can't be abstract!" },
        { kScriptTypeClassIsInterface, "The class in script file named 'Hero' is an interface. The script can't be an interface!" },
        { kScriptTypeClassIsGeneric, "The class in script file named 'Hero' is generic. Generic MonoBehaviours are not supported!" },
        { kScriptTypeScriptMissing, "The referenced script on this Behaviour is missing!" },
    };
    for (const auto& row : cases)
    {
        // Wrapping the expected text in std::string makes the check compare characters; two plain
        // char pointers would be compared by address.
        EXPECT_EQ(std::string(row.text), FormatScriptTypeError(row.type, "Hero").c_str()) << row.type;
        EXPECT_EQ(row.type >= 0, IsValidScriptType(row.type)) << row.type;
    }
}
