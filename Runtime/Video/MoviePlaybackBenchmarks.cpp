// A 640 × 480 Theora movie of 30 changing frames decoded and converted frame by frame: through
// the movie playback and the video texture's table conversion (the clock set to each picture's
// time in turn, so that pictures are shown rather than dropped as late), against libtheora's newer decoding interface with a
// plain floating-point BT.601 conversion of every pixel into the same ARGB layout. Both report
// pixels per second.
#include "Runtime/Video/MoviePlayback.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Video/MovieTexture.h"
#include "Tests/Framework/TestMovieEncoder.h"
#include "Tests/Framework/TheoraReferenceDecoder.h"

namespace
{
const int kBenchWidth = 640;
const int kBenchHeight = 480;
const int kBenchFrames = 30;
const int kBenchFps = 30;
// Seconds that BenchClock reports. The value moves only when the benchmark writes it, so movie
// time does not depend on how fast decoding runs.
double gBenchClock = 0.0;

double BenchClock()
{
    return gBenchClock;
}

// Encoded once, on the first call, which both benchmarks make before their timed loop: they decode
// the same bytes, and the encoding is not measured.
const std::vector<uint8_t>& BenchMovie()
{
    static const std::vector<uint8_t> movie = [] {
        TestMovie::Options options;
        options.width = kBenchWidth;
        options.height = kBenchHeight;
        options.frames = kBenchFrames;
        options.fps = kBenchFps;
        options.pattern = true;
        return TestMovie::Make(options);
    }();
    return movie;
}

void MoviePlaybackDecodeAndConvert640x480(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = BenchMovie();
    SetTimeSinceStartupSource(&BenchClock);
    MovieTexture movie(kMemBaseObject, kCreateOnMainThread);
    movie.SetMovieData(bytes.data(), bytes.size());
    MoviePlayback& playback = movie.GetMoviePlayback();
    int64_t pixels = 0;
    for (auto _ : state)
    {
        // The previous pass left the clock as late as 31/30 s, so it goes back to 0 before the
        // movie is opened again.
        gBenchClock = 0.0;
        movie.TryLoadMovie();
        if (!movie.HasImageBuffer())
        {
            state.SkipWithError("the movie did not open");
            break;
        }
        playback.Play();
        int shown = 0;
        // 32 calls for 30 pictures: the two spare ones let the playback meet the end of its data,
        // and the bound ends the loop even if it does not stop. Steps of 1/30 s stay below the 0.1
        // s that the movie clock may move per reading.
        for (int call = 0; call <= kBenchFrames + 1 && playback.IsPlaying(); ++call)
        {
            gBenchClock = (double)call / kBenchFps;
            shown += playback.Update() ? 1 : 0;
        }
        benchmark::DoNotOptimize(movie.GetImageBuffer());
        pixels += (int64_t)shown * kBenchWidth * kBenchHeight;
    }
    // Reached after an error too, since the break only leaves the loop; the frozen time must not
    // remain the source for whatever runs next.
    SetTimeSinceStartupSource(nullptr);
    state.counters["MPix/s"] = benchmark::Counter((double)pixels / 1e6, benchmark::Counter::kIsRate);
}

// Video-range BT.601 in floating point, rounded and clamped, one pixel at a time.
inline uint8_t ClampToByte(float value)
{
    // Adding 0.5 makes the truncating cast round: 128.6 becomes 129. The clamp comes before the
    // cast because converting an out-of-range float to a byte is undefined.
    return (uint8_t)std::min(255.0f, std::max(0.0f, value + 0.5f));
}

void ConvertPlaneByPlane(const th_ycbcr_buffer planes, const th_info& info, std::vector<uint32_t>& image)
{
    const int width = (int)info.pic_width, height = (int)info.pic_height;
    for (int row = 0; row < height; ++row)
    {
        const int y = (int)info.pic_y + row;
        const unsigned char* luma = planes[0].data + (ptrdiff_t)y * planes[0].stride + info.pic_x;
        // Chroma is taken as halved in both directions, so picture rows 6 and 7 both read chroma
        // row 3.
        const unsigned char* cb = planes[1].data + (ptrdiff_t)(y / 2) * planes[1].stride + info.pic_x / 2;
        const unsigned char* cr = planes[2].data + (ptrdiff_t)(y / 2) * planes[2].stride + info.pic_x / 2;
        // Rows are written bottom up: of 480 rows, row 0 lands in image row 479.
        uint8_t* out = reinterpret_cast<uint8_t*>(image.data() + (size_t)(height - 1 - row) * width);
        for (int x = 0; x < width; ++x)
        {
            // Luma 16 gives 0 and luma 235 gives 1.164 * 219 = 254.9, which rounds to 255.
            const float l = 1.164f * ((float)luma[x] - 16.0f);
            const float u = (float)cb[x / 2] - 128.0f;
            const float v = (float)cr[x / 2] - 128.0f;
            out[x * 4 + 0] = 255;
            out[x * 4 + 1] = ClampToByte(l + 1.596f * v);
            out[x * 4 + 2] = ClampToByte(l - 0.813f * v - 0.391f * u);
            out[x * 4 + 3] = ClampToByte(l + 2.018f * u);
        }
    }
}

void TheoraDecodeWithFloatConversion640x480(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = BenchMovie();
    std::vector<uint32_t> image((size_t)kBenchWidth * kBenchHeight);
    int64_t pixels = 0;
    for (auto _ : state)
    {
        int shown = 0;
        DecodeTheoraReference(bytes, [&](th_dec_ctx* decoder, const th_info& info, ogg_int64_t) {
            th_ycbcr_buffer planes;
            // A frame without a picture to fetch is not counted, so the rate covers converted
            // pixels only.
            if (th_decode_ycbcr_out(decoder, planes) != 0)
                return;
            ConvertPlaneByPlane(planes, info, image);
            ++shown;
        });
        benchmark::DoNotOptimize(image.data());
        pixels += (int64_t)shown * kBenchWidth * kBenchHeight;
    }
    state.counters["MPix/s"] = benchmark::Counter((double)pixels / 1e6, benchmark::Counter::kIsRate);
}
}

BENCHMARK(MoviePlaybackDecodeAndConvert640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(TheoraDecodeWithFloatConversion640x480)->Unit(benchmark::kMillisecond);
