// Tests of the script manager's assemblies: load order and messages, masks, look-ups by image,
// name and class, a failing game assembly, a second reload and the version-1 name conversion.
#include "Runtime/Mono/MonoManager.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
size_t Find(const std::string& log, const std::string& text)
{
    return log.find(text);
}

int StaticIntField(MonoClass* klass, const char* name)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    // Starts at -1 so that a read that wrote nothing cannot look like the expected count.
    int value = -1;
    MonoTestEnvironment::ReadStaticField(klass, field, &value);
    return value;
}
}

TEST(MonoManager, LoadsTheEngineAssemblyFirstThenTheGameAssembliesInOrder)
{
    const std::string& log = MonoTestEnvironment::StartUpLog();
    const std::string managed = MonoTestEnvironment::ManagedFolder();
    const size_t begin = Find(log, "Begin MonoManager ReloadAssembly\n");
    const size_t engine = Find(log, "Loading " + managed + "/KorvaEngine.dll into Korva Child Domain\n");
    const size_t firstpass = Find(log, "Loading " + managed + "/GameScriptsFirstpass.dll into Korva Child Domain\n");
    const size_t game = Find(log, "Loading " + managed + "/GameScripts.dll into Korva Child Domain\n");
    const size_t completed = Find(log, "- Completed reload, in ");
    // Each position is asserted before the order is compared. npos is the largest size_t, so a
    // missing last message would otherwise pass the "less than" checks.
    ASSERT_NE(std::string::npos, begin) << log;
    ASSERT_NE(std::string::npos, engine) << log;
    ASSERT_NE(std::string::npos, firstpass) << log;
    ASSERT_NE(std::string::npos, game) << log;
    ASSERT_NE(std::string::npos, completed) << log;
    EXPECT_LT(begin, engine);
    EXPECT_LT(engine, firstpass);
    EXPECT_LT(firstpass, game);
    EXPECT_LT(game, completed);
    // The listed assembly that does not exist is skipped without a word.
    EXPECT_EQ(std::string::npos, Find(log, "NotBuilt")) << log;
    // Each assembly that fails also writes a line ending in "failed!", so this one search covers
    // every cause of failure, although the detailed messages begin with a capital "Failed".
    EXPECT_EQ(std::string::npos, Find(log, "failed")) << log;
}

TEST(MonoManager, AvailableMaskHasTheEngineAndTheGameAssembliesThatExist)
{
    const MonoManager::AssemblyMask mask = MonoTestEnvironment::Manager().GetAvailableDllAssemblyMask();
    // Entry 1 is the reserved slot and entry 3 is the listed NotBuilt.dll, which has no file; the
    // other three are the engine, GameScriptsFirstpass.dll and GameScripts.dll.
    EXPECT_EQ(MonoManager::AssemblyMask({ true, false, true, false, true }), mask);

    MonoManager& manager = MonoTestEnvironment::Manager();
    const MonoManager::ImageList& images = manager.GetScriptImages();
    // Loading never shrinks the image list, so the count of five holds only before the tests
    // further down load with a sixth name. For the same reason this test has to stay ahead of
    // them.
    ASSERT_EQ(5u, images.size());
    const bool loaded[] = { true, false, true, false, true };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loaded[i], images[i] != nullptr) << i;
    // Three ways to get null: an entry that is not loaded, an index one past the end, and a
    // negative index.
    EXPECT_EQ(nullptr, manager.GetAssembly(1));
    EXPECT_EQ(nullptr, manager.GetAssembly(5));
    EXPECT_EQ(nullptr, manager.GetAssembly(-1));
    ASSERT_NE(nullptr, manager.GetAssembly(4));
    EXPECT_EQ(images[4], mono_assembly_get_image(manager.GetAssembly(4)));
}

TEST(MonoManager, EmptyAssemblyListGivesAnEmptyMask)
{
    MonoManager& manager = MonoTestEnvironment::Manager();
    // A copy, not a reference: the getter returns the manager's own list, which the next line
    // replaces. The manager is shared by the tests, so the names are put back at the end.
    const MonoManager::AssemblyNames saved = manager.GetAssemblyNames();
    manager.SetAssemblyNames(MonoManager::AssemblyNames());
    EXPECT_TRUE(manager.GetAvailableDllAssemblyMask().empty());
    // With no names the loop in LoadAssemblies has nothing to visit, so no load can fail and the
    // images already loaded keep their entries.
    EXPECT_FALSE(manager.LoadAssemblies(manager.GetAvailableDllAssemblyMask()));
    manager.SetAssemblyNames(saved);
}

