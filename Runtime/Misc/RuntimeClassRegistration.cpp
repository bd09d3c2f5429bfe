// The classes of the runtime, above the object layer, and its modules' classes: RegisterAllClasses
// queues them through the function this file installs when the program starts, after the object
// layer's own classes. The order of the calls does not matter: the callbacks are stored and run
// by class ID.
#include "Runtime/BaseClasses/ClassRegistration.h"

#include "Runtime/Modules/ModuleRegistration.h"

// Gathers the registration functions of the runtime's classes into one function and hands its
// address to the class registration code while the program starts. Nothing is registered at that
// moment: the address is kept until RegisterAllClasses calls it, and the call then runs through
// the classes declared here and ends with those of the modules. A new runtime class needs two
// lines, a declaration in this list and a call in RegisterRuntimeClasses. With the declaration
// alone the program still builds, but the class is not registered from here.
void RegisterClass_TimeManager();
void RegisterClass_ParticleAnimator();
void RegisterClass_InputManager();
void RegisterClass_EllipsoidParticleEmitter();
void RegisterClass_Pipeline();
void RegisterClass_Camera();
void RegisterClass_Material();
void RegisterClass_MeshRenderer();
void RegisterClass_Renderer();
void RegisterClass_ParticleRenderer();
void RegisterClass_Texture();
void RegisterClass_Texture2D();
void RegisterClass_SceneSettings();
void RegisterClass_GraphicsSettings();
void RegisterClass_MeshFilter();
void RegisterClass_OcclusionPortal();
void RegisterClass_Mesh();
void RegisterClass_Skybox();
void RegisterClass_QualitySettings();
void RegisterClass_Shader();
void RegisterClass_TextAsset();
void RegisterClass_ComputeShader();
void RegisterClass_WorldParticleCollider();
void RegisterClass_RenderTexture();
void RegisterClass_MeshParticleEmitter();
void RegisterClass_ParticleEmitter();
void RegisterClass_Cubemap();
void RegisterClass_GUILayer();
void RegisterClass_ScriptMapper();
void RegisterClass_TrailRenderer();
void RegisterClass_DelayedCallManager();
void RegisterClass_TextMesh();
void RegisterClass_RenderSettings();
void RegisterClass_Light();
void RegisterClass_CGProgram();
void RegisterClass_MonoBehaviour();
void RegisterClass_MonoScript();
void RegisterClass_MonoManager();
void RegisterClass_Texture3D();
void RegisterClass_Projector();
void RegisterClass_LineRenderer();
void RegisterClass_Flare();
void RegisterClass_Halo();
void RegisterClass_LensFlare();
void RegisterClass_FlareLayer();
void RegisterClass_HaloLayer();
void RegisterClass_HaloManager();
void RegisterClass_Font();
void RegisterClass_PlayerSettings();
void RegisterClass_GUITexture();
void RegisterClass_GUIText();
void RegisterClass_GUIElement();
void RegisterClass_SkinnedMeshRenderer();
void RegisterClass_BuildSettings();
void RegisterClass_AssetBundle();
void RegisterClass_ResourceManager();
void RegisterClass_NetworkView();
void RegisterClass_NetworkManager();
void RegisterClass_PreloadData();
void RegisterClass_MasterServerInterface();
void RegisterClass_LightmapSettings();
void RegisterClass_WindZone();
void RegisterClass_SubstanceArchive();
void RegisterClass_ProceduralMaterial();
void RegisterClass_ProceduralTexture();
void RegisterClass_OcclusionArea();
void RegisterClass_LightProbes();
void RegisterClass_ParticleSystem();
void RegisterClass_ParticleSystemRenderer();
void RegisterClass_LODGroup();
void RegisterClass_SpriteRenderer();
void RegisterClass_Sprite();
void RegisterClass_LightProbeGroup();

