// Tests of the KorvaEngine.Renderer and SkinnedMeshRenderer internal calls as script code calls
// them: material copies and assignment, lightmap indices, sorting, flags, bounds and matrices,
// subset indices of static batching, property blocks, draws without a scripted pass, and the
// skinned renderer's bones, mesh, bounds, baking and blend-shape weights, with the messages each
// logs.
#include "bindings/Graphics/RenderingScriptsTestUtility.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Script-made objects, scripts' renderer.material included, are made while the world plays.
class RendererBindings : public testing::Test
{
protected:
    void SetUp() override { SetIsWorldPlaying(true); }
    void TearDown() override { SetIsWorldPlaying(false); }

    static Korva::Material* NewMaterial(const char* name)
    {
        Korva::Material* material = Korva::Material::CreateMaterial(*Shader::GetDefault(), 0);
        material->SetName(name);
        return material;
    }
};
}

TEST_F(RendererBindings, MaterialCopiesAreMadeOnceAndAssignedMaterialsAreNotCopied)
{
    Korva::Material* assigned = NewMaterial("Assigned");
    LogRecorder log;
    const std::string defaultCopy = std::string(Korva::Material::GetDefaultDiffuseMaterial()->GetName()) + " (Instance)";
    EXPECT_EQ("sharedOfNone=null;slotsAfterShared=0;copy=" + defaultCopy + ";slots=1;sharedIsCopy=true;again=true;"
              "afterShared=Assigned (Instance);newCopy=true;materials=[Assigned (Instance)];materialsKeepCopy=true;"
              "materialsNull=System.NullReferenceException(material array is null);"
              "sharedMaterialsNull=System.NullReferenceException(material array is null);slotsAfterNull=1;"
              "assigned=[Assigned,null,Assigned];emptied=0",
        RenderingScripts::CallText("RendererCases", "MaterialCopies", { Scripting::ScriptingWrapperFor(assigned) }));
    EXPECT_TRUE(log.Entries().empty()) << testing::PrintToString(RenderingScripts::Messages(log));
    DestroySingleObject(assigned);
}

// An array element is resolved, so a destroyed material leaves its slot empty; the single
// material is stored by its wrapper's ID as it is.
TEST_F(RendererBindings, DestroyedMaterialsAreNoneInArraysAndKeptByIDAlone)
{
    Korva::GameObject& holder = CreateGameObject("Holder", "Transform", "MeshRenderer", nullptr);
    MeshRenderer* renderer = holder.GetComponentT<MeshRenderer>();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(renderer);
    Korva::Material* doomed = NewMaterial("Doomed");
    const int doomedID = doomed->GetInstanceID();
    MonoObject* doomedWrapper = Scripting::ScriptingWrapperFor(doomed);
    RenderingScripts::Call("RendererCases", "AssignDestroyedMaterials", { wrapper, doomedWrapper });
    ASSERT_EQ(2, renderer->GetMaterialCount());
    EXPECT_EQ(0, renderer->GetMaterial(0).GetInstanceID());
    EXPECT_EQ(0, renderer->GetMaterial(1).GetInstanceID());
    RenderingScripts::Call("RendererCases", "AssignDestroyedMaterial", { wrapper, doomedWrapper });
    EXPECT_EQ(doomedID, renderer->GetMaterial(0).GetInstanceID());
    EXPECT_EQ(2, renderer->GetMaterialCount());
    DestroyObjectHighLevel(&holder, true);
}

TEST_F(RendererBindings, LightmapIndicesOutsideAByteReadAsNoneAndSortingValuesAreCut)
{
    LogRecorder log;
    EXPECT_EQ("lightmap-1=-1;lightmap255=-1;lightmap3=3;lightmap256=-1;lightmap-2=-1;tilingOffset=(0.5,0.25,0.125,1);"
              "order=-25536;negativeOrder=-7;layerName='';layerID=0;unknownID=0;nullName=''",
        RenderingScripts::CallText("RendererCases", "LightmapsAndSorting"));
    EXPECT_EQ(std::vector<std::string>(2, "Lightmap index must be less than 256"), RenderingScripts::Messages(log));
}

TEST_F(RendererBindings, FlagsMatricesAndBoundsFollowTheGameObject)
{
    LogRecorder log;
    EXPECT_EQ("enabled=false;shadows=False,False;probes=True,Anchor;localToWorld=1,2,3;worldToLocal=-1;bounds=(1.5,2.5,3)+-(0.5,0.5,0);"
              "visible=false;staticBatch=False,0;anchorGone=null",
        RenderingScripts::CallText("RendererCases", "FlagsAndPlacement"));
    EXPECT_TRUE(log.Entries().empty()) << testing::PrintToString(RenderingScripts::Messages(log));
}

