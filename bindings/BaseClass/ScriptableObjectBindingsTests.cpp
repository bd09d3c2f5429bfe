// Tests of the KorvaEngine.ScriptableObject internal calls as scripts call them: creation by
// class name and type with the errors of each refusal, `new` with its warning, the constructor
// off the main thread, and marking a destroyed asset changed.
#include "bindings/BindingTestEnvironment.h"

#include <string>
#include <vector>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
class ScriptableObjectBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : { "NotedAsset", "OtherScript" })
            m_Scripts.push_back(CreateMonoScriptFromScriptingType(BindingTestEnvironment::Manager().GetMonoClass(name, "CoreBindingTests")));
    }

    void TearDown() override
    {
        for (MonoScript* script : m_Scripts)
            DestroySingleObject(script);
        // Every script asset the cases made.
        for (int instanceID : m_Assets)
        {
            if (Object* asset = Object::IDToPointer(instanceID))
                DestroySingleObject(asset);
        }
    }

    // The first line and the error or warning bit of each entry.
    static std::vector<std::pair<std::string, int> > Messages(const LogRecorder& log)
    {
        std::vector<std::pair<std::string, int> > messages;
        for (const LogRecorder::Entry& entry : log.Entries())
            messages.push_back({ entry.message.substr(0, entry.message.find('\n')), entry.mode & (kError | kScriptingWarning) });
        return messages;
    }

    // The live engine objects of NotedAsset scripts, kept for the clean-up.
    int CollectNotedAssets()
    {
        dynamic_array<int, alignof(int)> live(kMemTempAlloc);
        Object::FindAllDerivedObjects(kMonoBehaviourClassID, &live, false);
        int count = 0;
        for (int instanceID : live)
        {
            MonoBehaviour* behaviour = dynamic_instanceID_cast<MonoBehaviour*>(instanceID);
            if (behaviour == nullptr || behaviour->GetScriptClassName() != "NotedAsset")
                continue;
            ++count;
            m_Assets.push_back(instanceID);
        }
        return count;
    }

    std::vector<MonoScript*> m_Scripts;
    std::vector<int> m_Assets;
};

const char kOffMainThread[] =
    "ScriptableObject.ctor can only be called from the main thread.\n"
    "Constructors and field initializers will be executed from the loading thread when loading a scene.\n"
    "Don't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";
}

TEST_F(ScriptableObjectBindings, InstancesAreMadeByNameOrTypeAndEachRefusalIsLogged)
{
    LogRecorder log;
    EXPECT_EQ("unknown=null;notAnAsset=null;byName=NotedAsset(7);byType=NotedAsset(7);generic=NotedAsset(7);nullType=null;typeOfNoAsset=null",
        CallBindingCaseText("ScriptableObjectCases", "Creation"));
    const std::vector<std::pair<std::string, int> > expected {
        { "Instance of NoSuchAsset couldn't be created because there is no script with that name.", kError },
        { "Instance of OtherScript couldn't be created. The the script class needs to derive from ScriptableObject.", kError },
        { "Instance of OtherScript couldn't be created. The the script class needs to derive from ScriptableObject.", kError },
    };
    EXPECT_EQ(expected, Messages(log));
    EXPECT_EQ(3, CollectNotedAssets()) << "by name, by type and generic, no more";
}

TEST_F(ScriptableObjectBindings, NewLogsTheWarningAndStillGivesABoundAsset)
{
    LogRecorder log;
    MonoObject* made = CallBindingCase("ScriptableObjectCases", "MadeWithNew");
    ASSERT_NE(nullptr, made);
    const std::vector<std::pair<std::string, int> > expected {
        { "CoreBindingTests.NotedAsset must be instantiated using the ScriptableObject.CreateInstance method instead of new NotedAsset.", kScriptingWarning },
    };
    EXPECT_EQ(expected, Messages(log));
    ASSERT_EQ(1, CollectNotedAssets());
    MonoBehaviour* behaviour = dynamic_instanceID_cast<MonoBehaviour*>(m_Assets[0]);
    ASSERT_NE(nullptr, behaviour);
    EXPECT_EQ(made, behaviour->GetInstance());
    EXPECT_EQ("NotedAsset(7)", CallBindingCaseText("ScriptableObjectCases", "Described", { made }));
}

TEST_F(ScriptableObjectBindings, TheConstructorOffTheMainThreadRaisesTheThreadError)
{
    LogRecorder log;
    EXPECT_EQ(std::string("System.ArgumentException(") + kOffMainThread + ")", CallBindingCaseText("ScriptableObjectCases", "OffTheMainThread"));
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ(std::string(kOffMainThread), log.Entries()[0].text.substr(0, sizeof(kOffMainThread) - 1));
    EXPECT_EQ(0, CollectNotedAssets());
}

TEST_F(ScriptableObjectBindings, MarkingADestroyedAssetChangedRaisesTheNullException)
{
    MonoObject* made = CallBindingCase("ScriptableObjectCases", "MadeWithNew");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("no exception", CallBindingCaseText("ScriptableObjectCases", "SetDirty", { made }));
    DestroySingleObject(Object::IDToPointer(Scripting::GetInstanceIDFromScriptingWrapper(made)));
    EXPECT_EQ("System.NullReferenceException()", CallBindingCaseText("ScriptableObjectCases", "SetDirty", { made }));
}
