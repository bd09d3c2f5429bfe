// Start and clean-up of the shader library's process-wide state, and the table through which the
// device reaches the library's property values and texture environments.
#include "Runtime/Shaders/TintcraftLibrary.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderLibraryHooks.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftParser.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace Tintcraft
{
// Holds the global property sheet and the default texture environments, and gives the device a
// constant table of function pointers for reaching shader values. The table is installed while
// static objects are constructed, before InitTintcraft has to have made any state. InitTintcraft
// then fills the globals once; CleanupTintcraft frees them and afterwards empties the name, tag
// and keyword tables. The forwarders that read or prepare values call straight through the pointer
// they are given.
PropertySheet* g_GlobalProperties = nullptr;
TexEnv* g_DefaultTexEnvs = nullptr;
int32_t g_GlobalMaximumShaderLOD = 2147483647;

namespace
{
bool s_TintcraftInitialized = false;

// The registration takes a start and a clean-up function as a pair. CleanupTintcraft calls the
// same clean-up function, so it has to bear running twice.
RegisterRuntimeInitializeAndCleanup s_TintcraftCallbacks(&StaticInitializeTintcraft, &StaticDestroyTintcraft, 0);

void PrepareTexEnvDataForDevice(TexEnv* texEnv, int nameID, FastPropertyName matrixName, const PropertySheet* props, TexEnvData* out)
{
    texEnv->PrepareData(nameID, matrixName, props, out);
}

void PrepareTexEnvPropertiesForDevice(TexEnv* texEnv, int nameID, TexEnvProperties* out)
{
    texEnv->PrepareProperties(nameID, out);
}

void PrepareTexEnvMatrixForDevice(const TexEnv* texEnv, FastPropertyName matrixName, const PropertySheet* props, Matrix4x4f* outMatrix, bool& outIdentity)
{
    texEnv->PrepareMatrix(matrixName, props, outMatrix, outIdentity);
}

int TexEnvMatrixNameForDevice(const TexEnv* texEnv)
{
    return texEnv->GetMatrixName();
}

const PropertySheet* GlobalSheetForDevice()
{
    // Null before InitTintcraft and after CleanupTintcraft.
    return g_GlobalProperties;
}

const float& SheetFloatForDevice(const PropertySheet* sheet, FastPropertyName name)
{
    return sheet->GetFloat(name);
}

const Vector4f& SheetVectorForDevice(const PropertySheet* sheet, FastPropertyName name)
{
    return sheet->GetVector(name);
}

const float* SheetValuePropForDevice(const PropertySheet* sheet, FastPropertyName name, int* count)
{
    return sheet->GetValueProp(name, count);
}

const ComputeBufferID& SheetComputeBufferForDevice(const PropertySheet* sheet, FastPropertyName name)
{
    return sheet->GetComputeBuffer(name);
}

// Part of the device's values, so charged to the device.
TexEnv* CreateBuiltinTexEnvForDevice()
{
    return KORVA_NEW(TexEnv, kMemGfxDevice)();
}

// Must use the memory label that CreateBuiltinTexEnvForDevice allocated with.
void DestroyBuiltinTexEnvForDevice(TexEnv* texEnv)
{
    KORVA_DELETE(texEnv, kMemGfxDevice);
}

void ForgetDeviceValuesInGlobalSheet(const void* begin, const void* end)
{
    // The device can call this while no global sheet exists, since the hooks are installed before
    // InitTintcraft and stay installed after CleanupTintcraft.
    if (g_GlobalProperties != nullptr)
        g_GlobalProperties->ForgetCompanionsIn(begin, end);
}

// Constant initialisation makes the table complete before any static constructor runs, so the
// installer below can hand out its address at once. Entries are matched by position and must
// follow the member order of ShaderLibraryHooks.
constinit const ShaderLibraryHooks kShaderLibraryHooks = {
    &shaderprops::GetFloat,
    &shaderprops::GetVector,
    &shaderprops::GetValueProp,
    &shaderprops::GetTexEnv,
    &shaderprops::GetTexEnvInfo,
    &shaderprops::GetComputeBuffer,
    &IsTexEnvSupported,
    &PrepareTexEnvDataForDevice,
    &PrepareTexEnvPropertiesForDevice,
    &PrepareTexEnvMatrixForDevice,
    &TexEnvMatrixNameForDevice,
    &GlobalSheetForDevice,
    &SheetFloatForDevice,
    &SheetVectorForDevice,
    &SheetValuePropForDevice,
    &SheetComputeBufferForDevice,
    &PropertySheet::defaultFloat,
    &PropertySheet::defaultColor,
    &PropertySheet::defaultBuffer,
    &CreateBuiltinTexEnvForDevice,
    &DestroyBuiltinTexEnvForDevice,
    &ForgetDeviceValuesInGlobalSheet,
};

// Installed from a static instance: devices made before any class initialises (the tests'
// recording devices among them) already hold their built-in texture environments.
struct InstallShaderLibraryHooks
{
    InstallShaderLibraryHooks() { SetShaderLibraryHooks(&kShaderLibraryHooks); }
} s_InstallShaderLibraryHooks;
}

void InitTintcraft()
{
    // The flag is not cleared by CleanupTintcraft, so a call after the clean-up leaves the globals
    // null.
    if (s_TintcraftInitialized)
        return;
    s_TintcraftInitialized = true;
    // The largest int32_t value, so no level of detail lies above the maximum.
    g_GlobalMaximumShaderLOD = 2147483647;
    g_GlobalProperties = KORVA_NEW(PropertySheet, kMemShader)();
    // Raw storage, because every element is constructed in place with its own dimension, 0 to 5.
    // CleanupTintcraft therefore runs the destructors by hand before freeing the block.
    g_DefaultTexEnvs = (TexEnv*)KORVA_MALLOC_ALIGNED(kMemShader, sizeof(TexEnv) * kDefaultTexEnvCount, alignof(TexEnv));
    for (int dimension = 0; dimension < kDefaultTexEnvCount; ++dimension)
        new (g_DefaultTexEnvs + dimension) TexEnv((TextureDimension)dimension, nullptr, nullptr, kTexGenDisabled);
}

void CleanupTintcraft()
{
    PropertySheet* globalProperties = g_GlobalProperties;
    // Cleared before the release, so code reached from it finds null and not a sheet that is being
    // destroyed.
    g_GlobalProperties = nullptr;
    if (globalProperties != nullptr)
        globalProperties->Release();
    // Null when InitTintcraft never ran or the clean-up has already been done.
    if (g_DefaultTexEnvs != nullptr)
    {
        for (int dimension = 0; dimension < kDefaultTexEnvCount; ++dimension)
            g_DefaultTexEnvs[dimension].~TexEnv();
        KORVA_FREE(kMemShader, g_DefaultTexEnvs);
        g_DefaultTexEnvs = nullptr;
    }
    StaticDestroyTintcraft();
    ResetParserState();
}

void StaticInitializeTintcraft()
{
}

void StaticDestroyTintcraft()
{
    CleanupFastPropertyNames();
    CleanupShaderTags();
    keywords::Cleanup();
}
}
