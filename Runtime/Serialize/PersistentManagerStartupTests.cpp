// What installing the persistent manager sets up for every read: the standard conversions of
// the tolerant reader and the manager as the converter of stored references.
#include "Runtime/Serialize/PersistentManager.h"

#include <gtest/gtest.h>

#include "Runtime/Serialize/InstanceIDConversion.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

namespace
{
// Shares the member name m_Speed with ReadAsFloat but not its type. The tolerant reader therefore
// finds the stored member by name and needs an int-to-float conversion to fill it.
struct StoredAsInt
{
    DECLARE_SERIALIZE(StoredAsInt)
    int m_Speed = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Speed); }
};

struct ReadAsFloat
{
    // The default of -1 can't come from the stored 12, so finding it after a read means that no
    // conversion ran.
    DECLARE_SERIALIZE(ReadAsFloat)
    float m_Speed = -1.0f;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Speed); }
};

// The stored int 12 read tolerantly into a float member; the member's value afterwards.
float ReadStoredIntAsFloat()
{
    StoredAsInt stored;
    stored.m_Speed = 12;
    dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(stored);
    // The proxy writes no data: it records the layout of StoredAsInt in the tree, which tells the
    // reader below that the bytes hold an int.
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &stored, (int)sizeof(stored));
    proxy.BeginTransfer("Base", "Speed", reinterpret_cast<char*>(&stored), kNoTransferFlags);
    stored.Transfer(proxy);
    proxy.EndTransfer();

    ReadAsFloat wanted;
    MemoryCacheReader source(bytes);
    SafeBinaryRead read;
    CachedReader& cache = read.Init(tree, 0, (int64_t)bytes.size(), 0);
    cache.InitRead(source, 0, bytes.size());
    read.BeginTransfer("Base", "Speed");
    wanted.Transfer(read);
    read.EndTransfer();
    cache.End();
    // Holds with and without converters: a member that can't be converted keeps its default and
    // does not count as a failed read.
    EXPECT_FALSE(read.DidReadFail());
    return wanted.m_Speed;
}

class PersistentManagerStartup : public testing::Test
{
protected:
    void SetUp() override
    {
        // Start from no manager and no conversions, whatever ran before.
        CleanupPersistentManager();
        // Conversions can also be installed without a manager, as the data-file fixture does, so
        // they are cleared on their own.
        CleanupStdConverters();
    }
    void TearDown() override { CleanupPersistentManager(); }
};
}

TEST_F(PersistentManagerStartup, StoredIntReadsIntoAFloatWhileAManagerExists)
{
    // Reading before the manager exists shows that the 12 further down comes from installing it
    // and not from conversions left behind.
    EXPECT_EQ(ReadStoredIntAsFloat(), -1.0f);
    InitPathNamePersistentManager();
    EXPECT_EQ(ReadStoredIntAsFloat(), 12.0f);
    CleanupPersistentManager();
    EXPECT_EQ(SafeBinaryRead::FindConverter("int", "float"), nullptr);
    EXPECT_EQ(ReadStoredIntAsFloat(), -1.0f);
}

TEST_F(PersistentManagerStartup, AnInstalledManagerConvertsReferencesAndValues)
{
    // Goes through InitPersistentManager with a manager made here, the other way in besides
    // InitPathNamePersistentManager; both have to install the conversions.
    PersistentManager* manager = KORVA_NEW(PathNamePersistentManager, MemLabelId(kMemManagerId))(2);
    InitPersistentManager(manager);
    EXPECT_EQ(GetPersistentManagerPtr(), manager);
    EXPECT_EQ(GetInstanceIDConverter(), manager);
    EXPECT_EQ(ReadStoredIntAsFloat(), 12.0f);
    CleanupPersistentManager();
    EXPECT_EQ(GetInstanceIDConverter(), nullptr);
}