TEST(MonoManager, EngineAssemblyInitialisersRanOnce)
{
    MonoManager& manager = MonoTestEnvironment::Manager();
    MonoClass* initializer = manager.GetBuiltinMonoClass("ClassLibraryInitializer");
    ASSERT_NE(nullptr, initializer);
    // Start-up passes the engine bit to LoadAssemblies twice, in BeginReloadAssembly and again in
    // the full mask of EndReloadAssembly. A count of 1 shows that the second pass skipped the
    // engine and its Init.
    EXPECT_EQ(1, StaticIntField(initializer, "s_InitCount"));

    MonoClass* stackTraceUtility = manager.GetBuiltinMonoClass("StackTraceUtility");
    ASSERT_NE(nullptr, stackTraceUtility);
    // This field shows the effect of RebuildCommonMonoClasses, which passes the current folder to
    // managed code with a slash added. A working directory of "/work" would be stored as "/work/".
    MonoClassField* field = mono_class_get_field_from_name(stackTraceUtility, "s_ProjectFolder");
    MonoString* folder = nullptr;
    MonoTestEnvironment::ReadStaticField(stackTraceUtility, field, &folder);
    char buffer[4096];
    ASSERT_NE(nullptr, getcwd(buffer, sizeof(buffer)));
    // The conversion returns a new buffer that belongs to the caller and must go back through
    // mono_free.
    char* text = mono_string_to_utf8(folder);
    EXPECT_EQ(std::string(buffer) + "/", text);
    mono_free(text);
}

TEST(MonoManager, AssemblyIndexAndIdentifierLookUps)
{
    MonoManager& manager = MonoTestEnvironment::Manager();
    const MonoManager::ImageList& images = manager.GetScriptImages();
    EXPECT_EQ(0, manager.GetAssemblyIndexFromImage(images[0]));
    EXPECT_EQ(4, manager.GetAssemblyIndexFromImage(images[4]));
    // The core library is loaded by the runtime but is not in the manager's list, so it has no
    // index, and its identifier below is an empty string.
    EXPECT_EQ(-1, manager.GetAssemblyIndexFromImage(mono_get_corlib()));
    EXPECT_EQ(KorvaStr("GameScripts.dll"), manager.GetAssemblyIdentifierFromImage(images[4]));
    EXPECT_EQ(KorvaStr(), manager.GetAssemblyIdentifierFromImage(mono_get_corlib()));
    EXPECT_EQ(2, manager.GetAssemblyIndexFromAssemblyName("GameScriptsFirstpass.dll"));
    // Only the case differs from the listed "GameScripts.dll", which is enough for the name not to
    // be found.
    EXPECT_EQ(-1, manager.GetAssemblyIndexFromAssemblyName("gamescripts.dll"));
    // The path is built from the first script search path, so it follows the environment's folder
    // and not the literal "Managed".
    EXPECT_EQ(KorvaStr(std::string(MonoTestEnvironment::ManagedFolder()).append("/GameScripts.dll").c_str()), manager.GetAssemblyPath(4));
}

TEST(MonoManager, ClassLookUps)
{
    MonoManager& manager = MonoTestEnvironment::Manager();
    // The look-ups run while this table is being built; the loop below only compares the results.
    // Rows that expect false matter as much as the others: a class must not be found in a
    // neighbouring assembly, nor through a name that is listed but has no image.
    const struct { const char* name; MonoClass* found; bool expected; } cases[] = {
        { "core library first", manager.GetMonoClass("String", "System"), true },
        { "class of a game assembly", manager.GetMonoClass("FirstpassThing", "GameScripts"), true },
        { "unknown class", manager.GetMonoClass("NoSuchThing", "GameScripts"), false },
        { "case-insensitive", manager.GetMonoClassCaseInsensitive("registryderived", "gamescripts"), true },
        { "case-insensitive skips the core library", manager.GetMonoClassCaseInsensitive("string", "system"), false },
        { "in the named assembly", manager.GetMonoClassWithAssemblyName("RegistryDerived", "GameScripts", "GameScripts.dll"), true },
        { "not in the named assembly", manager.GetMonoClassWithAssemblyName("RegistryDerived", "GameScripts", "GameScriptsFirstpass.dll"), false },
        { "listed but not loaded", manager.GetMonoClassWithAssemblyName("RegistryDerived", "GameScripts", "NotBuilt.dll"), false },
        { "a library the runtime loaded", manager.GetMonoClassWithAssemblyName("String", "System", "mscorlib"), true },
        { "engine class", manager.GetBuiltinMonoClass("Object"), true },
    };
    // The row's name is printed on a mismatch, since a bare true or false would not tell which
    // look-up went wrong.
    for (const auto& row : cases)
        EXPECT_EQ(row.expected, row.found != nullptr) << row.name;
    // The same class is asked for through both functions, which take the namespace and the class
    // name in opposite orders.
    EXPECT_EQ(manager.GetMonoClass("RegistryDerived", "GameScripts"), manager.NativeTypeFor("GameScripts", "RegistryDerived"));
}