namespace
{
// Has internal linkage, so other files reach it only through the pointer that the installer passes
// on. Each function declared above is called once, in the same sequence, which makes the two lists
// easy to compare when a class is added or removed. The direct calls also matter to the linker:
// each one is a reference that must be resolved, so a class whose registration function is not
// defined stops the link instead of going unnoticed at run time, and a class kept in a static
// library is pulled into the program.
void RegisterRuntimeClasses()
{
    RegisterClass_TimeManager();
    RegisterClass_ParticleAnimator();
    RegisterClass_InputManager();
    RegisterClass_EllipsoidParticleEmitter();
    RegisterClass_Pipeline();
    RegisterClass_Camera();
    RegisterClass_Material();
    RegisterClass_MeshRenderer();
    RegisterClass_Renderer();
    RegisterClass_ParticleRenderer();
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_SceneSettings();
    RegisterClass_GraphicsSettings();
    RegisterClass_MeshFilter();
    RegisterClass_OcclusionPortal();
    RegisterClass_Mesh();
    RegisterClass_Skybox();
    RegisterClass_QualitySettings();
    RegisterClass_Shader();
    RegisterClass_TextAsset();
    RegisterClass_ComputeShader();
    RegisterClass_WorldParticleCollider();
    RegisterClass_RenderTexture();
    RegisterClass_MeshParticleEmitter();
    RegisterClass_ParticleEmitter();
    RegisterClass_Cubemap();
    RegisterClass_GUILayer();
    RegisterClass_ScriptMapper();
    RegisterClass_TrailRenderer();
    RegisterClass_DelayedCallManager();
    RegisterClass_TextMesh();
    RegisterClass_RenderSettings();
    RegisterClass_Light();
    RegisterClass_CGProgram();
    RegisterClass_MonoBehaviour();
    RegisterClass_MonoScript();
    RegisterClass_MonoManager();
    RegisterClass_Texture3D();
    RegisterClass_Projector();
    RegisterClass_LineRenderer();
    RegisterClass_Flare();
    RegisterClass_Halo();
    RegisterClass_LensFlare();
    RegisterClass_FlareLayer();
    RegisterClass_HaloLayer();
    RegisterClass_HaloManager();
    RegisterClass_Font();
    RegisterClass_PlayerSettings();
    RegisterClass_GUITexture();
    RegisterClass_GUIText();
    RegisterClass_GUIElement();
    RegisterClass_SkinnedMeshRenderer();
    RegisterClass_BuildSettings();
    RegisterClass_AssetBundle();
    RegisterClass_ResourceManager();
    RegisterClass_NetworkView();
    RegisterClass_NetworkManager();
    RegisterClass_PreloadData();
    RegisterClass_MasterServerInterface();
    RegisterClass_LightmapSettings();
    RegisterClass_WindZone();
    RegisterClass_SubstanceArchive();
    RegisterClass_ProceduralMaterial();
    RegisterClass_ProceduralTexture();
    RegisterClass_OcclusionArea();
    RegisterClass_LightProbes();
    RegisterClass_ParticleSystem();
    RegisterClass_ParticleSystemRenderer();
    RegisterClass_LODGroup();
    RegisterClass_SpriteRenderer();
    RegisterClass_Sprite();
    RegisterClass_LightProbeGroup();

    // Module classes are not named in this file. They come from the module registration code, so a
    // class that belongs to a module is added there and needs no line in the list above.
    ClassRegistrationContext context;
    RegisterAllAvailableModuleClasses(context);
}

// Installed when the program starts, so that RegisterAllClasses queues the runtime's classes in
// every program that links the runtime.
struct RuntimeClassRegistrationInstaller
{
    // Runs as part of constructing the static object below, before main in an ordinary program. It
    // passes on an address and calls none of the registration functions, so they do not run in the
    // middle of static initialisation, when the statics of other files may not be constructed yet.
    // The order of static constructors between files is not fixed, so RegisterAllClasses should be
    // called from main or later, when the function is certain to be installed.
    RuntimeClassRegistrationInstaller() { SetRegisterRuntimeClassesFunction(&RegisterRuntimeClasses); }
} s_RuntimeClassRegistrationInstaller;
}
