// The input record of the record-and-replay log through a string stream: rounding to
// thousandths (and the recording run going on with the rounded value), the exact text of an
// idle frame and of typed text, the round trip, the old versions' layouts, and records that do
// not fit the manager ending the replay.
#include "Runtime/Input/InputManager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Tests/Framework/ReproductionExitCapture.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
class InputLog : public testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenManager();
        ResetReproductionLog();
        m_Input = KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        m_Input->GetAxes().clear();
    }
    void TearDown() override
    {
        KORVA_DELETE(m_Input, kMemBaseObject);
        ReleaseScreenManager();
        ResetReproductionLog();
    }
    std::string Write()
    {
        std::ostringstream out;
        m_Input->WriteLog(out);
        return out.str();
    }
    InputAxis& AddAxis(const char* name)
    {
        m_Input->GetAxes().push_back(InputAxis(name));
        return m_Input->GetAxes().back();
    }

    InputManager* m_Input = nullptr;
    ReproductionExitCapture m_Exit;
};
}

TEST_F(InputLog, AxisValuesAreRoundedToThousandthsAndTheRunGoesOnWithThem)
{
    const struct { const char* name; float value; long long written; } cases[] = {
        { "plain", 0.12345f, 123 },
        { "a half rounds up", 0.0625f, 63 },
        { "small negative rounds to -1", -0.0006f, -1 },
        { "smaller negative rounds to 0", -0.0004f, 0 },
        { "negative quarter", -0.25f, -250 },
        { "a negative half rounds upward too", -0.0625f, -62 },
    };
    for (const auto& row : cases)
    {
        m_Input->GetAxes().clear();
        InputAxis& axis = AddAxis("A");
        axis.value = row.value;
        axis.rawValue = 1.0f;
        const std::string text = Write();
        std::istringstream lines(text);
        std::string tag, axesLine;
        std::getline(lines, tag);
        std::getline(lines, axesLine);
        EXPECT_EQ(std::to_string(row.written) + " 1000 ", axesLine) << row.name;
        EXPECT_FLOAT_EQ((float)row.written / 1000.0f, m_Input->GetAxes()[0].value) << row.name;
    }
}

TEST_F(InputLog, AnIdleFrameWritesTheFixedLayout)
{
    GetScreenManager().SetAllowCursorLock(true);
    EXPECT_EQ("Input\n\n0 \n0 \n0 \n0 0 0 0 0 0\n0\n1 ", Write());
    GetScreenManager().SetAllowCursorLock(false);
    EXPECT_EQ("Input\n\n0 \n0 \n0 \n0 0 0 0 0 0\n0\n0 ", Write());
}

TEST_F(InputLog, KeysMouseAndTextAreWrittenInOrder)
{
    m_Input->SetKeyState(97, true);
    m_Input->SetKeyState(569, true);
    m_Input->SetMouseDelta(Vector3f(1.5f, -2.0f, 3.0f));
    m_Input->SetMousePosition(Vector2f(100.0f, 50.25f));
    // "é" takes two UTF-8 bytes, both from 128 up.
    m_Input->GetInputString() = "a\xC3\xA9";
    const std::string text = Write();
    EXPECT_NE(std::string::npos, text.find("\n2 97 569 \n2 97 569 \n0 \n1500 -2000 100000 50250 0 0\n3 97 -61 -87\n")) << text;
}

