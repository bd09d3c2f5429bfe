// Tests of the internal-call registration: the family table's order and size, and that every
// internal call that the engine assembly's built classes declare is registered under
// "KorvaEngine." + class + "::" + member before the assembly is loaded.
#include "Runtime/Mono/MonoICallRegistration.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "bindings/Application/ApplicationBindings.h"
#include "bindings/AssetBundle/AssetBundleBindings.h"
#include "bindings/AsyncOperation/AsyncOperationBindings.h"
#include "bindings/BaseClass/BaseClassBindings.h"
#include "bindings/BaseClass/BehaviourBindings.h"
#include "bindings/BaseClass/ComponentBindings.h"
#include "bindings/BaseClass/GameObjectBindings.h"
#include "bindings/BaseClass/MonoBehaviourBindings.h"
#include "bindings/BaseClass/ObjectBindings.h"
#include "bindings/BaseClass/TransformBindings.h"
#include "bindings/Camera/CameraBindings.h"
#include "bindings/Camera/LODBindings.h"
#include "bindings/CrashReport/CrashReporterBindings.h"
#include "bindings/Debug/DebugBindings.h"
#include "bindings/Graphics/DisplayBindings.h"
#include "bindings/Graphics/GizmoBindings.h"
#include "bindings/Graphics/GraphicsBindings.h"
#include "bindings/Graphics/SpritesBindings.h"
#include "bindings/Graphics/TextureBindings.h"
#include "bindings/IMGUI/IMGUIBindings.h"
#include "bindings/Input/CursorBindings.h"
#include "bindings/Light/LightBindings.h"
#include "bindings/Light/LightProbeBindings.h"
#include "bindings/Math/GradientBindings.h"
#include "bindings/Math/MathBindings.h"
#include "bindings/Network/NetworkingBindings.h"
#include "bindings/Random/RandomBindings.h"
#include "bindings/ScriptAssets/ScriptAssetsBindings.h"
#include "bindings/Shaders/ComputeShaderBindings.h"
#include "bindings/Shaders/ShaderBindings.h"
#include "bindings/Time/TimeBindings.h"
#include "bindings/Utils/PlayerPrefsBindings.h"
#include "bindings/Utils/UtilsBindings.h"

#include <mono/metadata/attrdefs.h>

#include <string>
#include <vector>

