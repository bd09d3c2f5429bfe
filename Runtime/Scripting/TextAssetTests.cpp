// Tests of text assets: content kept byte for byte, the stored form through the streamed
// writer and reader, and the text and bytes properties as script code reads them.
#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/ObjectTransferTestUtility.h"

#include <string>
#include <thread>
#include <vector>

using namespace ObjectTransferTest;

namespace
{
// The cast is unchecked and relies on the class ID matching the type. The caller owns the result
// and ends its use with DestroySingleObject.
TextAsset* MakeTextAsset()
{
    return static_cast<TextAsset*>(Object::Produce(kTextAssetClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
}

// Passes the length explicitly so that zero bytes survive: "ab\0cd" arrives as five bytes, where a
// plain C string would end after "ab".
KorvaStr Content(const std::string& bytes)
{
    return KorvaStr(bytes.data(), bytes.size());
}

// Runs a one-parameter static method of the script class RaiseCases on the wrapper. An exception
// that escapes the method fails the test here, so the cases that expect one compare the
// exception's type name, which the script method hands back as its ordinary result.
MonoObject* CallRaiseCases(const char* method, MonoObject* asset)
{
    MonoClass* cases = MonoTestEnvironment::Manager().GetMonoClass("RaiseCases", "GameScripts");
    void* arguments[1] = { asset };
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(mono_class_get_method_from_name(cases, method, 1), nullptr, arguments, &exception);
    EXPECT_EQ(nullptr, exception) << method;
    return result;
}

std::string TextOf(MonoObject* wrapper)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(CallRaiseCases("ReadText", wrapper)));
}

std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A null array becomes "(null)" so that it can't pass for an empty one, which gives an empty
// string and is what the empty row expects.
std::string BytesOf(MonoObject* wrapper)
{
    MonoArray* bytes = reinterpret_cast<MonoArray*>(CallRaiseCases("ReadBytes", wrapper));
    if (bytes == nullptr)
        return "(null)";
    return std::string(mono_array_addr_with_size(bytes, 1, 0), mono_array_length(bytes));
}
}

TEST(TextAsset, ContentIsKeptByteForByte)
{
    // The literal is split after \x7f and \xff because a hex escape takes in every hex digit that
    // follows, and b is one.
    const struct { const char* name; std::string bytes; } cases[] = {
        { "Latin-1 e-acute, not UTF-8", std::string("h\xe9llo") },
        { "UTF-8 e-acute", std::string("h\xc3\xa9llo") },
        { "byte 127 in valid UTF-8", std::string("a\x7f" "b") },
        { "byte 127 and an invalid byte", std::string("a\x7f\xff" "b") },
        { "zero byte inside", std::string("ab\0cd", 5) },
        { "empty", std::string() },
    };
    TextAsset* asset = MakeTextAsset();
    for (const auto& row : cases)
    {
        // Both flag values must store the same bytes. One asset serves all rows, so each call must
        // also replace what the previous one left, down to the empty row.
        for (bool raw : { false, true })
        {
            EXPECT_TRUE(asset->SetScript(Content(row.bytes), raw)) << row.name;
            EXPECT_EQ(row.bytes, std::string(asset->GetScript().data(), asset->GetScript().size())) << row.name << " raw " << raw;
        }
        EXPECT_TRUE(asset->SetScript(Content(row.bytes))) << row.name;
        EXPECT_EQ(row.bytes.size(), asset->GetScript().size()) << row.name;
    }
    asset->SetScriptDontDirty(Content("plain"));
    EXPECT_STREQ("plain", asset->GetScript().c_str());
    EXPECT_EQ("", std::string(asset->GetScriptClassName().c_str()));
    DestroySingleObject(asset);
}

