// Replaying 10,000 recorded frames of time and input records from memory: ours (the time
// manager's and the input manager's readers over the log's text) against parsing the same
// numbers with std::from_chars, in the same run; quote the ratio.
#include <benchmark/benchmark.h>

#include <cctype>
#include <charconv>
#include <sstream>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
// Records 10,000 frames of time and input into one string, once, and then times two loops over
// that string. The first benchmark runs the managers' own readers in the order the records were
// written, a time record and then an input record for each frame. The second splits the text at
// white space and tries each word as a number. Both report the bytes of the same log, so their
// throughputs compare directly.
const int kReplayedFrames = 10000;
// The default input axes' count.
const int kReplayedAxes = 15;

double gRecordingClock = 0.0;
double RecordingClock()
{
    return gRecordingClock;
}

// The recorded log, and the managers a replay reads it into; made once for both benchmarks.
struct RecordedFrames
{
    RecordedFrames()
    {
        if (Object::ClassIDToRTTI(kGameObjectClassID) == nullptr)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        SetTimeSinceStartupSource(&RecordingClock);
        time = KORVA_NEW(TimeManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        input = KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        input->GetAxes().clear();
        for (int i = 0; i < kReplayedAxes; ++i)
            input->GetAxes().push_back(InputAxis("Axis"));
        std::ostringstream out;
        time->ResetTime();
        for (int frame = 0; frame < kReplayedFrames; ++frame)
        {
            // The steps run from 16 to 22 milliseconds in a cycle of seven, so the time records
            // vary; frame 8 adds 0.016 + 1 * 0.001 = 0.017.
            gRecordingClock += 0.016 + (frame % 7) * 0.001;
            time->Update();
            input->GetAxes()[frame % kReplayedAxes].value = (float)(frame % 100) / 100.0f;
            // The key is down while the records are written and is released after InputEndFrame,
            // so held keys do not pile up over the frames.
            input->SetKeyState(97 + frame % 26, true);
            input->SetMousePosition(Vector2f((float)(frame % 640), (float)(frame % 480) + 0.5f));
            time->WriteLog(out);
            input->WriteLog(out);
            input->InputEndFrame();
            input->SetKeyState(97 + frame % 26, false);
        }
        SetTimeSinceStartupSource(nullptr);
        log = out.str();
    }

    std::string log;
    TimeManager* time = nullptr;
    InputManager* input = nullptr;
};

RecordedFrames& Recorded()
{
    static RecordedFrames recorded;
    return recorded;
}

void BM_ReplayTimeAndInputRecords(benchmark::State& state)
{
    // Fetched before the timed loop, so that building the recording on the first call is not
    // measured.
    RecordedFrames& recorded = Recorded();
    for (auto _ : state)
    {
        // Reading uses the stream up, so each iteration needs a new one; its copy of the log is
        // part of the measured time.
        std::istringstream in(recorded.log);
        bool read = true;
        for (int frame = 0; frame < kReplayedFrames && read; ++frame)
            read = recorded.time->ReadLog(in) && recorded.input->ReadLog(in, kReproduceLogVersion);
        if (!read)
            state.SkipWithError("the recorded frames did not replay");
        benchmark::DoNotOptimize(recorded.time->GetCurTime());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)recorded.log.size());
}
BENCHMARK(BM_ReplayTimeAndInputRecords)->Unit(benchmark::kMillisecond);

// The same text's numbers, each parsed with from_chars; the tags are skipped.
void BM_FromCharsSameNumbers(benchmark::State& state)
{
    const std::string& log = Recorded().log;
    for (auto _ : state)
    {
        long long sum = 0;
        const char* at = log.data();
        const char* const end = at + log.size();
        while (at < end)
        {
            while (at < end && isspace((unsigned char)*at))
                ++at;
            const char* word = at;
            while (at < end && !isspace((unsigned char)*at))
                ++at;
            long long value = 0;
            // A tag such as "Time" gives an error and adds nothing to the sum.
            if (std::from_chars(word, at, value).ec == std::errc())
                sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)log.size());
}
BENCHMARK(BM_FromCharsSameNumbers)->Unit(benchmark::kMillisecond);
}
