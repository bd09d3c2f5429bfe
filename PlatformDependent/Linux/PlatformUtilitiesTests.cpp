// Platform utilities: the executable and its loaded libraries, the proxy taken from the
// environment, URLs handed to the opener as one argument, and plug-in lookup.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/PlatformUtilities.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/SystemPaths.h"

namespace
{
// Sets the variables for one test and puts the old values back.
class EnvironmentScope
{
public:
    explicit EnvironmentScope(std::vector<std::string> names) : m_Names(std::move(names))
    {
        for (const std::string& name : m_Names)
        {
            const char* value = getenv(name.c_str());
            m_Saved.push_back({ value != nullptr, value != nullptr ? value : "" });
            unsetenv(name.c_str());
        }
    }
    ~EnvironmentScope()
    {
        for (size_t i = 0; i < m_Names.size(); ++i)
        {
            if (m_Saved[i].first)
                setenv(m_Names[i].c_str(), m_Saved[i].second.c_str(), 1);
            else
                unsetenv(m_Names[i].c_str());
        }
    }

private:
    std::vector<std::string> m_Names;
    std::vector<std::pair<bool, std::string> > m_Saved;
};

std::string TemporaryFolder(const char* name)
{
    std::string pattern = testing::TempDir() + name + "-XXXXXX";
    char* folder = mkdtemp(&pattern[0]);
    return folder != nullptr ? std::string(folder) : std::string();
}
}

TEST(PlatformUtilities, ExecutableAndLoadedLibrariesAreFoundWithTheirSizes)
{
    const std::string executable = GetApplicationExecutablePath();
    ASSERT_FALSE(executable.empty());
    EXPECT_EQ(executable.substr(executable.rfind('/') + 1), "TestPlatformDependent");
    struct stat info;
    ASSERT_EQ(stat(executable.c_str(), &info), 0);
    EXPECT_EQ(GetApplicationExecutableFileSize(), (int64_t)info.st_size);
    EXPECT_EQ(GetApplicationFolder(), executable.substr(0, executable.rfind('/')));

    const std::vector<std::string> images = GetLoadedDylibs();
    ASSERT_GE(images.size(), 2u);
    EXPECT_EQ(images.front(), executable);
    bool hasC = false;
    for (const std::string& image : images)
        hasC = hasC || image.find("libc.so") != std::string::npos;
    EXPECT_TRUE(hasC);
    EXPECT_GT(GetLoadedDylibFileSize(), (int64_t)info.st_size);
}

TEST(PlatformUtilities, ProxyComesFromTheVariableOfTheURLsScheme)
{
    EnvironmentScope scope({ "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy" });
    const struct
    {
        const char* name;
        const char* variable;
        const char* value;
        const char* url;
        bool found;
        const char* proxy;
        const char* credentials;
    } cases[] = {
        { "host and port", "http_proxy", "http://cache.example:3128", "http://game.example/a", true, "cache.example:3128", "" },
        { "without scheme, with a path", "HTTP_PROXY", "cache.example:8080/", "http://game.example/", true, "cache.example:8080", "" },
        { "user without password", "http_proxy", "http://player@cache.example:8080", "http://game.example/", true, "cache.example:8080", "player:" },
        { "user and password", "http_proxy", "http://player:secret@cache.example:8080", "http://game.example/", true, "cache.example:8080", "player:secret" },
        { "no port", "http_proxy", "http://cache.example", "http://game.example/", false, "", "" },
        { "port out of range", "http_proxy", "cache.example:70000", "http://game.example/", false, "", "" },
        { "https uses its own variable", "https_proxy", "secure.example:443", "https://game.example/", true, "secure.example:443", "" },
        { "https ignores the http variable", "http_proxy", "cache.example:3128", "https://game.example/", false, "", "" },
        { "other schemes have no proxy", "all_proxy", "cache.example:3128", "ftp://game.example/", false, "", "" },
        { "all_proxy as the fallback", "all_proxy", "any.example:1080", "http://game.example/", true, "any.example:1080", "" },
    };
    for (const auto& row : cases)
    {
        EnvironmentScope rowScope({ "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy" });
        setenv(row.variable, row.value, 1);
        std::string proxy = "stale";
        std::string credentials = "stale";
        EXPECT_EQ(GetProxyForURL(row.url, proxy, credentials), row.found) << row.name;
        EXPECT_EQ(proxy, row.proxy) << row.name;
        EXPECT_EQ(credentials, row.credentials) << row.name;
    }
}

TEST(PlatformUtilities, NoProxyNamesHostsThatGoDirect)
{
    EnvironmentScope scope({ "http_proxy", "no_proxy", "NO_PROXY" });
    setenv("http_proxy", "cache.example:3128", 1);
    const struct
    {
        const char* name;
        const char* noProxy;
        const char* url;
        bool found;
    } cases[] = {
        { "loopback listed", "localhost,127.0.0.1", "http://127.0.0.1:8080/a", false },
        { "domain suffix", ".example.org", "http://game.Example.org/", false },
        { "suffix without its dot", "example.org", "http://game.example.org/", false },
        { "a longer name is not a suffix", "example.org", "http://badexample.org/", true },
        { "user and port are not the host", "game.example", "http://user@game.example:81/x", false },
        { "IPv6 in brackets", "::1", "http://[::1]:8080/", false },
        { "every host", " * ", "http://anything.example/", false },
        { "an unlisted host", "other.example", "http://game.example/", true },
    };
    for (const auto& row : cases)
    {
        EnvironmentScope rowScope({ "no_proxy", "NO_PROXY" });
        setenv("no_proxy", row.noProxy, 1);
        std::string proxy;
        std::string credentials;
        EXPECT_EQ(GetProxyForURL(row.url, proxy, credentials), row.found) << row.name;
    }
}

TEST(PlatformUtilities, PluginsAreLookedForAsBundlesElseByTheirBareName)
{
    const char* name = "NoSuchRenderingPlugin";
    EXPECT_EQ(FindPluginExecutable(name), name);

    const std::string folder = TemporaryFolder("Plugins");
    ASSERT_FALSE(folder.empty());
    const std::string plainFile = folder + "/Plain.bundle";
    std::ofstream(plainFile) << "library";
    EXPECT_EQ(BundlePathToExecutablePath(plainFile), plainFile);

    const std::string bundle = folder + "/Render.bundle";
    ASSERT_TRUE(CreateDirectory(bundle));
    EXPECT_EQ(BundlePathToExecutablePath(bundle), "");
    ASSERT_TRUE(CreateDirectory(bundle + "/Contents"));
    ASSERT_TRUE(CreateDirectory(bundle + "/Contents/MacOS"));
    std::ofstream(bundle + "/Contents/MacOS/Render") << "library";
    EXPECT_EQ(BundlePathToExecutablePath(bundle), bundle + "/Contents/MacOS/Render");
    EXPECT_EQ(BundlePathToExecutablePath(folder + "/Missing.bundle"), "");
    DeleteFileOrDirectory(folder);
}

TEST(PlatformUtilities, MD5DigestOfKnownTexts)
{
    const struct
    {
        const char* text;
        const char* digest;
    } cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6" },
    };
    for (const auto& row : cases)
    {
        uint8_t digest[16];
        EXPECT_TRUE(ComputeMD5Hash(reinterpret_cast<const uint8_t*>(row.text), strlen(row.text), digest));
        std::string hex;
        for (uint8_t byte : digest)
        {
            char pair[3];
            snprintf(pair, sizeof(pair), "%02x", byte);
            hex += pair;
        }
        EXPECT_EQ(hex, row.digest) << row.text;
    }
}
