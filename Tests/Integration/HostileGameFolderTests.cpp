// Games whose scripts and data push the player where games crashed it: destroys from OnDestroy
// that reach an ancestor or each other, long forward chains of script references, a hierarchy
// 65,536 game objects deep, scripts that recurse through the engine without end, stored links
// between game objects, components and transforms that the other side does not return, and
// games that never quit, stopped with signals. Each is a copy of the sample game's folder with a first
// level of its own, played in batch mode by the player (KORVA_TEST_PLAYER, when set, names
// another build of it, such as the address sanitizer's).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Tests/Framework/GameFolderPlays.h"
#include "Tests/Framework/PlayerRun.h"
#include "Tests/Framework/TestBuildFolder.h"
#include "Tests/Framework/WaitUntil.h"
#include "Tests/Integration/PlayableGameFolderTest.h"
#include "Tests/Integration/SampleGameLogChecks.h"
#include "Tools/DataFolderBuilder/DataFileFieldChange.h"
#include "Tools/DataFolderBuilder/ScriptedGameData.h"

namespace fs = std::filesystem;

namespace
{
const char kAssembly[] = "HostileScripts.dll";

// A game that never quits is killed after this long.
const int kHostilePlayBoundSeconds = 240;

// What every run's log must not hold: the runtime's end of a crashed thread, a sanitizer report.
const char* const kCrashMarks[] = { "Stack overflow in unmanaged", "ERROR: AddressSanitizer", "runtime error:", "Native stacktrace" };

// The end of a long log, where a failure shows.
std::string Tail(const std::string& log)
{
    const size_t kShown = 6000;
    return log.size() > kShown ? log.substr(log.size() - kShown) : log;
}

ScriptedGameObject Node(const char* name, int parent, int script, std::vector<ScriptFieldReference> references = {})
{
    ScriptedGameObject gameObject;
    gameObject.name = name;
    gameObject.parent = parent;
    gameObject.script = script;
    gameObject.references = std::move(references);
    return gameObject;
}

class HostileGameFolder : public PlayableGameFolderTest
{
protected:
    void SetUp() override { MakeGameFolder(kAssembly); }

    void Write(const ScriptedLevel& level) { ASSERT_TRUE(WriteScriptedGameData(m_Game + "/Data", level)); }

    // The console game, asking for the start-up dialog at every launch.
    void WriteConsoleGameAskingForTheDialog()
    {
        ScriptedLevel level;
        level.assembly = kAssembly;
        level.scriptClasses = { "ReportsToTheConsole" };
        level.gameObjects.push_back(Node("Reporter", -1, 0));
        level.displayResolutionDialog = 1;
        Write(level);
    }

    std::string LogFile() const { return m_Folder + "/player.log"; }

    pid_t Start() { return StartBatchmodePlayer(m_Game + "/KorvaPlayer", m_Folder, m_Folder + "/home", LogFile(), m_Folder + "/output.txt"); }

    bool LogHolds(const std::string& line) const { return ReadPlayerLog(LogFile()).find(line) != std::string::npos; }

    // Waits a bounded time for the process to end, calling poke before each look; a process that
    // does not end is killed. False when it had to be.
    static bool WaitForExit(pid_t pid, int& status, const std::function<void()>& poke = [] {})
    {
        const bool ended = WaitUntil([&] {
            poke();
            return waitpid(pid, &status, WNOHANG) == pid;
        }, 120.0);
        if (!ended)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        return ended;
    }

    // A level of one root game object with the script.
    void WriteOneScript(const char* script, const char* name)
    {
        ScriptedLevel level;
        level.assembly = kAssembly;
        level.scriptClasses = { script };
        level.gameObjects.push_back(Node(name, -1, 0));
        Write(level);
    }

    static void ExpectNoCrash(const std::string& log)
    {
        for (const char* mark : kCrashMarks)
            EXPECT_EQ(log.find(mark), std::string::npos) << mark << "\n" << log;
    }
};
}

// The sample game as it is, in a window where there is a display: both levels, every frame drawn,
// until its script quits.
TEST_F(HostileGameFolder, TheSampleGamePlaysBothLevelsUntilItQuits)
{
    std::string log;
    EXPECT_EQ(Play(log, kHostilePlayBoundSeconds, getenv("DISPLAY") != nullptr), 0) << log;
    ExpectNoCrash(log);
    EXPECT_NE(log.find("SampleFinisher Update 3"), std::string::npos) << log;
    EXPECT_NE(log.find("SampleFinisher OnApplicationQuit"), std::string::npos) << log;
}

