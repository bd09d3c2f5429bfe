// Test fixture base: a fresh temporary folder per test, environment variables (HOME, TMPDIR,
// XDG_CONFIG_HOME, ...) pointed at folders inside it, and console lines kept out of the test's
// output; everything is put back afterwards. Tests never touch the real home folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/File/File.h"
#include "Runtime/Utilities/LogAssert.h"

class TemporaryEnvironmentTest : public testing::Test
{
protected:
    // Each pair names a variable and the folder inside the temporary folder it points at.
    TemporaryEnvironmentTest(const char* folderPrefix, std::initializer_list<std::pair<const char*, const char*> > variables)
        : m_Prefix(folderPrefix), m_Variables(variables) {}

    void SetUp() override
    {
        std::string pattern = "/tmp/" + m_Prefix + "-XXXXXX";
        char* folder = mkdtemp(&pattern[0]);
        ASSERT_NE(folder, nullptr);
        m_Folder = folder;
        for (const auto& variable : m_Variables)
        {
            const char* value = getenv(variable.first);
            m_Saved.push_back({ value != nullptr, value != nullptr ? value : "" });
            setenv(variable.first, (m_Folder + "/" + variable.second).c_str(), 1);
        }
        // While player settings exist, a console line would open the player log: keep lines away.
        SetLogEntryHandler(&SwallowLine);
    }

    void TearDown() override
    {
        SetLogEntryHandler(nullptr);
        for (size_t i = 0; i < m_Variables.size() && i < m_Saved.size(); ++i)
        {
            const char* name = m_Variables[i].first;
            if (m_Saved[i].first)
                setenv(name, m_Saved[i].second.c_str(), 1);
            else
                unsetenv(name);
        }
        m_Saved.clear();
        if (!m_Folder.empty())
            DeleteFileOrDirectory(m_Folder);
    }

    std::string m_Folder;

private:
    static bool SwallowLine(LogType, const char*, va_list) { return false; }

    std::string m_Prefix;
    std::vector<std::pair<const char*, const char*> > m_Variables;
    std::vector<std::pair<bool, std::string> > m_Saved;
};
