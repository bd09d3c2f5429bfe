// The input manager's stored form: the default axes, their round trip in both byte orders, the
// layout of an axis, buttons stored by key name (unknown names read as no button), a stored list
// replacing the defaults, and the tolerant read of axes stored without some fields.
#include "Runtime/Input/InputManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using namespace ObjectTransferTest;

namespace
{
// An axis as stored, its buttons by name; older data may lack the dead zone or a button.
template<bool kWithDead, bool kWithAltPositive>
struct StoredAxis
{
    static const char* GetTypeString() { return "InputAxis"; }

    std::string m_Name, descriptiveName, descriptiveNegativeName;
    std::string negativeButton, positiveButton, altNegativeButton, altPositiveButton;
    float gravity = 5.0f;
    float dead = 0.5f;
    float sensitivity = 7.0f;
    bool snap = true;
    bool invert = false;
    int type = 0;
    int axis = 0;
    int joyNum = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Name);
        TRANSFER(descriptiveName);
        TRANSFER(descriptiveNegativeName);
        TRANSFER(negativeButton);
        TRANSFER(positiveButton);
        TRANSFER(altNegativeButton);
        if (kWithAltPositive)
            TRANSFER(altPositiveButton);
        TRANSFER(gravity);
        if (kWithDead)
            TRANSFER(dead);
        TRANSFER(sensitivity);
        TRANSFER(snap);
        TRANSFER(invert);
        transfer.Align();
        TRANSFER(type);
        TRANSFER(axis);
        TRANSFER(joyNum);
    }
};

template<bool kWithDead = true, bool kWithAltPositive = true>
struct StoredInputManager
{
    std::vector<StoredAxis<kWithDead, kWithAltPositive> > m_Axes;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Axes); }
};

template<class Stored>
std::vector<uint8_t> StoredBytes(Stored& stored)
{
    return SerializeTest::ToVector(SerializeTest::WriteToBytes<false>(stored));
}

template<class Stored>
TypeTree StoredTree(Stored& stored)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &stored, (int)sizeof(stored));
    proxy.BeginTransfer("Base", "InputManager", reinterpret_cast<char*>(&stored), kNoTransferFlags);
    stored.Transfer(proxy);
    proxy.EndTransfer();
    return tree;
}

// The tolerant reader over data of another layout.
template<class Stored>
bool ReadTolerantly(InputManager& input, Stored& stored)
{
    return ReadWithTree(input, StoredTree(stored), StoredBytes(stored));
}

void ExpectSameAxes(const InputManager::Axes& actual, const InputManager::Axes& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE(i);
        const InputAxis& a = actual[i];
        const InputAxis& e = expected[i];
        EXPECT_EQ(a.m_Name, e.m_Name);
        EXPECT_EQ(a.descriptiveName, e.descriptiveName);
        EXPECT_EQ(a.descriptiveNegativeName, e.descriptiveNegativeName);
        EXPECT_EQ(a.positiveButton, e.positiveButton);
        EXPECT_EQ(a.negativeButton, e.negativeButton);
        EXPECT_EQ(a.altPositiveButton, e.altPositiveButton);
        EXPECT_EQ(a.altNegativeButton, e.altNegativeButton);
        EXPECT_EQ(a.gravity, e.gravity);
        EXPECT_EQ(a.dead, e.dead);
        EXPECT_EQ(a.sensitivity, e.sensitivity);
        EXPECT_EQ(a.snap, e.snap);
        EXPECT_EQ(a.invert, e.invert);
        EXPECT_EQ(a.type, e.type);
        EXPECT_EQ(a.axis, e.axis);
        EXPECT_EQ(a.joyNum, e.joyNum);
    }
}

// Key names need the tables that the class initialiser builds.
class InputManagerAsset : public testing::Test
{
protected:
    void SetUp() override
    {
        InputManager::InitializeClass();
        m_Input = KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
    }
    void TearDown() override
    {
        KORVA_DELETE(m_Input, kMemBaseObject);
        InputManager::CleanupClass();
    }

    InputManager* m_Input = nullptr;
};
}