// Pins families to their places in the table, since the walk in RegisterAllInternalCalls calls
// them in slot order. A family moved, added or dropped in the middle of the table shows up here as
// a wrong slot.
TEST(MonoICallRegistration, FamiliesSitInTheirSlotsAndANullEndsTheTable)
{
    // Asserted, because the checks below index the table directly, up to entry 42. With a shorter
    // table they would read past its end.
    ASSERT_EQ(42, sMonoBindingsRegistrationCount);
    // The count leaves the closing null out: the families take slots 0 to 41 and the null is entry
    // 42. The walk goes by the count and not by this null, so an empty slot in the middle does not
    // stop it.
    EXPECT_EQ(nullptr, sMonoBindingsRegistration[42]);
    // Each row carries its own slot number, so a gap does not shift the rows after it. Slots 14,
    // 31, 40 and 41 have no row, and nothing is claimed about them here.
    const struct { int slot; RegisterMonoBindingsFunction family; const char* name; } families[] = {
        { 0, &ExportBaseClass, "ExportBaseClass" },
        { 1, &ExportCrashReporter, "ExportCrashReporter" },
        { 2, &ExportAssetBundleBindings, "ExportAssetBundleBindings" },
        { 3, &ExportGradientBindings, "ExportGradientBindings" },
        { 4, &ExportGraphics, "ExportGraphics" },
        { 5, &ExportTextureBindings, "ExportTextureBindings" },
        { 6, &ExportGUI, "ExportGUI" },
        { 7, &ExportGUIUtility, "ExportGUIUtility" },
        { 8, &ExportGUILayoutUtility, "ExportGUILayoutUtility" },
        { 9, &ExportGUISkinBindings, "ExportGUISkinBindings" },
        { 10, &ExportGUIStyleBindings, "ExportGUIStyleBindings" },
        { 11, &ExportEventBindings, "ExportEventBindings" },
        { 12, &ExportGizmoBindings, "ExportGizmoBindings" },
        { 13, &ExportMath, "ExportMath" },
        { 15, &ExportKorvaEngineAsyncOperation, "ExportKorvaEngineAsyncOperation" },
        { 16, &ExportKorvaEngineObject, "ExportKorvaEngineObject" },
        { 17, &ExportKorvaEngineCamera, "ExportKorvaEngineCamera" },
        { 18, &ExportKorvaEngineComponent, "ExportKorvaEngineComponent" },
        { 19, &ExportKorvaEngineComputeShader, "ExportKorvaEngineComputeShader" },
        { 20, &ExportKorvaEngineGameObject, "ExportKorvaEngineGameObject" },
        { 21, &ExportKorvaEngineMonoBehaviour, "ExportKorvaEngineMonoBehaviour" },
        { 22, &ExportKorvaEngineTransform, "ExportKorvaEngineTransform" },
        { 23, &ExportLODBindings, "ExportLODBindings" },
        { 24, &ExportShaderBindings, "ExportShaderBindings" },
        { 25, &ExportKorvaEngineTime, "ExportKorvaEngineTime" },
        { 26, &ExportKorvaEngineBehaviour, "ExportKorvaEngineBehaviour" },
        { 27, &ExportKorvaEngineDebug, "ExportKorvaEngineDebug" },
        { 28, &ExportKorvaEngineDisplay, "ExportKorvaEngineDisplay" },
        { 29, &ExportKorvaEngineLight, "ExportKorvaEngineLight" },
        { 30, &ExportKorvaEngineRandom, "ExportKorvaEngineRandom" },
        { 32, &ExportKorvaEngineApplication, "ExportKorvaEngineApplication" },
        { 33, &ExportSpritesBindings, "ExportSpritesBindings" },
        { 34, &ExportLightProbeBindings, "ExportLightProbeBindings" },
        { 35, &ExportCursorBindings, "ExportCursorBindings" },
        { 36, &ExportPlayerPrefsBindings, "ExportPlayerPrefsBindings" },
        { 37, &ExportNetworking, "ExportNetworking" },
        { 38, &ExportScriptAssets, "ExportScriptAssets" },
        { 39, &ExportUtils, "ExportUtils" },
    };
    // Compares function addresses. The name serves the failure message, where an address alone
    // would say little, and expecting rather than asserting lets one run show all the misplaced
    // families.
    for (const auto& row : families)
        EXPECT_EQ(row.family, sMonoBindingsRegistration[row.slot]) << row.name;
}