TEST(TextAsset, StoredFormIsContentThenPath)
{
    TextAsset* empty = MakeTextAsset();
    // Name, content and path: three empty strings, each an int32 length.
    EXPECT_EQ(std::vector<uint8_t>(12, 0), Bytes(WriteObject<false>(*empty)));

    TextAsset* asset = MakeTextAsset();
    asset->SetName("n");
    asset->SetScript(Content(std::string("a\0b", 3)));
    asset->SetPathName("p/q");
    // Each string is a little-endian int32 length, its bytes, then zeros up to a multiple of four:
    // "n" takes 4 + 1 + 3 = 8 bytes. The name leads because the base class transfers first.
    const std::vector<uint8_t> expected = {
        1, 0, 0, 0, 'n', 0, 0, 0,
        3, 0, 0, 0, 'a', 0, 'b', 0,
        3, 0, 0, 0, 'p', '/', 'q', 0,
    };
    dynamic_array<uint8_t> bytes = WriteObject<false>(*asset);
    EXPECT_EQ(expected, Bytes(bytes));

    ASSERT_TRUE(ReadObject<false>(*empty, bytes));
    EXPECT_STREQ("n", empty->GetName());
    EXPECT_EQ(std::string("a\0b", 3), std::string(empty->GetScript().data(), empty->GetScript().size()));
    EXPECT_STREQ("p/q", empty->GetPathName().c_str());

    // The byte-swapped forms reverse only the lengths.
    TextAsset* swapped = MakeTextAsset();
    dynamic_array<uint8_t> swappedBytes = WriteObject<true>(*asset);
    // The name fills bytes 0 to 7, so the content's length lies in bytes 8 to 11. Swapped, its 3
    // moves from byte 8 to byte 11.
    EXPECT_EQ(3, swappedBytes[11]);
    ASSERT_TRUE(ReadObject<true>(*swapped, swappedBytes));
    EXPECT_STREQ("p/q", swapped->GetPathName().c_str());
    DestroySingleObject(empty);
    DestroySingleObject(asset);
    DestroySingleObject(swapped);
}

TEST(TextAsset, ScriptsReadTextUpToZeroAndEveryByte)
{
    TextAsset* asset = MakeTextAsset();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(asset);
    ASSERT_NE(nullptr, wrapper);

    const struct { const char* name; std::string bytes; std::string text; } cases[] = {
        { "UTF-8 text", std::string("h\xc3\xa9llo"), std::string("h\xc3\xa9llo") },
        { "zero byte inside", std::string("ab\0cd", 5), std::string("ab") },
        { "Latin-1 byte: not UTF-8, no text", std::string("h\xe9llo"), std::string() },
        { "empty", std::string(), std::string() },
    };
    // The wrapper is made once, before any content is set, so each row also shows that the
    // properties read the asset's current content.
    for (const auto& row : cases)
    {
        asset->SetScript(Content(row.bytes));
        EXPECT_EQ(row.text, TextOf(wrapper)) << row.name;
        EXPECT_EQ(row.bytes, BytesOf(wrapper)) << row.name;
    }

    // A wrapper that holds only the instance ID finds the asset too.
    MonoObject* byID = mono_object_new(mono_domain_get(), mono_object_get_class(wrapper));
    // mono_object_new runs no constructor, so the ID set here is all this wrapper has to reach the
    // asset by.
    Scripting::SetInstanceIDOnScriptingWrapper(byID, asset->GetInstanceID());
    asset->SetScript(Content("found"));
    EXPECT_EQ("found", TextOf(byID));

    DestroySingleObject(asset);
    // Both wrappers outlive the asset, and reading through either must raise a managed exception.
    EXPECT_EQ("System.NullReferenceException", TextOf(wrapper));
    EXPECT_EQ("System.NullReferenceException", TextOf(byID));
}

TEST(TextAsset, PropertiesRefuseOtherThreads)
{
    TextAsset* asset = MakeTextAsset();
    asset->SetScript(Content("main thread only"));
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(asset);
    std::string answer;
    testing::internal::CaptureStdout();
    // A native thread must be attached to Mono before it runs managed code. The output capture
    // starts before the thread does and ends after the join, so the logged message falls inside it
    // and answer is read only once the worker has finished writing.
    std::thread worker([&]() {
        void* handle = AttachMonoThread(mono_get_root_domain());
        answer = TextOf(wrapper);
        DetachMonoThread(handle);
    });
    worker.join();
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_EQ("System.ArgumentException", answer);
    EXPECT_NE(std::string::npos, logged.find("get_text can only be called from the main thread.")) << logged;
    DestroySingleObject(asset);
}
