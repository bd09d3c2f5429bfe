// The built-in shaders' texts kept in the source tree, as the data-folder builder stores them:
// each one parses on the OpenGL device into a shader that runs, and the project's "Diffuse" has
// the forward loop's base and additive passes.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/SubShader.h"
#include "Tests/Framework/TestBuildFolder.h"

namespace
{
// Relative to the folder that TestSourceFolder gives; the tests put it in front.
const char* const kShaderFolders[] = { "Runtime/Misc/BuiltinShaders", "Runtime/Misc/BuiltinExtraShaders" };

// The ".shader" files of a folder below the source tree, by their paths.
std::vector<std::string> ShaderFiles(const std::string& folder)
{
    std::vector<std::string> files;
    DIR* directory = opendir(folder.c_str());
    // A folder that cannot be opened gives an empty list and no failure here. The count at the end
    // of the test that walks the folders is what notices it.
    if (directory == nullptr)
        return files;
    while (const dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        // ".shader" has 7 characters, so "a.shader" with 8 passes and is compared from position 1.
        // The size test comes first because it keeps size() - 7 from wrapping below zero, and it
        // also drops a file named just ".shader".
        if (name.size() > 7 && name.compare(name.size() - 7, 7, ".shader") == 0)
            files.push_back(folder + "/" + name);
    }
    closedir(directory);
    return files;
}

// Puts a shader world on top of the OpenGL device fixture. The world is started after the device
// and finished before it, as the shaders are made on that device.
class BuiltinShaderTextsGL : public GfxDeviceGLTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        // Without a device the world is not started. m_Started then stays false, and TearDown
        // leaves out the matching Finish.
        if (m_Skipped || HasFatalFailure())
            return;
        m_World.Start();
        m_Started = true;
    }

    void TearDown() override
    {
        if (m_Started)
            m_World.Finish();
        GfxDeviceGLTest::TearDown();
    }

    Shader* Load(const std::string& path)
    {
        std::string text;
        // EXPECT, because the ASSERT macros return without a value and cannot stand in a function
        // that returns one. After a failed read the test is marked as failed but goes on with
        // whatever text there is.
        EXPECT_TRUE(ReadStringFromFile(&text, path)) << path;
        return m_World.NewShader(text);
    }

    ShaderAssetWorld m_World;
    bool m_Started = false;
};
}

TEST_F(BuiltinShaderTextsGL, EveryTextParsesIntoAShaderThatRuns)
{
    ASSERT_FALSE(TestSourceFolder().empty()) << "the build names its source folder in " << TestBuildFolder() << "/source-folder";
    int found = 0;
    for (const char* folder : kShaderFolders)
    {
        for (const std::string& path : ShaderFiles(TestSourceFolder() + "/" + folder))
        {
            Shader* shader = Load(path);
            EXPECT_TRUE(shader->IsSupported()) << path;
            // EXPECT_STRNE compares the characters; comparing the pointers would say nothing about
            // an empty name.
            EXPECT_STRNE(shader->GetName(), "") << path << ": the text declares no name";
            ++found;
        }
    }
    // Keeps the test from passing with nothing checked when the folders are empty or cannot be
    // read. The count runs over both folders together.
    EXPECT_GE(found, 2);
}

TEST_F(BuiltinShaderTextsGL, DiffuseHasAForwardBaseAndAForwardAddPass)
{
    Shader* diffuse = Load(TestSourceFolder() + "/Runtime/Misc/BuiltinExtraShaders/Normal-Diffuse.shader");
    ASSERT_TRUE(diffuse->IsSupported());
    EXPECT_STREQ(diffuse->GetName(), "Diffuse");
    const Tintcraft::SubShader& subShader = diffuse->GetShader()->GetActiveSubShader();
    // The result is used as a pass index, so 0, the first pass, counts as found, and a negative
    // value means that there is no such pass.
    EXPECT_GE(Tintcraft::FindLightModePass(subShader, Tintcraft::kPassForwardBase), 0);
    EXPECT_GE(Tintcraft::FindLightModePass(subShader, Tintcraft::kPassForwardAdd), 0);
}