// A subset index grows the material list to hold its slot and makes the renderer batched, drawn
// with its batch root's transform; a negative slot raises and changes nothing.
TEST_F(RendererBindings, SubsetIndicesGrowTheSlotsAndANegativeSlotRaises)
{
    Korva::GameObject& holder = CreateGameObject("Batched", "Transform", "MeshRenderer", nullptr);
    holder.GetComponentT<Transform>()->SetPosition(Vector3f(4, 0, 0));
    Korva::GameObject& root = CreateGameObject("Root", "Transform", nullptr);
    root.GetComponentT<Transform>()->SetPosition(Vector3f(7, 0, 0));
    MeshRenderer* renderer = holder.GetComponentT<MeshRenderer>();
    LogRecorder log;
    EXPECT_EQ("slots=3;root=Root;matrix=7;negative=System.IndexOutOfRangeException(SetSubsetIndex: index -1 is out of range, it can't be negative);"
              "slotsAfterNegative=3",
        RenderingScripts::CallText("RendererCases", "SubsetIndices",
            { Scripting::ScriptingWrapperFor(renderer), Scripting::ScriptingWrapperFor(root.GetComponentT<Transform>()) }));
    EXPECT_EQ((std::vector<uint32_t> { 0, 1, 5 }), std::vector<uint32_t>(renderer->GetSubsetIndices().begin(), renderer->GetSubsetIndices().end()));
    EXPECT_TRUE(log.Entries().empty()) << testing::PrintToString(RenderingScripts::Messages(log));
    DestroyObjectHighLevel(&holder, true);
    DestroyObjectHighLevel(&root, true);
}

// The renderer draws with a copy of the block it is given, its hash following the copy; a null
// block takes the copy away, and the renderer then copies out an empty block.
TEST_F(RendererBindings, PropertyBlocksAreCopiedInAndOutAndANullBlockClears)
{
    Korva::GameObject& holder = CreateGameObject("Blocks", "Transform", "MeshRenderer", nullptr);
    MeshRenderer* renderer = holder.GetComponentT<MeshRenderer>();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(renderer);
    EXPECT_EQ("copied=2;laterAddition=0;destHeld=0", RenderingScripts::CallText("RendererCases", "PropertyBlocks", { wrapper }));
    ASSERT_NE(nullptr, renderer->GetCustomProperties());
    EXPECT_EQ(1u, renderer->GetCustomProperties()->GetPropertyCount());
    EXPECT_EQ(ComputePropertyBlockHash(*renderer->GetCustomProperties()), renderer->GetCustomPropertiesHash());
    EXPECT_NE(0u, renderer->GetCustomPropertiesHash());

    EXPECT_EQ("afterClear=0;nullDest=System.NullReferenceException(dest property block is null)",
        RenderingScripts::CallText("RendererCases", "ClearedPropertyBlock", { wrapper }));
    EXPECT_EQ(nullptr, renderer->GetCustomProperties());
    EXPECT_EQ(0u, renderer->GetCustomPropertiesHash());
    DestroyObjectHighLevel(&holder, true);
}

// The destination and the scripted pass are tested before the renderer: no pass is set in this
// program, or its shader went with an earlier test.
TEST_F(RendererBindings, ADestroyedRendererRaisesOnlyOnceTheArgumentsAndThePassAreThere)
{
    LogRecorder log;
    EXPECT_EQ("getNull=System.NullReferenceException(dest property block is null);get=System.NullReferenceException();"
              "set=System.NullReferenceException();render=no exception",
        RenderingScripts::CallText("RendererCases", "DestroyedRenderer"));
    EXPECT_EQ(std::vector<std::string> { "Render requires material.SetPass before!" }, RenderingScripts::Messages(log));
}

// Weights exist for the mesh's two blend shapes only: a write past them (or at -1) logs the
// index as given and the weights' current count.
TEST_F(RendererBindings, SkinnedRendererBonesMeshBoundsAndBlendShapeWeights)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName("Shaped");
    const Vector3f positions[3] = { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0) };
    mesh->SetVertices(positions, 3);
    const uint32_t indices[3] = { 0, 1, 2 };
    ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles));
    RenderingScripts::AddTwoBlendShapes(*mesh, "Open", "Close");

    LogRecorder log;
    EXPECT_EQ("bones=[Bone0,null,Bone1];root=Bone1;quality=3;mesh=Shaped;offscreen=true;localBounds=(1,1,1)+-(2,2,2);weight0=0;"
              "weights=0,50;pastEnd=0,0;bakeNull=System.NullReferenceException();baked=3;bonesAfter=[null,null,Bone1]",
        RenderingScripts::CallText("RendererCases", "Skinned", { Scripting::ScriptingWrapperFor(mesh) }));
    EXPECT_EQ((std::vector<std::string> { "Array index (-1) is out of bounds (size=2)", "Array index (2) is out of bounds (size=2)" }),
        RenderingScripts::Messages(log));
    DestroySingleObject(mesh);
}