// The started player has its developer console: an error a script logs shows it (drawn in the
// window where there is a display).
TEST_F(HostileGameFolder, AnErrorLoggedByAScriptShowsTheDeveloperConsole)
{
    WriteOneScript("ReportsToTheConsole", "Reporter");
    std::string log;
    EXPECT_EQ(Play(log, kHostilePlayBoundSeconds, getenv("DISPLAY") != nullptr), 0) << log;
    ExpectNoCrash(log);
    EXPECT_NE(log.find("console visible before the error: False"), std::string::npos) << log;
    EXPECT_NE(log.find("an error for the console"), std::string::npos) << log;
    EXPECT_NE(log.find("console visible after the error: True"), std::string::npos) << log;
}

// A game that asks for the start-up dialog at every launch does not get it in batch mode: it
// plays and quits (the dialog would wait for the user).
TEST_F(HostileGameFolder, BatchModeSkipsTheStartUpDialog)
{
    WriteConsoleGameAskingForTheDialog();
    std::string log;
    EXPECT_EQ(Play(log, kHostilePlayBoundSeconds), 0) << log;
    EXPECT_NE(log.find("console visible after the error: True"), std::string::npos) << log;
}

// A windowed game that asks for the start-up dialog at every launch: the dialog shows on the
// player's display and a click on Play (from a process beside it) lets the start-up go on. The
// player then makes its own device after the dialog released its own: the game plays, its console
// takes the script's error, and it quits.
TEST_F(HostileGameFolder, AfterTheStartUpDialogThePlayerMakesItsOwnDeviceAndPlays)
{
    if (getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";
    WriteConsoleGameAskingForTheDialog();
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    const std::string script = m_Folder + "/run.sh";
    std::ofstream(script) << "'" << m_Game << "/KorvaPlayer' -logfile '" << LogFile() << "' </dev/null >'" << m_Folder << "/output.txt' 2>&1 &\n"
                          << "player=$!\n'" << self << "' --gtest_filter=ConfigurationDialogClicker.DISABLED_ClicksPlay --gtest_also_run_disabled_tests >'"
                          << m_Folder << "/clicker.txt' 2>&1\n"
                          << "echo $? >'" << m_Folder << "/clicked'\nwait $player\n";
    const std::string command = "cd '" + m_Folder + "' && env HOME='" + m_Folder + "/home' " + OwnDisplayCommand() + " timeout -s KILL 240 sh '" + script + "'";
    std::string log;
    const int status = RunPlayerCommand(command, LogFile(), log);
    log += ReadPlayerLog(m_Folder + "/output.txt");
    EXPECT_EQ(0, status) << log;
    EXPECT_EQ("0\n", ReadPlayerLog(m_Folder + "/clicked")) << ReadPlayerLog(m_Folder + "/clicker.txt");
    ExpectNoCrash(log);
    EXPECT_NE(log.find("console visible after the error: True"), std::string::npos) << log;
}

// A windowed game that asks for the start-up dialog at every launch does not get it while its run
// is recorded for a replay: with nobody to answer the dialog, it plays and quits, and its console
// takes the script's error.
TEST_F(HostileGameFolder, ARecordedRunSkipsTheStartUpDialog)
{
    if (getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";
    WriteConsoleGameAskingForTheDialog();
    const std::string logs = m_Folder + "/home/Library/Logs/Korva";
    const std::string reproduction = m_Folder + "/reproduction";
    std::filesystem::create_directories(logs);
    std::filesystem::create_directories(reproduction);
    std::ofstream(logs + "/GlobalPlaybackInstructions.log") << reproduction << "\n-recordInput\n";
    // A dialog shown would wait for ever: the bound ends such a run as a failure (a sanitizer
    // build takes its time).
    const std::string command = "cd '" + m_Folder + "' && env HOME='" + m_Folder + "/home' " + OwnDisplayCommand() + " timeout -s KILL 240 '" + m_Game
        + "/KorvaPlayer' </dev/null >'" + m_Folder + "/output.txt' 2>&1";
    std::string log;
    const int status = RunPlayerCommand(command, reproduction + "/PlayerComplete.log", log);
    log += ReadPlayerLog(m_Folder + "/output.txt");
    EXPECT_EQ(0, status) << log;
    ExpectNoCrash(log);
    EXPECT_NE(log.find("console visible after the error: True"), std::string::npos) << log;
}

namespace
{
// A driver (named "<how> <target> <names to check>") and the game objects it destroys.
struct DestroyCase
{
    const char* name;
    std::vector<std::string> scripts;
    std::vector<ScriptedGameObject> gameObjects;
    std::vector<const char*> destroyedOnce;
    const char* extraLine;
};

}

// Script classes by index: 0 the driver, 1 logs, 2 destroys its parent, 3 its grandparent,
// 4 the game object it references, 5 its own game object.
TEST_F(HostileGameFolder, DestroysFromOnDestroyEndWithEveryObjectGoneAndEachOnDestroyOnce)
{
    const std::vector<std::string> scripts = { "DestroyDriver", "LogsOnDestroy", "DestroysParentOnDestroy", "DestroysGrandparentOnDestroy", "DestroysOtherOnDestroy",
        "DestroysOwnGameObjectOnDestroy" };
    const DestroyCase cases[] = {
        { "a child destroys its parent, immediately", scripts,
            { Node("Immediate C P C", -1, 0), Node("P", -1, 1), Node("C", 1, 2) }, { "P", "C" }, nullptr },
        { "a child destroys its parent, delayed", scripts,
            { Node("Delayed C P C", -1, 0), Node("P", -1, 1), Node("C", 1, 2) }, { "P", "C" }, nullptr },
        { "a child destroys its grandparent", scripts,
            { Node("Immediate C G P C", -1, 0), Node("G", -1, 1), Node("P", 1, 1), Node("C", 2, 3) }, { "G", "P", "C" }, nullptr },
        { "the parent is destroyed and its child destroys it again", scripts,
            { Node("Immediate P P C", -1, 0), Node("P", -1, 1), Node("C", 1, 2) }, { "P", "C" },
            "Destroying object multiple times" },
        { "a ring, the child first", scripts,
            { Node("Immediate B A B", -1, 0), Node("A", -1, 4, { { "other", 2 } }), Node("B", 1, 4, { { "other", 1 } }) }, { "A", "B" }, nullptr },
        { "a ring, the parent first", scripts,
            { Node("Immediate A A B", -1, 0), Node("A", -1, 4, { { "other", 2 } }), Node("B", 1, 4, { { "other", 1 } }) }, { "A", "B" }, nullptr },
        { "a script component destroyed alone destroys its own game object", scripts,
            { Node("Component S S", -1, 0), Node("S", -1, 5) }, { "S" }, nullptr },
        { "a level unload whose destroys reach parents and other roots", scripts,
            { Node("LoadLevel", -1, 0), Node("P", -1, 1), Node("C", 1, 2), Node("X", -1, 4, { { "other", 4 } }), Node("Y", -1, 4, { { "other", 3 } }) },
            { "P", "C", "X", "Y" }, "SampleFinisher quits" },
    };
    for (const DestroyCase& destroy : cases)
    {
        SCOPED_TRACE(destroy.name);
        TearDown();
        SetUp();
        ScriptedLevel level;
        level.assembly = kAssembly;
        level.scriptClasses = destroy.scripts;
        level.gameObjects = destroy.gameObjects;
        level.laterLevels = { "Assets/Samples/Harbour.scene" };
        level.laterScripts = { { "sharedassets1.assets", 2, "SampleGame.dll" } };
        Write(level);

        std::string log;
        EXPECT_EQ(Play(log, kHostilePlayBoundSeconds), 0) << log;
        ExpectNoCrash(log);
        for (const char* name : destroy.destroyedOnce)
        {
            EXPECT_EQ(CountOf(log, std::string("OnDestroy ") + name + "\n"), 1u) << name << "\n" << log;
            if (destroy.extraLine == nullptr || std::string(destroy.extraLine) != "SampleFinisher quits")
            {
                EXPECT_NE(log.find(std::string("DestroyDriver sees ") + name + " gone"), std::string::npos) << name << "\n" << log;
            }
        }
        if (destroy.extraLine != nullptr)
        {
            EXPECT_NE(log.find(destroy.extraLine), std::string::npos) << log;
        }
    }
}

namespace
{
// One stored number of a data file of the game set to a value, as another writer could store
// it: the object by its path ID, the field by its path of names. The lines are parts of the
// lines the player must log once each.
struct StoredLinkChange
{
    const char* name;
    const char* file;
    int32_t pathID;
    const char* field;
    double value;
    std::vector<const char*> lines;
};

// The sample's second level, "level0": the game object "Finisher" at path ID 10 with its
// Transform and script component after it, "Frame Logger" at 20, 21 and 22.
const int kFinisher = 10;
const int kFrameLogger = 20;
// The first level of the hierarchy game (ScriptedGameData): the driver, then P, its child C and
// the root Q, each a game object with its Transform and script component after it.
const int kParent = 103;
const int kChild = 106;
const int kOtherRoot = 109;
}

// Each change breaks one link that the object at its other end does not return: a component
// list entry whose component names another game object (or none), a father that does not list
// its child, a child entry whose child names another father. The entry or reference is dropped
// with one line naming the file, the object and the field; the game plays both levels and quits.
TEST_F(HostileGameFolder, AStoredLinkThatTheOtherSideDoesNotReturnIsDroppedWithOneLineAndTheGamePlaysOn)
{
    const StoredLinkChange sampleChanges[] = {
        { "a script component whose game object is null", "level0", kFrameLogger + 2, "m_GameObject.m_PathID", 0,
            { "level0: GameObject 'Frame Logger': m_Component[1] names a MonoBehaviour whose m_GameObject names no game object; the entry is dropped." } },
        { "a script component whose game object is missing", "level0", kFrameLogger + 2, "m_GameObject.m_PathID", 9999,
            { "level0: GameObject 'Frame Logger': m_Component[1] names a MonoBehaviour whose m_GameObject names no game object; the entry is dropped." } },
        { "a script component whose game object is another", "level0", kFrameLogger + 2, "m_GameObject.m_PathID", kFinisher,
            { "level0: GameObject 'Frame Logger': m_Component[1] names a MonoBehaviour whose m_GameObject is the game object 'Finisher'; the entry is dropped.",
                "level0: MonoBehaviour 'Finisher': m_GameObject names the game object 'Finisher', which does not list the component; the component is dropped." } },
        { "a game object listing another game object's Transform", "level0", kFinisher, "m_Component[0].second.m_PathID", kFrameLogger + 1,
            { "level0: GameObject 'Finisher': m_Component[0] names a Transform whose m_GameObject is the game object 'Frame Logger'; the entry is dropped.",
                "level0: Transform 'Finisher': m_GameObject names the game object 'Finisher', which does not list the component; the component is dropped." } },
        { "a father that does not list its child", "level0", kFinisher + 1, "m_Father.m_PathID", kFrameLogger + 1,
            { "level0: Transform 'Finisher': m_Father names the transform 'Frame Logger', which does not list it; the transform has no father." } },
    };
    const StoredLinkChange hierarchyChanges[] = {
        { "a child whose father is another root", "mainData", kChild + 1, "m_Father.m_PathID", kOtherRoot + 1,
            { "CheckConsistency: Transform child has another parent",
                "mainData: Transform 'C': m_Father names the transform 'Q', which does not list it; the transform has no father." } },
        { "a father whose child entry names another root", "mainData", kParent + 1, "m_Children[0].m_PathID", kOtherRoot + 1,
            { "CheckConsistency: Transform child has another parent",
                "mainData: Transform 'C': m_Father names the transform 'P', which does not list it; the transform has no father." } },
        { "a game object listing its child's Transform", "mainData", kParent, "m_Component[0].second.m_PathID", kChild + 1,
            { "mainData: GameObject 'P': m_Component[0] names a Transform whose m_GameObject is the game object 'C'; the entry is dropped.",
                "mainData: Transform 'P': m_GameObject names the game object 'P', which does not list the component; the component is dropped." } },
    };
    // The plays run a few at once, each in a game folder of its own: the sample game's rows
    // change its level, the hierarchy's rows a scripted level written first.
    const int sampleCount = (int)(sizeof(sampleChanges) / sizeof(sampleChanges[0]));
    const int count = sampleCount + (int)(sizeof(hierarchyChanges) / sizeof(hierarchyChanges[0]));
    auto changeOf = [&](int i) -> const StoredLinkChange& { return i < sampleCount ? sampleChanges[i] : hierarchyChanges[i - sampleCount]; };
    const std::vector<GameFolderPlay> plays = PlayEachGame(count, [&](int i, const std::string& game) {
        const StoredLinkChange& change = changeOf(i);
        if (i >= sampleCount)
        {
            ScriptedLevel level;
            level.assembly = kAssembly;
            level.scriptClasses = { "DestroyDriver", "LogsOnDestroy" };
            level.gameObjects = { Node("LoadLevel", -1, 0), Node("P", -1, 1), Node("C", 1, 1), Node("Q", -1, 1) };
            level.laterLevels = { "Assets/Samples/Harbour.scene" };
            level.laterScripts = { { "sharedassets1.assets", 2, "SampleGame.dll" } };
            if (!WriteScriptedGameData(game + "/Data", level))
                return false;
        }
        std::string error;
        const bool changed = ChangeStoredNumberInFile(game + "/Data/" + change.file, change.pathID, change.field, change.value, error);
        EXPECT_TRUE(changed) << change.name << ": " << error;
        return changed;
    }, kAssembly);
    for (int i = 0; i < count; ++i)
    {
        const StoredLinkChange& change = changeOf(i);
        SCOPED_TRACE(change.name);
        const std::string& log = plays[(size_t)i].log;
        const int status = plays[(size_t)i].status;
        EXPECT_TRUE(status == 0 || status == 1) << "status " << status << "\n" << Tail(log);
        ExpectNoCrash(log);
        for (const char* line : change.lines)
            EXPECT_EQ(CountOf(log, line), 1u) << line << "\n" << Tail(log);
        EXPECT_NE(log.find("SampleFinisher quits"), std::string::npos) << Tail(log);
    }
}

// The head, then the links in file order, each referencing the next: every reference points
// forward, to an object read after it.
TEST_F(HostileGameFolder, AForwardChainOfTenThousandScriptReferencesLoadsWithEveryFieldSetBeforeAwake)
{
    const int kLinks = 10000;
    ScriptedLevel level;
    level.assembly = kAssembly;
    level.scriptClasses = { "ChainHead", "Link" };
    level.gameObjects.push_back(Node("Head", -1, 0, { { "first", 1 } }));
    for (int i = 0; i < kLinks; ++i)
        level.gameObjects.push_back(Node("Link", -1, 1, { { "next", i + 1 < kLinks ? i + 2 : -1 } }));
    Write(level);

    std::string log;
    EXPECT_EQ(Play(log, kHostilePlayBoundSeconds), 0) << Tail(log);
    ExpectNoCrash(log);
    EXPECT_NE(log.find("ChainHead reaches 10000 links, 9999 had their next link in Awake"), std::string::npos) << Tail(log);
}

TEST_F(HostileGameFolder, AHierarchy65536DeepLoadsTakesABroadcastAndIsDestroyed)
{
    const int kDepth = 65536;
    const int kReceiverSpacing = 4096;
    ScriptedLevel level;
    level.assembly = kAssembly;
    level.scriptClasses = { "DeepHierarchyDriver", "Pinged" };
    level.gameObjects.push_back(Node("Driver", -1, 0));
    int receivers = 0;
    for (int i = 0; i < kDepth; ++i)
    {
        const bool receiver = i % kReceiverSpacing == kReceiverSpacing - 1;
        receivers += receiver ? 1 : 0;
        level.gameObjects.push_back(Node(i == 0 ? "Node" : "Deeper", i == 0 ? -1 : i, receiver ? 1 : -1));
    }
    Write(level);

    std::string log;
    EXPECT_EQ(Play(log, kHostilePlayBoundSeconds), 0) << log;
    ExpectNoCrash(log);
    const std::string pinged = "DeepHierarchyDriver pinged " + std::to_string(receivers) + " of " + std::to_string(receivers);
    EXPECT_NE(log.find(pinged), std::string::npos) << log;
    EXPECT_NE(log.find("DeepHierarchyDriver sees the hierarchy gone"), std::string::npos) << log;
}

TEST_F(HostileGameFolder, ScriptsRecursingThroughTheEngineGetAStackOverflowExceptionAndTheGamePlaysOn)
{
    const char* const modes[] = { "SendMessage", "SendMessageUpwards", "BroadcastMessage", "Instantiate", "AddComponent", "NewChild" };
    for (const char* mode : modes)
    {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        WriteOneScript("RecursionDriver", mode);

        std::string log;
        EXPECT_EQ(Play(log, kHostilePlayBoundSeconds), 0) << Tail(log);
        ExpectNoCrash(log);
        // Raised once, into the deepest script, whose caller goes on.
        EXPECT_EQ(CountOf(log, "StackOverflowException: The script recursed through engine calls"), 1u) << Tail(log);
        EXPECT_NE(log.find(std::string("RecursionDriver survived ") + mode), std::string::npos) << Tail(log);
    }
}

TEST_F(HostileGameFolder, ATerminationSignalQuitsAsApplicationQuitDoes)
{
    const int signals[] = { SIGTERM, SIGINT };
    for (int signalNumber : signals)
    {
        SCOPED_TRACE(signalNumber);
        TearDown();
        SetUp();
        WriteOneScript("PlaysOn", "Player");

        const pid_t pid = Start();
        ASSERT_GT(pid, 0);
        const bool playing = WaitUntil([&] { return LogHolds("PlaysOn is playing"); }, 120.0);
        kill(pid, signalNumber);
        int status = 0;
        const bool ended = WaitForExit(pid, status);
        const std::string log = ReadPlayerLog(LogFile()) + ReadPlayerLog(m_Folder + "/output.txt");
        EXPECT_TRUE(playing) << log;
        EXPECT_TRUE(ended) << log;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << log;
        EXPECT_NE(log.find("PlaysOn OnApplicationQuit"), std::string::npos) << log;
        ExpectNoCrash(log);
    }
}

// A script's screen and quality requests in batch mode, with a display at hand: nothing is made
// for them (a window's context once ended the player with an X error), and the game plays on.
TEST_F(HostileGameFolder, ScreenAndQualityRequestsInBatchModeMakeNoWindow)
{
    WriteOneScript("AsksForAnotherScreen", "Asker");
    std::string log;
    EXPECT_EQ(Play(log, kHostilePlayBoundSeconds), 0) << log;
    ExpectNoCrash(log);
    EXPECT_NE(log.find("AsksForAnotherScreen sees 640 x 480, full screen False"), std::string::npos) << log;
}

// A script setting the sync count to 0, 1 and 2 in batch mode where a display is set: each value
// is kept, the headless context takes none, and the frames are paced by the clock instead.
TEST_F(HostileGameFolder, EverySyncCountAScriptSetsInBatchModeIsKeptAndPacesTheFrames)
{
    WriteOneScript("StepsThroughEverySyncCount", "Stepper");
    std::string log;
    EXPECT_EQ(Play(log, kHostilePlayBoundSeconds), 0) << log;
    ExpectNoCrash(log);
    for (const char* line : { "set 0, reads 0", "set 1, reads 1", "set 2, reads 2" })
        EXPECT_NE(log.find(std::string("StepsThroughEverySyncCount ") + line), std::string::npos) << line << "\n" << log;
    // Three frames at 30 a second take 100 ms, less what the first frame's work took beyond the
    // last one's; unpaced they took a few.
    const std::string took = "StepsThroughEverySyncCount took ";
    const size_t at = log.find(took);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_GE(atoi(log.c_str() + at + took.size()), 70) << log.substr(at, 64);
}

// The first signal cannot be served while a script never returns from its frame; the next one
// ends the process with the signal's own default.
TEST_F(HostileGameFolder, ASecondTerminationSignalEndsAHungPlayerAtOnce)
{
    WriteOneScript("HangsInAFrame", "Hanger");

    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    const bool hung = WaitUntil([&] { return LogHolds("HangsInAFrame hangs"); }, 120.0);
    // Signals of one kind do not queue: they are sent until one arrives after the first was served.
    int status = 0;
    const bool ended = WaitForExit(pid, status, [pid] { kill(pid, SIGTERM); });
    EXPECT_TRUE(hung) << ReadPlayerLog(LogFile());
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}
