// KorvaGameFolderFuzzer: plays mutated copies of a game folder for a bounded time. Each run
// changes one of the game's data files or assemblies (a flipped bit, a 4-byte word set to an
// extreme value, a cut, bytes spliced in from another file), plays the copy in batch mode and
// classifies the outcome. Exit status 0 or 1 is sound; any other status, a signal or a load
// that never ends is a fault. A player still running at the watchdog's bound is asked by the
// debugger where its main thread is: in the frame loop it is a game that never quits (sound),
// anywhere else a stuck load (a fault). Runs that found a fault are written as seed lines, and
// the seed file's lines are replayed first. A fault counts the same whichever file was damaged,
// an assembly included: the player checks its game's assemblies before the script runtime opens them.
// --files names the files to mutate (comma-separated, relative to the game folder) in place of the
// game's data files and assemblies, for a game whose own data lies in few of them.
//   KorvaGameFolderFuzzer --game <folder> --work <folder> [--seconds N] [--seeds <file>]
//                         [--new-seeds <file>] [--jobs N] [--watchdog N] [--seed N] [--files <list>]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The files of a game folder that a mutation changes by default, relative to the folder.
const char* const kMutatedFiles[] = {
    "Data/mainData",
    "Data/level0",
    "Data/sharedassets0.assets",
    "Data/sharedassets1.assets",
    "Data/Managed/KorvaEngine.dll",
    "Data/Managed/SampleGame.dll",
};

// Values a stored count, size, offset or float is least ready for.
const uint32_t kExtremeWords[] = { 0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, 0x7FFFFFFEu, 0x00010000u,
    0x7FC00000u /* NaN */, 0x7F800000u /* infinity */, 0xFF800000u /* minus infinity */, 0x7F7FFFFFu /* largest float */ };

// One mutation, written and read as a seed line: "<file> <kind> <offset> <value> [<source file>]".
struct Mutation
{
    std::string file;
    std::string kind;  // flip, word, truncate, splice
    uint64_t offset = 0;
    uint64_t value = 0;  // bit, word, new length or splice length
    std::string source;  // splice: the file whose bytes are copied in, from the same offset
    uint64_t sourceOffset = 0;

    std::string ToLine() const
    {
        std::ostringstream line;
        line << file << ' ' << kind << ' ' << offset << ' ' << value;
        if (kind == "splice")
            line << ' ' << source << ' ' << sourceOffset;
        return line.str();
    }

    static bool FromLine(const std::string& text, Mutation& mutation)
    {
        std::istringstream line(text);
        if (!(line >> mutation.file >> mutation.kind >> mutation.offset >> mutation.value))
            return false;
        if (mutation.kind == "splice" && !(line >> mutation.source >> mutation.sourceOffset))
            return false;
        return mutation.kind == "flip" || mutation.kind == "word" || mutation.kind == "truncate" || mutation.kind == "splice";
    }
};

enum Outcome
{
    kPlayed,
    kRefused,
    kNeverQuits,
    kOtherStatus,
    kSignal,
    kStuckLoad,
    kOutcomeCount
};

const char* const kOutcomeNames[kOutcomeCount] = { "exit 0", "exit 1", "frame loop at the watchdog", "other exit status", "signal", "stuck load" };

bool IsFault(Outcome outcome)
{
    return outcome == kOtherStatus || outcome == kSignal || outcome == kStuckLoad;
}

typedef std::vector<uint8_t> Bytes;

bool ReadBytes(const fs::path& path, Bytes& bytes)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return true;
}

bool WriteBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    return (bool)stream;
}

// The files mutations change and the pristine bytes of each, read once.
std::vector<std::string> gMutatedFiles(std::begin(kMutatedFiles), std::end(kMutatedFiles));
std::map<std::string, Bytes> gPristine;

Bytes Apply(const Mutation& mutation)
{
    Bytes bytes = gPristine[mutation.file];
    if (bytes.empty())
        return bytes;
    if (mutation.kind == "flip")
        bytes[mutation.offset % bytes.size()] ^= (uint8_t)(1u << (mutation.value % 8));
    else if (mutation.kind == "word")
    {
        const size_t at = (size_t)(mutation.offset % bytes.size());
        const uint32_t word = (uint32_t)mutation.value;
        for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
            bytes[at + i] = (uint8_t)(word >> (8 * i));
    }
    else if (mutation.kind == "truncate")
        bytes.resize((size_t)(mutation.value % bytes.size()));
    else if (mutation.kind == "splice")
    {
        const Bytes& source = gPristine[mutation.source];
        if (!source.empty())
        {
            const size_t at = (size_t)(mutation.offset % bytes.size());
            const size_t from = (size_t)(mutation.sourceOffset % source.size());
            const size_t length = std::min<size_t>({ (size_t)mutation.value, bytes.size() - at, source.size() - from });
            std::memcpy(bytes.data() + at, source.data() + from, length);
        }
    }
    return bytes;
}