TEST(MonoManager, MissingEngineClassIsReportedUnlessOptional)
{
    MonoManager& manager = MonoTestEnvironment::Manager();
    testing::internal::CaptureStdout();
    // The optional look-up returns the same null as the one below and differs only in staying
    // silent, so the log is checked as well as the result.
    EXPECT_EQ(nullptr, manager.GetBuiltinMonoClass("NoSuchEngineClass", true));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, log.find("NoSuchEngineClass"));

    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, manager.GetBuiltinMonoClass("NoSuchEngineClass"));
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("Mono Class NoSuchEngineClass couldn't be found! This might lead to random crashes later on!"));
}

namespace
{
// A scratch "Managed" folder: loads the manager's assemblies with one more name appended, from
// that folder, and gives the manager its names and folders back afterwards.
class ScratchManagedFolder
{
public:
    ScratchManagedFolder()
    {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and not a pointer to a literal. The member then keeps its own copy.
        char pattern[] = "/tmp/korva-managed-XXXXXX";
        m_Folder = mkdtemp(pattern);
    }
    // Removes the folder with whatever a test has put in it, so tests need no clean-up of their
    // own files.
    ~ScratchManagedFolder() { std::filesystem::remove_all(m_Folder); }

    const std::string& Folder() const { return m_Folder; }

    // Loads the masked assemblies of the names plus extra; answers whether any failed, with
    // what the loading printed.
    bool LoadWith(const char* extra, const std::vector<size_t>& loaded, std::string& log)
    {
        MonoManager& manager = MonoTestEnvironment::Manager();
        // Names and paths are saved as copies, because the setters below overwrite what the
        // getters refer to.
        const MonoManager::AssemblyNames savedNames = manager.GetAssemblyNames();
        const MonoPathList savedPaths = MonoPathContainer::GetMonoPaths();
        MonoManager::AssemblyNames names = savedNames;
        // The environment lists five names, so the extra one lands at index 5, the bit that the
        // tests pass.
        names.push_back(extra);
        manager.SetAssemblyNames(names);
        // From here every listed name resolves inside the scratch folder, the real game assemblies
        // too, and those have no file there. A test therefore sets only the bit of its extra name,
        // or that of the engine while it is already loaded.
        MonoPathContainer::SetMonoPaths(MonoPathList { m_Folder });
        MonoManager::AssemblyMask mask(names.size(), false);
        for (size_t index : loaded)
            mask[index] = true;
        testing::internal::CaptureStdout();
        const bool failed = manager.LoadAssemblies(mask);
        log = testing::internal::GetCapturedStdout();
        // Names and paths are restored but the images are not. Entries whose bits were clear stay
        // null until the caller loads the available assemblies again.
        MonoPathContainer::SetMonoPaths(savedPaths);
        manager.SetAssemblyNames(savedNames);
        return failed;
    }

private:
    std::string m_Folder;
};
}

TEST(MonoManager, UnreadableGameAssemblyFailsAloneWithItsMessages)
{
    MonoManager& manager = MonoTestEnvironment::Manager();
    std::string log;
    bool failed = false;
    {
        // The inner scope deletes the scratch folder before the checks, so log and failed are
        // declared outside it. The results must not depend on the file still being there.
        ScratchManagedFolder managed;
        FILE* broken = fopen((managed.Folder() + "/Broken.dll").c_str(), "wb");
        ASSERT_NE(nullptr, broken);
        // The file has content, so it passes the check for a missing or empty file and fails for
        // what it contains.
        fputs("not an assembly", broken);
        fclose(broken);
        // The engine assembly is loaded already and stays; entries of clear bits are emptied.
        failed = managed.LoadWith("Broken.dll", { 0, 5 }, log);
    }

    EXPECT_TRUE(failed);
    // The runtime's reason follows the name.
    EXPECT_NE(std::string::npos, log.find("Failed loading assembly Managed/Broken.dll: ")) << log;
    EXPECT_NE(std::string::npos, log.find("Loading script assembly \"Managed/Broken.dll\" failed!")) << log;
    // Index 5 made the list grow to six. Entry 5 is null because its load failed, entry 4 because
    // its bit was clear, and entry 0 keeps its image because a loaded engine is skipped.
    ASSERT_EQ(6u, manager.GetScriptImages().size());
    EXPECT_EQ(nullptr, manager.GetScriptImages()[5]);
    EXPECT_EQ(nullptr, manager.GetScriptImages()[4]);
    EXPECT_NE(nullptr, manager.GetScriptImages()[0]);
    // Loads the game assemblies again from the restored folder for the tests that follow. The mask
    // now has five entries, so the sixth image entry is not touched.
    manager.LoadAssemblies(manager.GetAvailableDllAssemblyMask());
    EXPECT_NE(nullptr, manager.GetScriptImages()[4]);
}

