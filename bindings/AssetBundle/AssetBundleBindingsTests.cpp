// Tests of the asset-bundle internal calls as scripts call them, over bundles of text assets
// written by the data-folder builder: bytes that are no bundle, creation in the background with
// and without the compatibility test, uncompressed files, names matched without case, loads by
// type now and in the background, unloading, and request handles without an operation.
#include "bindings/BindingTestEnvironment.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tools/DataFolderBuilder/AssetBundleWriter.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

namespace
{
class AssetBundleBindings : public testing::Test
{
protected:
    void TearDown() override
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        ReleasePreloadManager();
        for (const std::string& path : m_Files)
            remove(path.c_str());
    }

    // A stream file holding one data file: the text assets "Readme" (the main asset, as
    // "notes/readme") and "Wall" (as "textures/wall"), each needing itself, and unless left
    // out the bundle object that indexes them.
    static std::vector<uint8_t> BundleStream(const std::string& fileName, bool compressed, bool withBundleObject = true)
    {
        DataFileBuilder builder;
        const char* names[] = { "Readme", "Wall" };
        for (int i = 0; i < 2; ++i)
        {
            TextAsset* text = static_cast<TextAsset*>(Object::Produce(kTextAssetClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            text->Reset();
            text->SetName(names[i]);
            text->SetScript(KorvaStr("text of ") + names[i]);
            builder.AddObject(2 + i, *text);
            DestroySingleObject(text);
        }
        if (withBundleObject)
        {
            AssetBundleWriter writer(builder);
            writer.AddAsset("notes/readme", 2, { 2 });
            writer.AddAsset("textures/wall", 3, { 3 });
            writer.SetMainAsset(2, { 2 });
            writer.Finish("walls");
        }
        dynamic_array<uint8_t> data(kMemTempAlloc);
        EXPECT_TRUE(builder.Build(data));
        StreamFileDescription description;
        description.compressed = compressed;
        // Fields of a data file read in place are aligned by their position on disk: this length
        // of version string makes the header, and with it the packed file, 16-aligned.
        description.playerVersion = "korva-3abc";
        description.files.push_back({ fileName, std::vector<uint8_t>(data.begin(), data.end()) });
        std::vector<uint8_t> stream;
        EXPECT_TRUE(WriteStreamFile(description, stream));
        return stream;
    }

    static MonoArray* ScriptBytes(const std::vector<uint8_t>& bytes)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), bytes.size());
        memcpy(mono_array_addr_with_size(array, 1, 0), bytes.data(), bytes.size());
        return array;
    }

    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = testing::TempDir() + name;
        FILE* file = fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, file);
        if (file != nullptr)
        {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        m_Files.push_back(path);
        return path;
    }

    // The bundle that a script's request made from the bytes, once the loader is idle.
    static MonoObject* BundleFromMemory(const std::vector<uint8_t>& bytes, bool checks = true)
    {
        MonoObject* request = CallBindingCase("AssetBundleCases", "Create", { ScriptBytes(bytes), &checks });
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        return request != nullptr ? CallBindingCase("AssetBundleCases", "BundleOf", { request }) : nullptr;
    }

    static bool Logged(const LogRecorder& log, const std::string& text)
    {
        for (const LogRecorder::Entry& entry : log.Entries())
        {
            if (entry.text.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    static void Unload(MonoObject* bundle, bool withObjects)
    {
        if (bundle != nullptr)
            CallBindingCase("AssetBundleCases", "Unload", { bundle, &withObjects });
    }

    std::vector<std::string> m_Files;
};

const char kContents[] =
    "contains=true;containsLower=true;containsOther=false;load=Wall;loadObject=Wall;loadOtherType=null;loadMissing=null;main=Readme;"
    "all=Object[Readme,Wall];allObjects=Object[Readme,Wall];allOtherType=Object[];"
    "loadNullType=System.NullReferenceException();loadAllNullType=System.NullReferenceException()";
}

TEST_F(AssetBundleBindings, NullAndForeignBytesGiveNoBundle)
{
    const std::string text = "these bytes are not a stream file";
    LogRecorder log;
    EXPECT_EQ("null=null;isDone=true;progress=1;bundle=null",
        CallBindingCaseText("AssetBundleCases", "Requests", { ScriptBytes(std::vector<uint8_t>(text.begin(), text.end())) }));
    EXPECT_TRUE(Logged(log, "Error parsing asset bundle"));
}

TEST_F(AssetBundleBindings, BundleFromMemoryFindsAssetsByNameWithoutCaseAndByType)
{
    MonoObject* bundle = BundleFromMemory(BundleStream("CAB-walls-memory", true));
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(kContents, CallBindingCaseText("AssetBundleCases", "Contents", { bundle }));

    // Unloaded with its objects, the loaded assets go too, and the bundle is gone.
    const int wallID = Scripting::GetInstanceIDFromScriptingWrapper(CallBindingCase("AssetBundleCases", "Wall", { bundle }));
    ASSERT_NE(0, wallID);
    Unload(bundle, true);
    EXPECT_EQ(nullptr, Object::IDToPointer(wallID));
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(bundle));
}