TEST_F(InputManagerAsset, NewManagerHoldsTheFifteenDefaultAxes)
{
    struct Row
    {
        const char* name;
        int type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        float gravity, dead, sensitivity;
        bool snap, invert;
        int axis;
    };
    const Row rows[] = {
        { "Horizontal", 0, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0 },
        { "Vertical", 0, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0 },
        { "Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Fire3", 0, "left cmd", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Jump", 0, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Mouse X", 1, "", "", "", "", 0, 0, 0.1f, false, false, 0 },
        { "Mouse Y", 1, "", "", "", "", 0, 0, 0.1f, false, false, 1 },
        { "Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1f, false, false, 2 },
        { "Horizontal", 2, "", "", "", "", 0, 0.19f, 1, false, false, 0 },
        { "Vertical", 2, "", "", "", "", 0, 0.19f, 1, false, true, 1 },
        { "Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Jump", 0, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0 },
    };
    const InputManager::Axes& axes = m_Input->GetAxes();
    ASSERT_EQ(axes.size(), sizeof(rows) / sizeof(rows[0]));
    for (size_t i = 0; i < axes.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Row& row = rows[i];
        const InputAxis& axis = axes[i];
        EXPECT_EQ(axis.m_Name, row.name);
        EXPECT_EQ(axis.type, row.type);
        EXPECT_EQ(axis.positiveButton, StringToKey(row.positive));
        EXPECT_EQ(axis.negativeButton, StringToKey(row.negative));
        EXPECT_EQ(axis.altPositiveButton, StringToKey(row.altPositive));
        EXPECT_EQ(axis.altNegativeButton, StringToKey(row.altNegative));
        EXPECT_FLOAT_EQ(axis.gravity, row.gravity);
        EXPECT_FLOAT_EQ(axis.dead, row.dead);
        EXPECT_FLOAT_EQ(axis.sensitivity, row.sensitivity);
        EXPECT_EQ(axis.snap, row.snap);
        EXPECT_EQ(axis.invert, row.invert);
        EXPECT_EQ(axis.axis, row.axis);
        EXPECT_EQ(axis.joyNum, 0);
        EXPECT_TRUE(axis.descriptiveName.empty());
    }
    // A reset manager holds the same fifteen again.
    InputManager::Axes defaults = axes;
    m_Input->GetAxes().resize(2);
    m_Input->GetAxes()[0].gravity = 42.0f;
    m_Input->Reset();
    ExpectSameAxes(m_Input->GetAxes(), defaults);
}

TEST_F(InputManagerAsset, AxesWriteAndReadBackTheSameInBothByteOrders)
{
    m_Input->GetAxes()[0].descriptiveName = "Steer right";
    m_Input->GetAxes()[0].descriptiveNegativeName = "Steer left";
    m_Input->GetAxes()[9].joyNum = 3;
    const InputManager::Axes written = m_Input->GetAxes();
    const std::vector<uint8_t> little = WriteObject<false>(*m_Input);
    const std::vector<uint8_t> big = WriteObject<true>(*m_Input);
    EXPECT_NE(little, big);
    for (bool bigEndian : { false, true })
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        InputManager* read = KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        read->GetAxes().clear();
        read->GetAxes().emplace_back("Left over");
        read->GetAxes()[0].dead = 0.75f;
        EXPECT_TRUE(bigEndian ? ReadObject<true>(*read, big) : ReadObject<false>(*read, little));
        ExpectSameAxes(read->GetAxes(), written);
        EXPECT_EQ(WriteObject<false>(*read), little);
        KORVA_DELETE(read, kMemBaseObject);
    }
}

TEST_F(InputManagerAsset, AxisLayoutNamesButtonsAndCarriesTheStoredFlags)
{
    const TypeTree tree = GenerateObjectTree(*m_Input);
    ASSERT_EQ(tree.m_Children.size(), 1u);
    const TypeTree& axes = tree.m_Children.front();
    EXPECT_EQ(std::string(axes.m_Name.c_str()), "m_Axes");
    EXPECT_EQ(std::string(axes.m_Type.c_str()), "vector");
    EXPECT_NE(axes.m_MetaFlag & 0x800, 0);
    const TypeTree& element = axes.m_Children.front().m_Children.back();
    EXPECT_EQ(std::string(element.m_Type.c_str()), "InputAxis");
    EXPECT_EQ(element.m_Version, 3);

    // The list's flag flows down to every element: an axis alone shows the flags of its fields.
    InputAxis alone;
    TypeTree axis;
    ProxyTransfer proxy(axis, 0, &alone, (int)sizeof(alone));
    proxy.Transfer(alone, "Base");

    struct Field
    {
        const char* name;
        const char* type;
        bool flagged;
    };
    const Field fields[] = {
        { "m_Name", "string", false }, { "descriptiveName", "string", false },
        { "descriptiveNegativeName", "string", false }, { "negativeButton", "string", true },
        { "positiveButton", "string", true }, { "altNegativeButton", "string", true },
        { "altPositiveButton", "string", true }, { "gravity", "float", false }, { "dead", "float", false },
        { "sensitivity", "float", true }, { "snap", "bool", false }, { "invert", "bool", false },
        { "type", "int", true }, { "axis", "int", false }, { "joyNum", "int", false },
    };
    ASSERT_EQ(axis.m_Children.size(), sizeof(fields) / sizeof(fields[0]));
    size_t i = 0;
    for (TypeTree::const_iterator child = axis.m_Children.begin(); child != axis.m_Children.end(); ++child, ++i)
    {
        SCOPED_TRACE(fields[i].name);
        EXPECT_EQ(std::string(child->m_Name.c_str()), fields[i].name);
        EXPECT_EQ(std::string(child->m_Type.c_str()), fields[i].type);
        EXPECT_EQ((child->m_MetaFlag & 0x800) != 0, fields[i].flagged);
    }

    // A stored axis of the same layout reads with the fast reader: the bytes are the same.
    StoredInputManager<> stored;
    stored.m_Axes.resize(1);
    stored.m_Axes[0].m_Name = "Pedal";
    stored.m_Axes[0].positiveButton = "up";
    m_Input->GetAxes().resize(1);
    ASSERT_TRUE(ReadObject<false>(*m_Input, StoredBytes(stored)));
    EXPECT_EQ(WriteObject<false>(*m_Input), StoredBytes(stored));
}