namespace
{
// Holds the engine assembly against the registered calls, class by class. It checks two things:
// that a class declares as many internal calls as its row says, and that each of them can be
// looked up. It returns void, as the fatal assertions inside it require, and one of those ends the
// whole check, not just the current class.
void ExpectEveryDeclaredInternalCallRegistered()
{
    // The image comes from the manager of the test environment, which must have loaded the engine
    // assembly by now.
    MonoImage* engine = MonoTestEnvironment::Manager().GetScriptImages()[MonoManager::kEngineAssembly];
    ASSERT_NE(nullptr, engine);
    // The counts are of methods marked as internal calls, not of all methods of a class. A
    // property whose getter and setter are both native counts as two. Whoever adds or removes such
    // a method in the assembly has to change the row with it, even when the registration is right.
    const struct { const char* className; int count; } classes[] = {
        { "Object", 15 },
        { "Component", 30 },
        { "GameObject", 48 },
        { "Transform", 34 },
        { "Behaviour", 2 },
        { "TextAsset", 2 },
        { "CrashReport", 3 },
        { "AsyncOperation", 7 },
        { "Time", 16 },
        { "Debug", 10 },
        { "Random", 10 },
        { "Application", 45 },
        { "MonoBehaviour", 13 },
        { "Resources", 7 },
        { "LayerMask", 2 },
        { "SystemInfo", 33 },
        { "ScriptableObject", 4 },
        { "Profiler", 17 },
        { "AssetBundleCreateRequest", 2 },
        { "AssetBundle", 8 },
        { "Vector3", 4 },
        { "Quaternion", 11 },
        { "Matrix4x4", 7 },
        { "Bounds", 3 },
        { "Mathf", 6 },
        { "Gradient", 8 },
        { "WWW", 23 },
        { "Caching", 18 },
        { "KorvaLogWriter", 1 },
        // The texture family.
        { "Texture", 18 },
        { "Texture2D", 20 },
        { "Cubemap", 8 },
        { "Texture3D", 6 },
        { "RenderTexture", 44 },
        // The sprite family.
        { "Sprite", 9 },
        { "SpriteRenderer", 4 },
        // The shader, material, compute and drawing families.
        { "Shader", 19 },
        { "Material", 30 },
        { "ComputeShader", 9 },
        { "ComputeBuffer", 7 },
        { "Graphics", 19 },
        { "MaterialPropertyBlock", 12 },
        // The mesh, renderer, text mesh and line families of the graphics table.
        { "Mesh", 45 },
        { "MeshFilter", 4 },
        { "CombineInstance", 1 },
        { "Renderer", 40 },
        { "SkinnedMeshRenderer", 15 },
        { "TextMesh", 24 },
        { "TrailRenderer", 8 },
        { "LineRenderer", 6 },
        // The legacy particle family of the graphics table.
        { "ParticleEmitter", 39 },
        { "ParticleAnimator", 18 },
        { "ParticleRenderer", 18 },
        // The GUI element and font families of the graphics table.
        { "GUIElement", 2 },
        { "GUITexture", 8 },
        { "GUIText", 24 },
        { "Font", 10 },
        { "GUILayer", 1 },
        // The immediate-mode GUI's families.
        { "GUI", 35 },
        { "GUIUtility", 20 },
        { "GUIClip", 14 },
        { "GUILayoutUtility", 3 },
        { "GUISettings", 1 },
        { "GUIStyle", 51 },
        { "GUIStyleState", 6 },
        { "RectOffset", 14 },
        { "Event", 28 },
        // The camera, GL, light, light-probe and LOD families.
        { "Camera", 82 },
        { "GL", 32 },
        { "Light", 35 },
        { "LightProbeGroup", 2 },
        { "LODGroup", 10 },
        // The settings, screen, light-probe, utility and scene-component classes of the graphics
        // family, and the display, cursor, preference and gizmo families.
        { "RenderSettings", 22 },
        { "QualitySettings", 37 },
        { "Screen", 24 },
        { "LightProbes", 6 },
        { "LightmapSettings", 8 },
        { "GeometryUtility", 2 },
        { "StaticBatchingUtility", 2 },
        { "OcclusionArea", 4 },
        { "OcclusionPortal", 2 },
        { "LensFlare", 8 },
        { "Projector", 16 },
        { "Skybox", 2 },
        { "Display", 4 },
        { "Cursor", 1 },
        { "PlayerPrefs", 10 },
        { "Gizmos", 12 },
        // The physics module's table.
        { "Physics", 27 },
        { "Rigidbody", 62 },
        { "Joint", 14 },
        { "HingeJoint", 14 },
        { "SpringJoint", 8 },
        { "CharacterJoint", 16 },
        { "ConfigurableJoint", 56 },
        { "ConstantForce", 8 },
        { "Collider", 12 },
        { "BoxCollider", 4 },
        { "SphereCollider", 4 },
        { "MeshCollider", 6 },
        { "CapsuleCollider", 8 },
        { "RaycastCollider", 4 },
        { "WheelCollider", 23 },
        { "RaycastHit", 1 },
        { "PhysicMaterial", 17 },
        { "CharacterController", 17 },
        { "Cloth", 20 },
        { "InteractiveCloth", 20 },
        { "SkinnedCloth", 7 },
        { "ClothRenderer", 2 },
        { "TerrainCollider", 2 },
        // The 2D physics module's table, without the joints.
        { "Physics2D", 28 },
        { "Rigidbody2D", 29 },
        { "Collider2D", 7 },
        { "CircleCollider2D", 4 },
        { "BoxCollider2D", 4 },
        { "EdgeCollider2D", 5 },
        { "PolygonCollider2D", 8 },
        { "PhysicsMaterial2D", 5 },
        // The audio module's two tables.
        { "AudioSettings", 8 },
        { "AudioClip", 9 },
        { "AudioListener", 8 },
        { "AudioSource", 61 },
        { "AudioReverbZone", 34 },
        { "AudioLowPassFilter", 4 },
        { "AudioHighPassFilter", 4 },
        { "AudioDistortionFilter", 2 },
        { "AudioEchoFilter", 8 },
        { "AudioChorusFilter", 16 },
        { "AudioReverbFilter", 32 },
        { "Microphone", 6 },
        { "MovieTexture", 9 },
        // The animation module's legacy table (GameObject's SampleAnimation is counted above).
        { "AnimationEvent", 19 },
        { "AnimationClip", 14 },
        { "AnimationCurve", 16 },
        { "Animation", 35 },
        { "AnimationState", 24 },
        // The animation module's avatar, avatar builder and override controller tables.
        { "AvatarBuilder", 2 },
        { "Avatar", 10 },
        { "HumanTrait", 11 },
        { "RuntimeAnimatorController", 0 },
        { "AnimatorOverrideController", 9 },
        // The Animator's table.
        { "AnimationInfo", 1 },
        { "Animator", 107 },
    };
    // The two results catch different changes. If MeshFilter, with a count of 4, declared a fifth
    // call that is registered, only the count would fail; if one of its four lost its
    // registration, the count would hold and the list would name that one. A row with 0 says that
    // the class exists and declares no internal call.
    for (const auto& row : classes)
    {
        // The lookup is by namespace and simple name within this one image and gives null for a
        // name it does not have.
        MonoClass* klass = mono_class_from_name(engine, "KorvaEngine", row.className);
        // Fatal, since the method walk below needs a class. The rows after a missing class are
        // then not checked in that run.
        ASSERT_NE(nullptr, klass) << row.className;
        int declared = 0;
        std::vector<std::string> unregistered;
        // The position of the walk. It has to start as null for each class, which is why it is
        // declared inside the loop; carried over, it would belong to the class before.
        void* iterator = nullptr;
        while (MonoMethod* method = NextMonoClassMethod(klass, &iterator))
        {
            // Mono returns a method's ordinary attributes and writes the implementation flags
            // through this pointer. The internal-call mark is among the latter, so the returned
            // value is not used.
            uint32_t implementationFlags = 0;
            mono_method_get_flags(method, &implementationFlags);
            // Methods with managed code, and any other without the mark, are neither counted nor
            // looked up.
            if ((implementationFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) == 0)
                continue;
            // Counted before the lookup, so an unregistered call still belongs to the declared
            // number and the two checks stay independent.
            ++declared;
            // The runtime searches by the method's full name, the form under which the families
            // register. The call is not made, so this shows that a native function is registered
            // for the method, not that its parameters agree with the managed declaration.
            if (mono_lookup_internal_call(method) == nullptr)
                unregistered.push_back(mono_method_get_name(method));
        }
        // Not fatal, so a single run lists each class whose count is off.
        EXPECT_EQ(row.count, declared) << row.className;
        // The missing names are collected per class, which gives one failure for a class instead
        // of one for each method. The conditional keeps front(), undefined on an empty vector,
        // from being called on one.
        EXPECT_TRUE(unregistered.empty()) << row.className << " has unregistered calls, the first " << (unregistered.empty() ? "" : unregistered.front());
    }
    // The one class of the engine assembly's internal namespace.
    MonoClass* reproduction = mono_class_from_name(engine, "KorvaEngineInternal", "Reproduction");
    // This class lies outside the namespace that the loop searches, so it is looked up on its own,
    // and the steps after it need it to be there.
    ASSERT_NE(nullptr, reproduction);
    // The last argument is the number of parameters: the overload without any is meant, and one
    // that takes parameters would not be found.
    MonoMethod* capture = mono_class_get_method_from_name(reproduction, "CaptureScreenshot", 0);
    ASSERT_NE(nullptr, capture);
    // One method is checked by name here, with no count for the class, so another internal call
    // added to it would go unnoticed by this test.
    EXPECT_NE(nullptr, mono_lookup_internal_call(capture));
}
}

// The runtime's lookups take its locks, which a thread in the blocking state must not wait on.
TEST(MonoICallRegistration, EveryDeclaredInternalCallOfTheBuiltClassesIsRegistered)
{
    // The checks sit in a function of their own, so a fatal assertion there is a plain return from
    // it. Control still comes back through InScriptRunningState, which can then restore the
    // thread's state.
    InScriptRunningState([] { ExpectEveryDeclaredInternalCallRegistered(); });
}