TEST(MonoManager, AssemblyNamesOutsideManagedOrNamingFoldersAreRefused)
{
    ScratchManagedFolder managed;
    // The folder and the pipe both exist under acceptable names, so they get past the name check
    // and have to be turned away when the file is read.
    std::filesystem::create_directory(managed.Folder() + "/Folder.dll");
    ASSERT_EQ(0, mkfifo((managed.Folder() + "/Pipe.dll").c_str(), 0600));
    const struct
    {
        const char* name;
        const char* message;
    } cases[] = {
        { "", "The assembly name \"\" is refused: it is empty." },
        { ".", "The assembly name \".\" is refused: it names a folder." },
        { "Sub/", "The assembly name \"Sub/\" is refused: it names a folder." },
        { "../GameScripts.dll", "The assembly name \"../GameScripts.dll\" is refused: it holds a \"..\" component." },
        { "/usr/lib/mono/4.5/mscorlib.dll", "is refused: it is an absolute path." },
        // A name that resolves to a folder opens, but is not a file to read (the engine assembly is
        // always loaded, whatever the file system says of its name).
        { "Folder.dll", "Failed loading assembly Managed/Folder.dll: the file is missing, empty or not a file" },
        // A pipe with no writer would block a plain open for ever.
        { "Pipe.dll", "Failed loading assembly Managed/Pipe.dll: the file is missing, empty or not a file" },
    };
    for (const auto& refused : cases)
    {
        SCOPED_TRACE(refused.name);
        std::string log;
        // The bit is set by hand, which goes around GetAvailableDllAssemblyMask; that mask would
        // have left out the folder and the pipe, and their loading would not be tried. As only bit
        // 5 is set, each pass also empties entries 0 to 4, the engine's included.
        EXPECT_TRUE(managed.LoadWith(refused.name, { 5 }, log));
        EXPECT_NE(std::string::npos, log.find(refused.message)) << log;
        // The closing line is expected in every case, whether the name was refused or the file
        // could not be read.
        EXPECT_NE(std::string::npos, log.find("failed!")) << log;
    }
    MonoManager& manager = MonoTestEnvironment::Manager();
    // Brings back the engine and the game assemblies that the loop emptied, so that later tests
    // find their classes.
    manager.LoadAssemblies(manager.GetAvailableDllAssemblyMask());
    EXPECT_NE(nullptr, manager.GetScriptImages()[4]);
}

TEST(MonoManager, SecondReloadIsReportedAndCarriedOut)
{
    MonoManager& manager = MonoTestEnvironment::Manager();
    testing::internal::CaptureStdout();
    const int result = manager.ReloadAssembly(manager.GetAvailableDllAssemblyMask());
    const std::string log = testing::internal::GetCapturedStdout();
    // The complaint about a repeated call is only a message: the result still reports that
    // everything loaded, and the completion line checked below shows that the second half ran.
    EXPECT_EQ(MonoManager::kEverythingLoaded, result);
    EXPECT_NE(std::string::npos, log.find("Reload Assembly may not be called multiple times in the player")) << log;
    EXPECT_NE(std::string::npos, log.find("- Completed reload")) << log;
    // Finding a game class again shows that the images were filled anew after the caches had been
    // dropped.
    EXPECT_NE(nullptr, manager.GetMonoClass("RegistryDerived", "GameScripts"));
}

TEST(MonoManager, Version1AssemblyNamesAreConverted)
{
    // In the first row "Y.dll" is overwritten as entry 1 and then comes back from the custom set.
    // In the second the list has one name, so no slots are rewritten and the DLL is only appended.
    // In the third, entry 2 keeps its place and nothing is added.
    const struct
    {
        const char* name;
        MonoManager::AssemblyNames stored;
        MonoManager::CustomDllSet customDlls;
        MonoManager::AssemblyNames expected;
    } cases[] = {
        { "two names", { "X.dll", "Y.dll" }, { "Y.dll", "Z.dll" }, { "KorvaEngine.dll", "", "Y.dll", "Z.dll" } },
        { "one name", { "X.dll" }, { "Y.dll" }, { "X.dll", "Y.dll" } },
        { "no custom DLLs", { "A.dll", "B.dll", "C.dll" }, {}, { "KorvaEngine.dll", "", "C.dll" } },
    };
    for (const auto& row : cases)
    {
        // The conversion changes the list in place, so it works on a copy and leaves the constant
        // table as it is.
        MonoManager::AssemblyNames names = row.stored;
        MonoManager::ConvertVersion1AssemblyNames(names, row.customDlls);
        EXPECT_EQ(row.expected, names) << row.name;
    }
}
