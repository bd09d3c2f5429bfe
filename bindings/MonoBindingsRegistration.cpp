// The table of binding families that the script runtime's registration of internal calls walks
// (Runtime/Mono/MonoICallRegistration.h). It lives with the families it lists, so that the script
// runtime names none of them.
#include "Runtime/Mono/MonoICallRegistration.h"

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
#include "bindings/GameCenter/GameCenterBindings.h"
#include "bindings/Graphics/DisplayBindings.h"
#include "bindings/Particles/ParticleSystemBindings.h"
#include "bindings/Graphics/GizmoBindings.h"
#include "bindings/Graphics/GraphicsBindings.h"
#include "bindings/Graphics/SpritesBindings.h"
#include "bindings/Graphics/TextureBindings.h"
#include "bindings/IMGUI/IMGUIBindings.h"
#include "bindings/Input/CursorBindings.h"
#include "bindings/Input/InputBindings.h"
#include "bindings/Light/LightBindings.h"
#include "bindings/Light/LightProbeBindings.h"
#include "bindings/Math/GradientBindings.h"
#include "bindings/Math/MathBindings.h"
#include "bindings/Network/NetworkingBindings.h"
#include "bindings/Random/RandomBindings.h"
#include "bindings/ScriptAssets/ScriptAssetsBindings.h"
#include "bindings/Shaders/ComputeShaderBindings.h"
#include "bindings/Shaders/ShaderBindings.h"
#include "bindings/Substance/SubstanceUtility.h"
#include "bindings/Time/TimeBindings.h"
#include "bindings/Utils/PlayerPrefsBindings.h"
#include "bindings/Utils/UtilsBindings.h"

// Each row is the address of a function that registers one family, and the closing nullptr marks
// the end for a walk that does not use the count. To add a family, include its header, put its row
// before the nullptr and raise both numbers in the assertion below. A const at namespace scope is
// private to its source file unless an earlier declaration makes it extern, so code elsewhere can
// reach the table only through such a declaration, seen before this line.
const RegisterMonoBindingsFunction sMonoBindingsRegistration[] = {
    &ExportBaseClass,
    &ExportCrashReporter,
    &ExportAssetBundleBindings,
    &ExportGradientBindings,
    &ExportGraphics,
    &ExportTextureBindings,
    &ExportGUI,
    &ExportGUIUtility,
    &ExportGUILayoutUtility,
    &ExportGUISkinBindings,
    &ExportGUIStyleBindings,
    &ExportEventBindings,
    &ExportGizmoBindings,
    &ExportMath,
    &ExportParticleSystemBindings,
    &ExportKorvaEngineAsyncOperation,
    &ExportKorvaEngineObject,
    &ExportKorvaEngineCamera,
    &ExportKorvaEngineComponent,
    &ExportKorvaEngineComputeShader,
    &ExportKorvaEngineGameObject,
    &ExportKorvaEngineMonoBehaviour,
    &ExportKorvaEngineTransform,
    &ExportLODBindings,
    &ExportShaderBindings,
    &ExportKorvaEngineTime,
    &ExportKorvaEngineBehaviour,
    &ExportKorvaEngineDebug,
    &ExportKorvaEngineDisplay,
    &ExportKorvaEngineLight,
    &ExportKorvaEngineRandom,
    &ExportKorvaEngineInput,
    &ExportKorvaEngineApplication,
    &ExportSpritesBindings,
    &ExportLightProbeBindings,
    &ExportCursorBindings,
    &ExportPlayerPrefsBindings,
    &ExportNetworking,
    &ExportScriptAssets,
    &ExportUtils,
    &ExportSubstanceUtility,
    &ExportGameCenterServices,
    nullptr
};

// Counts only real rows: 43 elements less the closing nullptr give 42. A loop up to this count
// never calls the null entry. The size is worked out from the array, so it follows the table
// without being edited by hand.
const int sMonoBindingsRegistrationCount = (int)(sizeof(sMonoBindingsRegistration) / sizeof(sMonoBindingsRegistration[0])) - 1;
// Stops the build when a row is added or lost without the number being changed on purpose, for
// example in a merge. Otherwise a lost family would show up only when a script reached one of its
// calls. Only the number of rows is checked: a row listed twice in place of another still passes.
static_assert(sizeof(sMonoBindingsRegistration) / sizeof(sMonoBindingsRegistration[0]) == 43, "42 families and the end of the table");
