// Loading native rendering plug-ins the way the script runtime asks for them: from the
// application's "Plugins" folder, once per library, with the device events and render events
// that follow, and refusing names that leave the folder.
#include "Runtime/GfxDevice/RenderPlugins.h"

#include "PlatformDependent/Linux/PlatformUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Framework/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string>* gTrace = nullptr;

void Listen(const char* line)
{
    gTrace->push_back(std::string("plug-in ") + line);
}

// The test library placed in the application's "Plugins" as "<name>.bundle" while it lives.
class InstalledPlugin
{
public:
    InstalledPlugin()
        : m_Folder(AppendPathName(GetApplicationFolder(), "Plugins")),
          m_Name("RenderPluginTest" + std::to_string(getpid())),
          m_Path(AppendPathName(m_Folder, m_Name + ".bundle"))
    {
        mkdir(m_Folder.c_str(), 0755);
        m_Installed = symlink(KORVA_RENDER_PLUGIN_TEST_LIBRARY, m_Path.c_str()) == 0;
    }
    ~InstalledPlugin()
    {
        unlink(m_Path.c_str());
        rmdir(m_Folder.c_str()); // only when no other test left a plug-in there
    }
    bool IsInstalled() const { return m_Installed; }
    const std::string& Name() const { return m_Name; }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Folder;
    std::string m_Name;
    std::string m_Path;
    bool m_Installed = false;
};

template<typename T>
T Export(void* library, const char* name)
{
    return reinterpret_cast<T>(dlsym(library, name));
}
}

TEST(RenderPlugins, LoadedPluginHearsTheDeviceAndRendersBetweenStateResets)
{
    InstalledPlugin plugin;
    ASSERT_TRUE(plugin.IsInstalled());
    std::vector<std::string> trace;
    gTrace = &trace;
    RecordingGfxDevice device(&trace);
    SetGfxDevice(&device);

    EXPECT_EQ(std::string(FindAndLoadKorvaPlugin(plugin.Name().c_str())), plugin.Path());
    // A second import of the same plug-in finds it listed: no second load, no second event.
    EXPECT_EQ(std::string(FindAndLoadKorvaPlugin(plugin.Name().c_str())), plugin.Path());

    void* library = dlopen(plugin.Path().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    const char* (*pluginTrace)() = Export<const char* (*)()>(library, "KorvaTestPluginTrace");
    Export<void (*)(void (*)(const char*))>(library, "KorvaTestPluginSetListener")(&Listen);
    EXPECT_STREQ(pluginTrace(), "device null 0 0;");

    device.InsertCustomMarker(3);
    // The OpenGL device says this from its destructor.
    PluginsSetGraphicsDevice(nullptr, 0, kGfxDeviceEventShutdown);
    SetGfxDevice(nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"InvalidateState", "plug-in event 3", "InvalidateState", "plug-in device null 0 1"}));
    Export<void (*)(void (*)(const char*))>(library, "KorvaTestPluginSetListener")(nullptr);
    dlclose(library);

    UnloadAllPlugins();
    gTrace = nullptr;
    // Both imports held one count between them, which the unload gave back.
    EXPECT_EQ(dlopen(plugin.Path().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(RenderPlugins, NameWithoutALibraryComesBackUnchangedAndNamesWithFoldersAreRefused)
{
    InstalledPlugin plugin;
    ASSERT_TRUE(plugin.IsInstalled());
    const std::string escaping = "../Plugins/" + plugin.Name();
    const struct
    {
        const char* name;
        bool refused;
    } cases[] = {
        {"NoSuchRenderPlugin", false},
        {escaping.c_str(), true},
        {"..", true},
        {"/usr/lib/x86_64-linux-gnu/libm.so.6", true},
    };
    std::vector<std::string> trace;
    RecordingGfxDevice device(&trace);
    SetGfxDevice(&device);
    for (const auto& row : cases)
        EXPECT_EQ(FindAndLoadKorvaPlugin(row.name), row.refused ? nullptr : row.name) << row.name;
    device.InsertCustomMarker(1);
    SetGfxDevice(nullptr);
    EXPECT_TRUE(trace.empty()) << "no plug-in was listed";
    EXPECT_EQ(dlopen(plugin.Path().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    UnloadAllPlugins();
}