TEST_F(InputManagerAsset, UnknownButtonNamesReadAsNoButtonAndAreWrittenEmpty)
{
    StoredInputManager<> stored;
    stored.m_Axes.resize(1);
    stored.m_Axes[0].m_Name = "Jump";
    stored.m_Axes[0].positiveButton = "Space";
    stored.m_Axes[0].negativeButton = "left";
    stored.m_Axes[0].altPositiveButton = "joystick 0 button 3";
    ASSERT_TRUE(ReadObject<false>(*m_Input, StoredBytes(stored)));
    ASSERT_EQ(m_Input->GetAxes().size(), 1u);
    EXPECT_EQ(m_Input->GetAxes()[0].positiveButton, kKeyNone);
    EXPECT_EQ(m_Input->GetAxes()[0].negativeButton, kKeyLeft);
    EXPECT_EQ(m_Input->GetAxes()[0].altPositiveButton, kKeyNone);

    StoredInputManager<> writtenBack;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const std::vector<uint8_t> written = WriteObject<false>(*m_Input);
    bytes.assign(written.begin(), written.end());
    ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(writtenBack, bytes));
    ASSERT_EQ(writtenBack.m_Axes.size(), 1u);
    EXPECT_EQ(writtenBack.m_Axes[0].positiveButton, "");
    EXPECT_EQ(writtenBack.m_Axes[0].negativeButton, "left");
    EXPECT_EQ(writtenBack.m_Axes[0].altPositiveButton, "");
}

TEST_F(InputManagerAsset, StoredListReplacesTheDefaults)
{
    StoredInputManager<> stored;
    for (const char* name : { "Throttle", "Brake", "Horn" })
    {
        stored.m_Axes.emplace_back();
        stored.m_Axes.back().m_Name = name;
        stored.m_Axes.back().type = 1;
    }
    ASSERT_TRUE(ReadObject<false>(*m_Input, StoredBytes(stored)));
    const InputManager::Axes& axes = m_Input->GetAxes();
    ASSERT_EQ(axes.size(), 3u);
    EXPECT_EQ(axes[0].m_Name, "Throttle");
    EXPECT_EQ(axes[2].m_Name, "Horn");
    EXPECT_EQ(axes[1].type, 1);
    EXPECT_FALSE(m_Input->HasAxisOrButton("Horizontal"));
}

TEST_F(InputManagerAsset, TolerantReadKeepsTheDefaultsOfMissingFieldsByPosition)
{
    StoredInputManager<false, true> stored;
    stored.m_Axes.resize(20);
    for (size_t i = 0; i < stored.m_Axes.size(); ++i)
    {
        stored.m_Axes[i].m_Name = "Axis " + std::to_string(i);
        stored.m_Axes[i].positiveButton = "b";
    }
    ASSERT_TRUE(ReadTolerantly(*m_Input, stored));
    const InputManager::Axes& axes = m_Input->GetAxes();
    ASSERT_EQ(axes.size(), 20u);
    for (size_t i = 0; i < axes.size(); ++i)
    {
        SCOPED_TRACE(i);
        const float expectedDead = (i >= 6 && i <= 8) ? 0.0f : (i == 9 || i == 10) ? 0.19f : 0.001f;
        EXPECT_FLOAT_EQ(axes[i].dead, expectedDead);
        // The stored fields are read.
        EXPECT_EQ(axes[i].m_Name, stored.m_Axes[i].m_Name.c_str());
        EXPECT_EQ(axes[i].positiveButton, 'b');
        EXPECT_FLOAT_EQ(axes[i].sensitivity, 7.0f);
    }
}

TEST_F(InputManagerAsset, TolerantReadKeepsTheCodeOfAMissingButton)
{
    StoredInputManager<true, false> stored;
    stored.m_Axes.resize(3);
    ASSERT_TRUE(ReadTolerantly(*m_Input, stored));
    const InputManager::Axes& axes = m_Input->GetAxes();
    ASSERT_EQ(axes.size(), 3u);
    // The stored empty names give no button; the missing alternative keeps the default's.
    EXPECT_EQ(axes[0].positiveButton, kKeyNone);
    EXPECT_EQ(axes[0].altPositiveButton, 'd');
    EXPECT_EQ(axes[2].altPositiveButton, kKeyMouse0);
    EXPECT_FLOAT_EQ(axes[2].dead, 0.5f);
}

TEST_F(InputManagerAsset, ConsistencyCheckAfterLoadingResetsTheInputState)
{
    m_Input->SetKeyState(kKeySpace, true);
    m_Input->SetJoystickPosition(2, 3, 0.5f);
    m_Input->GetAxes()[0].value = 0.5f;
    m_Input->CheckConsistency();
    EXPECT_FALSE(m_Input->GetKey(kKeySpace));
    EXPECT_EQ(m_Input->GetJoystickPosition(2, 3), 0.0f);
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f);
}