TEST_F(AssetBundleBindings, UncompressedFilesOpenAtOnceAndUnloadingCanKeepTheObjects)
{
    MonoObject* bundle = CallBindingCase("AssetBundleCases", "FromFile",
        { scripting_string_new(WriteFile("walls.korva3d", BundleStream("CAB-walls-file", false))) });
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(kContents, CallBindingCaseText("AssetBundleCases", "Contents", { bundle }));
    const int wallID = Scripting::GetInstanceIDFromScriptingWrapper(CallBindingCase("AssetBundleCases", "Wall", { bundle }));
    const int readmeID = Scripting::GetInstanceIDFromScriptingWrapper(CallBindingCase("AssetBundleCases", "Main", { bundle }));
    Unload(bundle, false);
    for (int id : { wallID, readmeID })
    {
        Object* kept = Object::IDToPointer(id);
        ASSERT_NE(nullptr, kept) << "kept without its bundle";
        DestroySingleObject(kept);
    }

    LogRecorder log;
    EXPECT_EQ(nullptr, CallBindingCase("AssetBundleCases", "FromFile", { scripting_string_new(testing::TempDir() + "no-such-bundle.korva3d") }));
    EXPECT_EQ(nullptr, CallBindingCase("AssetBundleCases", "FromFile",
        { scripting_string_new(WriteFile("packed.korva3d", BundleStream("CAB-walls-packed", true))) }));
    EXPECT_TRUE(Logged(log, "expected id 'KorvaRaw', got 'KorvaWeb'"));
}

TEST_F(AssetBundleBindings, CompatibilityTestIsLeftOutWhenDisabledBeforeTheRequestIsDone)
{
    // Data files without a bundle object fail the runtime test.
    LogRecorder log;
    EXPECT_EQ(nullptr, BundleFromMemory(BundleStream("CAB-unchecked", true, false), true));
    EXPECT_TRUE(Logged(log, "could not be loaded"));
    MonoObject* bundle = BundleFromMemory(BundleStream("CAB-unchecked", true, false), false);
    EXPECT_NE(nullptr, bundle);
    Unload(bundle, true);
}

TEST_F(AssetBundleBindings, BackgroundLoadsAreDoneAtOnceForMissingNamesAndGiveTheAssetWhenDone)
{
    MonoObject* bundle = BundleFromMemory(BundleStream("CAB-walls-later", true));
    ASSERT_NE(nullptr, bundle);

    MonoObject* missing = CallBindingCase("AssetBundleCases", "LoadMissingLater", { bundle });
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ("isDone=true;progress=1", CallBindingCaseText("AssetBundleCases", "State", { missing }));
    AsyncOperation* missingOperation = ScriptingObjectWithIntPtrField<AsyncOperation>(missing).GetPtr();
    ASSERT_NE(nullptr, missingOperation);
    EXPECT_EQ(1, missingOperation->GetReferenceCount()) << "never queued";

    MonoObject* wall = CallBindingCase("AssetBundleCases", "LoadWallLater", { bundle });
    ASSERT_NE(nullptr, wall);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ("isDone=true;progress=1", CallBindingCaseText("AssetBundleCases", "State", { wall }));
    MonoObject* asset = CallBindingCase("AssetBundleCases", "AssetOf", { wall });
    ASSERT_NE(nullptr, asset);
    TextAsset* text = dynamic_instanceID_cast<TextAsset*>(Scripting::GetInstanceIDFromScriptingWrapper(asset));
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("Wall", text->GetName());
    Unload(bundle, true);
}

TEST_F(AssetBundleBindings, RequestHandlesWithoutAnOperationRaiseTheNullException)
{
    EXPECT_EQ("assetBundle=System.NullReferenceException();disableChecks=System.NullReferenceException();isDone=System.NullReferenceException()",
        CallBindingCaseText("AssetBundleCases", "WithoutOperation"));
}

TEST_F(AssetBundleBindings, AnUnloadedAssetLoadsAgainFromItsBundleOnItsNextUse)
{
    MonoObject* bundle = BundleFromMemory(BundleStream("CAB-walls-unloaded", true));
    ASSERT_NE(nullptr, bundle);
    MonoObject* wall = CallBindingCase("AssetBundleCases", "Wall", { bundle });
    const int wallID = Scripting::GetInstanceIDFromScriptingWrapper(wall);
    ASSERT_NE(nullptr, Object::IDToPointer(wallID));

    CallBindingCase("ResourcesCases", "Unload", { wall });
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(wallID)) << "out of memory";
    MonoObject* again = CallBindingCase("AssetBundleCases", "Wall", { bundle });
    EXPECT_EQ(wallID, Scripting::GetInstanceIDFromScriptingWrapper(again));
    TextAsset* text = dynamic_instanceID_cast<TextAsset*>(wallID);
    ASSERT_NE(nullptr, text) << "read again from the bundle's file";
    EXPECT_STREQ("text of Wall", text->GetScript().c_str());
    Unload(bundle, true);
}
