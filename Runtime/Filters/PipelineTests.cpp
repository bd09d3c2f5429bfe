// The pipeline component of older scenes: stored and read as a plain component.
#include "Runtime/Filters/Pipeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// The expected stored form, written by hand: one game object reference and nothing else. If
// Pipeline stored a field of its own, its bytes would no longer match these.
struct StoredComponentOnly
{
    PPtr<Korva::GameObject> gameObject;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject", (TransferMetaFlags)0x10041);
    }
};

class PipelineTest : public GameObjectFixture
{
protected:
    void TearDown() override
    {
        m_Files.Clear();
        GameObjectFixture::TearDown();
    }
    LightingTestFiles m_Files { "PipelineTest" };
};

std::vector<uint8_t> BytesOf(const DataFileBuilder& builder)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // A failed build is reported here but does not stop the test, so the comparison still runs on
    // whatever was built.
    EXPECT_TRUE(builder.Build(bytes));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
}

TEST_F(PipelineTest, StoresAndReadsOnlyTheComponentFields)
{
    Pipeline* pipeline = Make<Pipeline>(kPipelineClassID);
    DataFileBuilder written;
    written.AddObject(1, *pipeline);
    StoredComponentOnly stored;
    DataFileBuilder expected;
    // Same object ID, class ID and type name as the real component, so only the stored fields can
    // make the bytes differ.
    expected.AddValue(1, kPipelineClassID, "Pipeline", stored);
    EXPECT_EQ(BytesOf(written), BytesOf(expected));

    Object* read = m_Files.LoadFirst(written);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetClassID(), kPipelineClassID);
}
