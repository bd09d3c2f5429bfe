// The hardware report against a loopback statistics endpoint, with the headless OpenGL device's
// strings, a simulated 1440 x 900 display and the player's settings of a made-up game.
#include "Runtime/Utilities/HardwareInfoReporter.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "PlatformDependent/OSX/SimulatedDisplayTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/LoopbackHttpServer.h"
#include "Tests/Framework/TemporaryEnvironment.h"

TEST(HardwareReport, EscapeFieldStringEncodesTheFormsSpecialBytes)
{
    const char* const escapedSet = "!\"#%&'+/:;<=>?@\\";
    for (int byte = 1; byte < 256; ++byte)
    {
        const std::string value(1, (char)byte);
        std::string expected;
        if (byte == ' ')
            expected = "+";
        else if (byte < 0x20 || byte > 0x7E || strchr(escapedSet, byte) != nullptr)
            expected = Format("%%%02x", byte);
        else
            expected = value;
        EXPECT_EQ(expected, EscapeFieldString(value)) << "byte " << byte;
    }
    // The neighbours of the escaped bytes, and the set spelled out, pinned as text.
    const struct
    {
        const char* value;
        const char* expected;
    } cases[] = {
        { " !\"#$%&'()*+,-./", "+%21%22%23$%25%26%27()*%2b,-.%2f" },
        { "09:;<=>?@AZ[\\]^_`az{|}~", "09%3a%3b%3c%3d%3e%3f%40AZ[%5c]^_`az{|}~" },
        { "\x1f\x7f\xc3\xa9\t", "%1f%7f%c3%a9%09" },
        { "Intel(R) Core(TM)", "Intel(R)+Core(TM)" },
        { "", "" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.expected, EscapeFieldString(row.value)) << row.value;
    EXPECT_EQ("%00", EscapeFieldString(std::string(1, '\0')));
}

namespace
{
const char kSalt[] = "korva-hardware-report-salt28";

class HardwareReportNet : public TemporaryEnvironmentTest
{
protected:
    HardwareReportNet() : TemporaryEnvironmentTest("korva-hwreport-test", { { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" } }) {}

    void SetUp() override
    {
        TemporaryEnvironmentTest::SetUp();
        ASSERT_TRUE(m_Server.Start());
        m_Server.Route("/HWStats.cgi", LoopbackHttpServer::Response());
        m_Display.current = SimulatedDisplay::Mode(1440, 900, 60);
        m_Player.SetCompanyName("Acme Games");
        m_Player.SetProductName("Demo/2");
        m_Build.m_Version = "4.2.1";
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, &m_Player);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, &m_Build);
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        ASSERT_TRUE(InitializeGfxDevice());
        SetGlobalPreference(kHardwareReportURLKey, m_Server.Url("/HWStats.cgi"));
        SetGlobalPreference(kHardwareReportSaltKey, kSalt);
    }

    void TearDown() override
    {
        m_Reporter.Shutdown();
        DestroyGfxDevice();
        DestroyMainContextGL();
        CleanupMasterContext();
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
        SetIsBatchmode(false);
        m_Server.Stop();
        TemporaryEnvironmentTest::TearDown();
    }

    // The requests once the report's own thread has delivered one, or after a bound.
    std::vector<LoopbackHttpServer::Request> RequestsAfterPost()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_Server.Requests().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_Server.Requests();
    }

    bool Done() { return GetGlobalBoolPreference(kHardwareReportDoneKey, false); }

    LoopbackHttpServer m_Server;
    SimulatedDisplay m_Display;
    PlayerSettings m_Player { kMemBaseObject, kCreateOnMainThread };
    BuildSettings m_Build { kMemBaseObject, kCreateOnMainThread };
    HardwareInfoReporter m_Reporter;
};

std::vector<std::pair<std::string, std::string>> FormFields(const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::string> pieces;
    Split(body, "&", pieces);
    for (const std::string& piece : pieces)
    {
        const size_t equals = piece.find('=');
        fields.push_back({ piece.substr(0, equals), equals == std::string::npos ? std::string() : piece.substr(equals + 1) });
    }
    return fields;
}
}

TEST_F(HardwareReportNet, OnePostCarriesTheSixteenFieldsInOrder)
{
    m_Reporter.ReportHardwareInfo(true, false);
    EXPECT_TRUE(Done());
    const std::vector<LoopbackHttpServer::Request> requests = RequestsAfterPost();
    ASSERT_EQ(1u, requests.size());
    const LoopbackHttpServer::Request& request = requests[0];
    EXPECT_EQ("POST", request.method);
    EXPECT_EQ("/HWStats.cgi", request.path);
    EXPECT_EQ("application/x-www-form-urlencoded", request.Header("Content-Type"));
    EXPECT_EQ(1u, request.HeaderCount("Content-Type"));

    const GraphicsCaps& caps = GetGraphicsCaps();
    ASSERT_FALSE(caps.rendererString.empty());
    const std::string os = systeminfo::GetOperatingSystem();
    const std::string cpu = systeminfo::GetProcessorType();
    // The digest as OpenSSL computes it over the unescaped values.
    const std::string digested = kSalt + os + cpu + caps.rendererString + caps.vendorString + caps.fixedVersionString;
    unsigned char md5[16];
    unsigned int md5Size = sizeof(md5);
    ASSERT_EQ(1, EVP_Digest(digested.data(), digested.size(), md5, &md5Size, EVP_md5(), nullptr));
    std::string hash;
    for (unsigned char byte : md5)
        hash += Format("%02x", byte);
    const uint32_t flags = 0xC0 | (caps.hasNativeDepthTexture ? 0x1000000 : 0) | (caps.hasNativeShadowMap ? 0x2000000 : 0);

    const std::vector<std::pair<std::string, std::string>> expected = {
        { "os", EscapeFieldString(os) },
        { "cpu", EscapeFieldString(cpu) },
        { "gfxname", EscapeFieldString(caps.rendererString) },
        { "gfxvendor", EscapeFieldString(caps.vendorString) },
        { "gfxversion", EscapeFieldString(caps.fixedVersionString) },
        { "gfxdriver", EscapeFieldString(caps.driverVersionString) },
        { "cpucount", std::to_string(systeminfo::GetProcessorCount()) },
        { "ram", std::to_string(systeminfo::GetPhysicalMemoryMB()) },
        { "vram", std::to_string((int)caps.videoMemoryMB) },
        { "screen", "1440+x+900" },
        { "platform", "1" },
        { "flags", std::to_string(flags) },
        { "hash", hash },
        { "appId", "Acme+Games.Demo%2f2" },
        { "korva", "4.3.3f1" },
        { "build", "4.2.1" },
    };
    EXPECT_EQ(expected, FormFields(request.body)) << request.body;
    EXPECT_NE(std::string::npos, caps.rendererString.find("llvmpipe")) << caps.rendererString;
}

TEST_F(HardwareReportNet, WithoutBuildSettingsTheBuildIsZeroAndTheFlagsKeepTheirFixedBits)
{
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    const HardwareReportFields fields = HardwareInfoReporter::GatherFields();
    EXPECT_EQ("0.0.0", fields.build);
    EXPECT_EQ(0xC0u, fields.flags & 0xFFFFFFu) << "no processor feature is detected";
    EXPECT_EQ(0u, fields.flags & ~0x30000C0u);
}

TEST_F(HardwareReportNet, TheDoneFlagIsSetFirstSoASecondRunSendsNothingEvenAfterAFailedPost)
{
    // A port with nobody listening: the post fails.
    LoopbackHttpServer closed;
    ASSERT_TRUE(closed.Start());
    const std::string deadUrl = closed.Url("/HWStats.cgi");
    closed.Stop();
    SetGlobalPreference(kHardwareReportURLKey, deadUrl);
    m_Reporter.ReportHardwareInfo(true, false);
    EXPECT_TRUE(Done());
    EXPECT_NE(nullptr, m_Reporter.GetDownload());
    m_Reporter.Shutdown();
    EXPECT_EQ(nullptr, m_Reporter.GetDownload());

    SetGlobalPreference(kHardwareReportURLKey, m_Server.Url("/HWStats.cgi"));
    HardwareInfoReporter secondRun;
    secondRun.ReportHardwareInfo(true, false);
    EXPECT_EQ(nullptr, secondRun.GetDownload());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(m_Server.Requests().empty());
}

TEST_F(HardwareReportNet, RunsNobodyWatchesAndRunsWithoutAnEndpointSendNothing)
{
    const struct
    {
        const char* name;
        bool batchmode;
        bool reproducing;
        const char* url;
    } cases[] = {
        { "batch mode", true, false, nullptr },
        { "recording or replaying", false, true, nullptr },
        { "no endpoint", false, false, "" },
        { "an endpoint that is no web address", false, false, "file:///etc/passwd" },
    };
    for (const auto& row : cases)
    {
        SetIsBatchmode(row.batchmode);
        if (row.url != nullptr)
            SetGlobalPreference(kHardwareReportURLKey, row.url);
        HardwareInfoReporter reporter;
        if (row.reproducing)
            reporter.ReportHardwareInfo(true, true);
        else
            reporter.ReportHardwareInfo();
        EXPECT_EQ(nullptr, reporter.GetDownload()) << row.name;
        EXPECT_EQ("", GetGlobalPreference(kHardwareReportDoneKey)) << row.name << ": the preference is left as it was";
        SetIsBatchmode(false);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(m_Server.Requests().empty());
}

TEST(HardwareReport, StoredValuesCannotAddFieldsOfTheirOwn)
{
    HardwareReportFields fields;
    fields.cpu = "x&ram=1";
    fields.appId = "a=b.c";
    fields.build = "1&hash=0";
    std::vector<std::string> pieces;
    Split(HardwareInfoReporter::FormBody(fields, ""), "&", pieces);
    EXPECT_EQ(16u, pieces.size());
    EXPECT_EQ("cpu=x%26ram%3d1", pieces[1]);
    EXPECT_EQ("appId=a%3db.c", pieces[13]);
    EXPECT_EQ("build=1%26hash%3d0", pieces[15]);
}
