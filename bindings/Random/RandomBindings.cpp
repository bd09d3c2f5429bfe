// The internal calls of KorvaEngine.Random over the shared generator. The generator has no
// lock: every member checks the main thread first.
#include "bindings/Random/RandomBindings.h"

#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindings.h"

#include <ctime>

// Answers the script calls of KorvaEngine.Random by stepping one generator. All callers share its
// state, so a result depends on each draw made before it, and setting the seed restarts the
// sequence. Two parallel tables, one of script names and one of function addresses, tie the
// functions to the scripts when ExportKorvaEngineRandom registers them. The starting seed is the
// time in whole seconds cut to 32 bits, so two starts within the same second give the same
// numbers.
Rand gScriptingRand(static_cast<uint32_t>(time(nullptr)));

namespace
{
int Random_Get_Custom_PropSeed()
{
    SCRIPTINGAPI_THREAD_CHECK("get_seed");
    // This is the first state word, not the seed last set, so it changes with a draw: seed 42
    // reads -1187214701 after one. Writing that value back does not resume the sequence, because
    // the other words are derived afresh.
    return static_cast<int>(gScriptingRand.GetSeed());
}

void Random_Set_Custom_PropSeed(int seed)
{
    SCRIPTINGAPI_THREAD_CHECK("set_seed");
    // Negative seeds wrap to unsigned: -1 becomes 0xFFFFFFFF and reads back as -1.
    gScriptingRand.SetSeed(static_cast<uint32_t>(seed));
}

float Random_CUSTOM_Range(float min, float max)
{
    SCRIPTINGAPI_THREAD_CHECK("Range");
    return gScriptingRand.Range(min, max);
}

int Random_CUSTOM_RandomRangeInt(int min, int max)
{
    SCRIPTINGAPI_THREAD_CHECK("RandomRangeInt");
    // The upper bound is exclusive for ordered bounds. Equal bounds return min without stepping
    // the generator, so later draws do not shift.
    return RangedRandom(gScriptingRand, min, max);
}

float Random_Get_Custom_PropValue()
{
    SCRIPTINGAPI_THREAD_CHECK("get_value");
    return gScriptingRand.GetFloat();
}

Vector3f Random_Get_Custom_PropInsideUnitSphere()
{
    SCRIPTINGAPI_THREAD_CHECK("get_insideUnitSphere");
    return RandomPointInsideUnitSphere(gScriptingRand);
}

void Random_CUSTOM_GetRandomUnitCircle(Vector2f* output)
{
    SCRIPTINGAPI_THREAD_CHECK("GetRandomUnitCircle");
    *output = RandomPointInsideUnitCircle(gScriptingRand);
}

Vector3f Random_Get_Custom_PropOnUnitSphere()
{
    SCRIPTINGAPI_THREAD_CHECK("get_onUnitSphere");
    return RandomUnitVector(gScriptingRand);
}

Quaternionf Random_Get_Custom_PropRotation()
{
    SCRIPTINGAPI_THREAD_CHECK("get_rotation");
    return RandomQuaternion(gScriptingRand);
}

Quaternionf Random_Get_Custom_PropRotationUniform()
{
    SCRIPTINGAPI_THREAD_CHECK("get_rotationUniform");
    return RandomQuaternionUniformDistribution(gScriptingRand);
}

const char* const s_KorvaEngineRandom_IcallNames[] = {
    "KorvaEngine.Random::get_seed",
    "KorvaEngine.Random::set_seed",
    "KorvaEngine.Random::Range",
    "KorvaEngine.Random::RandomRangeInt",
    "KorvaEngine.Random::get_value",
    "KorvaEngine.Random::get_insideUnitSphere",
    "KorvaEngine.Random::GetRandomUnitCircle",
    "KorvaEngine.Random::get_onUnitSphere",
    "KorvaEngine.Random::get_rotation",
    "KorvaEngine.Random::get_rotationUniform",
};

// Entries pair with the names above by position. The casts erase the signatures, so the compiler
// cannot notice a swapped or missing row; add to both tables at the same index.
const void* const s_KorvaEngineRandom_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Random_Get_Custom_PropSeed),
    reinterpret_cast<const void*>(&Random_Set_Custom_PropSeed),
    reinterpret_cast<const void*>(&Random_CUSTOM_Range),
    reinterpret_cast<const void*>(&Random_CUSTOM_RandomRangeInt),
    reinterpret_cast<const void*>(&Random_Get_Custom_PropValue),
    reinterpret_cast<const void*>(&Random_Get_Custom_PropInsideUnitSphere),
    reinterpret_cast<const void*>(&Random_CUSTOM_GetRandomUnitCircle),
    reinterpret_cast<const void*>(&Random_Get_Custom_PropOnUnitSphere),
    reinterpret_cast<const void*>(&Random_Get_Custom_PropRotation),
    reinterpret_cast<const void*>(&Random_Get_Custom_PropRotationUniform),
};
}

void ExportKorvaEngineRandom()
{
    AddInternalCalls(s_KorvaEngineRandom_IcallNames, s_KorvaEngineRandom_IcallFuncs);
}
