// The binding's cost of moving a whole 1024 x 1024 RGBA32 texture's pixels between C# and the
// engine: GetPixels32 (a new 4 MB colour array filled from the texture) and SetPixels32 (an array
// the script holds written into the texture), against memcpy of the same 4 MB, in the same run.
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
const int kSide = 1024;
// The cast widens the first factor, so the product is formed in 64 bits: 1024 * 1024 * 4 = 4194304
// bytes, the amount reported per iteration by the three benchmarks.
const int64_t kBytes = (int64_t)kSide * kSide * 4;

// Holds the managed objects that both script benchmarks share. The constructor returns at the
// first step that fails and looks the two methods up last, so a non-null method pointer implies
// that the texture and the colour array exist as well.
struct PixelLoopScripts
{
    MonoMethod* getPixels32 = nullptr;
    MonoMethod* setPixels32 = nullptr;
    MonoObject* texture = nullptr;
    MonoArray* colors = nullptr;

    PixelLoopScripts()
    {
        MonoClass* loops = BenchmarkScripts::AssemblyClass("TextureBindingScripts.dll", "TextureBindingScripts", "PixelLoops");
        if (loops == nullptr)
            return;
        MonoMethod* newTexture = mono_class_get_method_from_name(loops, "NewTexture", 2);
        int side = kSide;
        // mono_runtime_invoke takes value-type arguments by address. Both entries may point at the
        // same int because the texture is square.
        void* sides[] = { &side, &side };
        MonoObject* exception = nullptr;
        texture = newTexture != nullptr ? mono_runtime_invoke(newTexture, nullptr, sides, &exception) : nullptr;
        if (exception != nullptr || texture == nullptr)
        {
            texture = nullptr;
            return;
        }
        // Both live as long as the program: pinned, so the collector leaves them in place.
        mono_gchandle_new(texture, true);
        // Color32 lives in the engine assembly, beside Texture2D.
        MonoClass* color32 = mono_class_from_name(mono_class_get_image(mono_object_get_class(texture)), "KorvaEngine", "Color32");
        colors = color32 != nullptr ? mono_array_new(mono_domain_get(), color32, (uintptr_t)kSide * kSide) : nullptr;
        if (colors == nullptr)
            return;
        mono_gchandle_new(reinterpret_cast<MonoObject*>(colors), true);
        // The element address stays valid through the fill because the array was pinned first. The
        // cast relies on ColorRGBA32 having the managed Color32's layout of four bytes.
        ColorRGBA32* elements = reinterpret_cast<ColorRGBA32*>(mono_array_addr_with_size(colors, sizeof(ColorRGBA32), 0));
        // The low three bytes of the index become red, green and blue, so no two pixels are equal
        // and a misplaced one shows in the comparison after the Set loop. Pixel 66051 (0x010203),
        // for example, gets red 3, green 2, blue 1.
        for (int i = 0; i < kSide * kSide; ++i)
            elements[i] = ColorRGBA32((uint8_t)i, (uint8_t)(i >> 8), (uint8_t)(i >> 16), 255);
        getPixels32 = mono_class_get_method_from_name(loops, "GetPixels32", 1);
        setPixels32 = mono_class_get_method_from_name(loops, "SetPixels32", 2);
    }
};

PixelLoopScripts& GetPixelLoopScripts()
{
    // A function-local static is built at the first call, so the script assembly is looked up when
    // a benchmark runs and not during static initialisation.
    static PixelLoopScripts s_Scripts;
    return s_Scripts;
}
}

static void BM_TexturePixels32Get1024_Script(benchmark::State& state)
{
    PixelLoopScripts& scripts = GetPixelLoopScripts();
    if (scripts.getPixels32 == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    void* arguments[] = { scripts.texture };
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        MonoObject* count = mono_runtime_invoke(scripts.getPixels32, nullptr, arguments, &exception);
        // The script returns its pixel count as a boxed int. The exception and null tests must
        // come first, since unboxing dereferences the object.
        if (exception != nullptr || count == nullptr || *static_cast<int*>(mono_object_unbox(count)) != kSide * kSide)
        {
            state.SkipWithError("GetPixels32 did not give every pixel");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_TexturePixels32Get1024_Script);

static void BM_TexturePixels32Set1024_Script(benchmark::State& state)
{
    PixelLoopScripts& scripts = GetPixelLoopScripts();
    if (scripts.setPixels32 == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    // Reference types are passed as the object pointers themselves, unlike the ints in the
    // constructor.
    void* arguments[] = { scripts.texture, scripts.colors };
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(scripts.setPixels32, nullptr, arguments, &exception);
        if (exception != nullptr)
        {
            state.SkipWithError("SetPixels32 raised");
            return;
        }
    }
    // Checked once after the loop, so the comparison costs no measured time. memcmp fits because
    // the texture is expected to store its pixels in the same byte order as ColorRGBA32.
    const Texture2D* texture = dynamic_instanceID_cast<Texture2D*>(Scripting::GetInstanceIDFromScriptingWrapper(scripts.texture));
    const ColorRGBA32* written = reinterpret_cast<const ColorRGBA32*>(mono_array_addr_with_size(scripts.colors, sizeof(ColorRGBA32), 0));
    if (texture == nullptr || texture->GetRawImageData() == nullptr || memcmp(texture->GetRawImageData(), written, (size_t)kBytes) != 0)
        state.SkipWithError("SetPixels32 did not write the pixels");
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_TexturePixels32Set1024_Script);

static void BM_TexturePixels32Copy1024_MemcpyBaseline(benchmark::State& state)
{
    // Both vectors are filled on construction, so their memory has been touched before the timed
    // loop.
    std::vector<uint8_t> source((size_t)kBytes, 7), destination((size_t)kBytes);
    for (auto _ : state)
    {
        memcpy(destination.data(), source.data(), source.size());
        // These two calls make the compiler treat the copied bytes as used; without them it could
        // drop the memcpy.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_TexturePixels32Copy1024_MemcpyBaseline);