TEST_F(InputLog, ARecordReplaysIntoAnotherManager)
{
    AddAxis("Horizontal").value = 0.5f;
    m_Input->SetKeyState(323, true);
    m_Input->SetMousePosition(Vector2f(12.0f, 34.0f));
    m_Input->GetInputString() = "\xE2\x82\xAC";
    GetScreenManager().SetAllowCursorLock(true);
    const std::string text = Write();

    InputManager* replay = KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
    replay->GetAxes().clear();
    replay->GetAxes().push_back(InputAxis("Horizontal"));
    GetScreenManager().SetAllowCursorLock(false);
    std::istringstream in(text);
    EXPECT_TRUE(replay->ReadLog(in, kReproduceLogVersion));
    EXPECT_FLOAT_EQ(0.5f, replay->GetAxes()[0].value);
    EXPECT_TRUE(replay->GetKey(323));
    EXPECT_TRUE(replay->GetKeyDown(323));
    EXPECT_EQ(Vector2f(12.0f, 34.0f), replay->GetMousePosition());
    EXPECT_EQ("\xE2\x82\xAC", std::string(replay->GetInputString().c_str()));
    EXPECT_TRUE(GetScreenManager().GetAllowCursorLock());
    EXPECT_FALSE(HasReproductionFailed());
    KORVA_DELETE(replay, kMemBaseObject);
}

TEST_F(InputLog, OldVersionsReadTheirLayouts)
{
    GetScreenManager().SetAllowCursorLock(true);
    // Version 4: no cursor-lock item, so the flag is left alone.
    std::istringstream version4("Input\n\n0 \n0 \n0 \n0 0 0 0 0 0\n2 104 105\nEvents");
    EXPECT_TRUE(m_Input->ReadLog(version4, 4));
    EXPECT_EQ("hi", std::string(m_Input->GetInputString().c_str()));
    EXPECT_TRUE(GetScreenManager().GetAllowCursorLock());
    std::string next;
    version4 >> next;
    EXPECT_EQ("Events", next);

    // Version 2: the typed text is a plain line.
    std::istringstream version2("Input\n\n0 \n0 \n0 \n0 0 0 0 0 0\nplain text\nEvents");
    EXPECT_TRUE(m_Input->ReadLog(version2, 2));
    EXPECT_EQ("plain text", std::string(m_Input->GetInputString().c_str()));
    version2 >> next;
    EXPECT_EQ("Events", next);
}

TEST_F(InputLog, ARecordThatDoesNotFitEndsTheReplay)
{
    AddAxis("Horizontal");
    const struct { const char* name; const char* text; } cases[] = {
        { "wrong tag", "Events\n" },
        { "key index past the key sets", "Input\n0 0 \n1 570 \n0 \n0 \n0 0 0 0 0 0\n0\n0 " },
        { "negative key index", "Input\n0 0 \n1 -1 \n0 \n0 \n0 0 0 0 0 0\n0\n0 " },
        { "more indices than keys", "Input\n0 0 \n100000 1 \n0 \n0 \n0 0 0 0 0 0\n0\n0 " },
        { "fewer axes than the list", "Input\n\n0 \n0 \n0 \n0 0 0 0 0 0\n0\n0 " },
        { "more axes than the list", "Input\n0 0 5 5 \n0 \n0 \n0 \n0 0 0 0 0 0\n0\n0 " },
        { "string longer than the log", "Input\n0 0 \n0 \n0 \n0 \n0 0 0 0 0 0\n2000000000 1\n0 " },
        { "negative string length", "Input\n0 0 \n0 \n0 \n0 \n0 0 0 0 0 0\n-3\n0 " },
        { "cut short", "Input\n0 0 \n0 \n" },
        { "cursor lock not 0 or 1", "Input\n0 0 \n0 \n0 \n0 \n0 0 0 0 0 0\n0\n7 " },
    };
    for (const auto& row : cases)
    {
        ResetReproductionLog();
        TestLogCapture log;
        std::istringstream in(row.text);
        EXPECT_FALSE(m_Input->ReadLog(in, kReproduceLogVersion)) << row.name;
        EXPECT_TRUE(HasReproductionFailed()) << row.name;
        EXPECT_EQ(std::vector<int>{ 1 }, ReproductionExitCapture::Statuses()) << row.name;
        ReproductionExitCapture::Statuses().clear();
        EXPECT_TRUE(log.Contains("Failed to read: Input\nFrame: ")) << row.name << ": " << log.Text();
        EXPECT_FALSE(m_Input->GetKey(1)) << row.name;
    }
}