Mutation RandomMutation(std::mt19937_64& random)
{
    const size_t fileCount = gMutatedFiles.size();
    Mutation mutation;
    mutation.file = gMutatedFiles[random() % fileCount];
    const uint64_t size = std::max<uint64_t>(1, gPristine[mutation.file].size());
    // Headers and tables lie at the start of a data file: half the offsets fall in its first KB.
    mutation.offset = (random() % 2 == 0) ? random() % std::min<uint64_t>(size, 1024) : random() % size;
    switch (random() % 4)
    {
        case 0:
            mutation.kind = "flip";
            mutation.value = random() % 8;
            break;
        case 1:
            mutation.kind = "word";
            mutation.value = kExtremeWords[random() % (sizeof(kExtremeWords) / sizeof(kExtremeWords[0]))];
            mutation.offset &= ~(uint64_t)3;
            break;
        case 2:
            mutation.kind = "truncate";
            mutation.value = random() % size;
            break;
        default:
            mutation.kind = "splice";
            mutation.source = gMutatedFiles[random() % fileCount];
            mutation.sourceOffset = random() % std::max<uint64_t>(1, gPristine[mutation.source].size());
            mutation.value = 1 + random() % 256;
            break;
    }
    return mutation;
}

// Where the player's main thread is, from the debugger: true when it is in the frame loop and
// not inside a level load.
bool TraceIsInTheFrameLoop(pid_t pid)
{
    const std::string command = "timeout 60 gdb -p " + std::to_string(pid) + " -batch -nx -ex 'thread 1' -ex bt 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::string trace;
    char buffer[4096];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        trace += buffer;
    pclose(pipe);
    // No trace at all (the debugger cannot attach) tells nothing: the look counts as not in frames.
    const bool inFrames = trace.find("RunFramesUntilQuit") != std::string::npos || trace.find("PlayerLoop") != std::string::npos;
    const bool inLoad = trace.find("PreloadManager") != std::string::npos || trace.find("PreloadLevelOperation") != std::string::npos
        || trace.find("LoadFileCompletely") != std::string::npos || trace.find("IntegrateAllThreadedObjects") != std::string::npos;
    return inFrames && !inLoad;
}

// A frame can itself finish a background load, and the debugger may fail to attach on a busy
// machine: one look out of a few that finds the frame loop alone is enough, a stuck load never gives one.
bool MainThreadIsInTheFrameLoop(pid_t pid)
{
    for (int look = 0; look < 3; ++look)
        if (TraceIsInTheFrameLoop(pid))
            return true;
    return false;
}

struct Worker
{
    fs::path folder;
    std::string mutatedFile;
    pid_t pid = -1;
    Mutation mutation;
    std::chrono::steady_clock::time_point started;
};

// Restores the worker's copy, writes the mutated file and starts the player on the copy.
bool Start(Worker& worker, const Mutation& mutation)
{
    if (!worker.mutatedFile.empty())
        WriteBytes(worker.folder / worker.mutatedFile, gPristine[worker.mutatedFile]);
    worker.mutatedFile = mutation.file;
    worker.mutation = mutation;
    if (!WriteBytes(worker.folder / mutation.file, Apply(mutation)))
        return false;
    const std::string player = (worker.folder / "KorvaPlayer").string();
    const std::string log = (worker.folder / "player.log").string();
    const std::string home = (worker.folder / "home").string();
    worker.started = std::chrono::steady_clock::now();
    // The child's stdout would otherwise write out what the parent has buffered.
    fflush(stdout);
    worker.pid = fork();
    if (worker.pid == 0)
    {
        setenv("HOME", home.c_str(), 1);
        if (freopen("/dev/null", "r", stdin) == nullptr || freopen("/dev/null", "w", stdout) == nullptr || freopen("/dev/null", "w", stderr) == nullptr)
            _exit(126);
        execl(player.c_str(), player.c_str(), "-batchmode", "-logfile", log.c_str(), (char*)nullptr);
        _exit(127);
    }
    return worker.pid > 0;
}

std::string LastLogLine(const Worker& worker)
{
    std::ifstream stream(worker.folder / "player.log");
    std::string line;
    std::string last;
    while (std::getline(stream, line))
    {
        if (!line.empty())
            last = line;
    }
    return last;
}
}

