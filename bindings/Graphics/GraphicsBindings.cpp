// The internal calls of the script Graphics class: so far the blits of image effects, a copy or
// a full-screen quad through a material. Each checks that it runs on the main thread; missing
// textures pass as none (a null destination is the screen).
#include "bindings/Graphics/GraphicsBindings.h"

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void Graphics_CUSTOM_Blit(ReadOnlyScriptingObjectOfType<Texture> source, ReadOnlyScriptingObjectOfType<RenderTexture> dest)
{
    SCRIPTINGAPI_THREAD_CHECK("Blit");
    ImageFilters::Blit(source.GetPtr(), dest.GetPtr());
}

// The material is resolved first; the blit logs a pass the material does not have.
void Graphics_CUSTOM_Internal_BlitMaterial(ReadOnlyScriptingObjectOfType<Texture> source, ReadOnlyScriptingObjectOfType<RenderTexture> dest,
    ReadOnlyScriptingObjectOfType<Korva::Material> mat, int pass, ScriptingBool setRT)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_BlitMaterial");
    Korva::Material* material = mat.GetPtr();
    if (material == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    ImageFilters::Blit(source.GetPtr(), dest.GetPtr(), material, pass, setRT != 0);
}

const char* const s_Graphics_IcallNames[] = {
    "KorvaEngine.Graphics::Blit",
    "KorvaEngine.Graphics::Internal_BlitMaterial",
};

const void* const s_Graphics_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Graphics_CUSTOM_Blit),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_Internal_BlitMaterial),
};
}

void ExportGraphics()
{
    AddInternalCalls(s_Graphics_IcallNames, s_Graphics_IcallFuncs);
    // The mesh, renderer and line families, each defined beside its own binding code.
    RegisterMeshICalls();
    RegisterRendererICalls();
    RegisterTextMeshAndLineICalls();
}
