// The default-handler opener starts "xdg-open" found on PATH with the text as its only
// argument: a stand-in handler on a private PATH records what it received, and shell syntax in
// the text stays inert.
#include "PlatformDependent/Linux/SystemOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "Tests/Framework/TemporaryEnvironment.h"

namespace
{
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

class SystemOpener : public TemporaryEnvironmentTest
{
protected:
    SystemOpener() : TemporaryEnvironmentTest("korva-opener", {}) {}

    void SetUp() override
    {
        TemporaryEnvironmentTest::SetUp();
        const char* path = getenv("PATH");
        m_SavedPath = path != nullptr ? path : "";
        // The handler writes its argument count and arguments, then renames the file into place
        // so the test never reads a half-written record.
        const std::string handler = m_Folder + "/xdg-open";
        std::ofstream script(handler);
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.record.tmp\"\nmv \"$0.record.tmp\" \"$0.record\"\n";
        script.close();
        chmod(handler.c_str(), 0755);
        setenv("PATH", (m_Folder + ":" + m_SavedPath).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", m_SavedPath.c_str(), 1);
        TemporaryEnvironmentTest::TearDown();
    }
    // The record's text once the handler has written it; empty after ten seconds without one.
    std::string WaitForRecord()
    {
        const std::string record = m_Folder + "/xdg-open.record";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Exists(record) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        std::ifstream file(record);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string m_SavedPath;
};
}

TEST_F(SystemOpener, StartsTheHandlerWithTheTextAsItsOneArgument)
{
    const std::string pwned = m_Folder + "/pwned";
    const std::string url = "http://example.org/?q=a b;touch " + pwned + " $(touch " + pwned + ") `touch " + pwned + "`";
    ASSERT_TRUE(OpenWithSystemHandler(url));
    EXPECT_EQ("1\n" + url + "\n", WaitForRecord());
    EXPECT_FALSE(Exists(pwned)) << "no shell read the text";
}

TEST_F(SystemOpener, RefusesEmptyTextAndMissingHandler)
{
    EXPECT_FALSE(OpenWithSystemHandler(""));
    setenv("PATH", (m_Folder + "/nowhere").c_str(), 1);
    EXPECT_FALSE(OpenWithSystemHandler("http://example.org/"));
}