int main(int argc, char** argv)
{
    std::string game;
    std::string work;
    std::string seedsFile;
    std::string newSeedsFile;
    double seconds = 180.0;
    double watchdogSeconds = 10.0;
    int jobs = 2;
    uint64_t seed = (uint64_t)std::chrono::system_clock::now().time_since_epoch().count();
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--game")
            game = value;
        else if (option == "--work")
            work = value;
        else if (option == "--seconds")
            seconds = atof(value.c_str());
        else if (option == "--seeds")
            seedsFile = value;
        else if (option == "--new-seeds")
            newSeedsFile = value;
        else if (option == "--jobs")
            jobs = std::max(1, atoi(value.c_str()));
        else if (option == "--watchdog")
            watchdogSeconds = atof(value.c_str());
        else if (option == "--seed")
            seed = strtoull(value.c_str(), nullptr, 10);
        else if (option == "--files")
        {
            gMutatedFiles.clear();
            std::istringstream list(value);
            for (std::string file; std::getline(list, file, ',');)
                if (!file.empty())
                    gMutatedFiles.push_back(file);
        }
    }
    if (game.empty() || work.empty() || gMutatedFiles.empty())
    {
        fprintf(stderr, "usage: KorvaGameFolderFuzzer --game <folder> --work <folder> [--seconds N] [--seeds <file>] [--new-seeds <file>] [--jobs N] [--watchdog N] [--seed N] [--files <list>]\n");
        return 2;
    }
    for (const std::string& file : gMutatedFiles)
    {
        if (!ReadBytes(fs::path(game) / file, gPristine[file]) || gPristine[file].empty())
        {
            fprintf(stderr, "KorvaGameFolderFuzzer: '%s' is missing from the game folder '%s'\n", file.c_str(), game.c_str());
            return 2;
        }
    }

    std::vector<Mutation> queued;
    if (!seedsFile.empty())
    {
        std::ifstream stream(seedsFile);
        std::string line;
        while (std::getline(stream, line))
        {
            Mutation mutation;
            // A seed of a file that is not mutated here is another game's.
            if (!line.empty() && line[0] != '#' && Mutation::FromLine(line, mutation) && gPristine.count(mutation.file) != 0 &&
                (mutation.kind != "splice" || gPristine.count(mutation.source) != 0))
                queued.push_back(mutation);
        }
    }
    const size_t replayed = queued.size();

    std::vector<Worker> workers((size_t)jobs);
    fs::remove_all(work);
    for (size_t i = 0; i < workers.size(); ++i)
    {
        workers[i].folder = fs::path(work) / ("copy" + std::to_string(i));
        fs::create_directories(workers[i].folder);
        fs::copy(game, workers[i].folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        fs::create_directories(workers[i].folder / "home");
    }

    std::mt19937_64 random(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    size_t counts[kOutcomeCount] = {};
    size_t runs = 0;
    std::vector<Mutation> faults;
    size_t nextQueued = 0;
    bool stopping = false;
    size_t running = 0;
    for (;;)
    {
        for (Worker& worker : workers)
        {
            if (worker.pid > 0 || stopping)
                continue;
            // Seeds are replayed whatever the time bound; new runs only inside it.
            if (nextQueued >= queued.size() && std::chrono::steady_clock::now() >= end)
                continue;
            const Mutation mutation = nextQueued < queued.size() ? queued[nextQueued++] : RandomMutation(random);
            if (Start(worker, mutation))
                ++running;
        }
        if (running == 0)
            break;

        for (Worker& worker : workers)
        {
            if (worker.pid <= 0)
                continue;
            int status = 0;
            const pid_t done = waitpid(worker.pid, &status, WNOHANG);
            Outcome outcome;
            if (done == worker.pid)
            {
                if (WIFSIGNALED(status))
                    outcome = kSignal;
                else if (WEXITSTATUS(status) == 0)
                    outcome = kPlayed;
                else if (WEXITSTATUS(status) == 1)
                    outcome = kRefused;
                else
                    outcome = kOtherStatus;
            }
            else if (std::chrono::steady_clock::now() - worker.started > std::chrono::duration<double>(watchdogSeconds))
            {
                const bool inFrames = MainThreadIsInTheFrameLoop(worker.pid);
                // The player may have ended while the debugger looked.
                if (waitpid(worker.pid, &status, WNOHANG) == worker.pid)
                {
                    outcome = WIFSIGNALED(status) ? kSignal : WEXITSTATUS(status) == 0 ? kPlayed : WEXITSTATUS(status) == 1 ? kRefused : kOtherStatus;
                }
                else
                {
                    outcome = inFrames ? kNeverQuits : kStuckLoad;
                    kill(worker.pid, SIGKILL);
                    waitpid(worker.pid, &status, 0);
                }
            }
            else
                continue;
            ++counts[outcome];
            ++runs;
            if (IsFault(outcome))
            {
                const int code = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
                printf("fault (%s, %d): %s\n  last log line: %s\n", kOutcomeNames[outcome], code,
                    worker.mutation.ToLine().c_str(), LastLogLine(worker).c_str());
                faults.push_back(worker.mutation);
            }
            worker.pid = -1;
            --running;
        }
        usleep(20000);
    }

    printf("KorvaGameFolderFuzzer: %zu runs (%zu replayed seeds, random seed %llu)", runs, replayed, (unsigned long long)seed);
    for (int outcome = 0; outcome < kOutcomeCount; ++outcome)
        printf(", %s: %zu", kOutcomeNames[outcome], counts[outcome]);
    printf("; faults: %zu\n", faults.size());
    if (!newSeedsFile.empty() && !faults.empty())
    {
        std::ofstream stream(newSeedsFile, std::ios::app);
        for (const Mutation& fault : faults)
            stream << fault.ToLine() << '\n';
    }
    return faults.empty() ? 0 : 1;
}
