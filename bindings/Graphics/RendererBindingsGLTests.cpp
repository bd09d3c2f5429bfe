// Tests of Renderer.Render as scripts call it on the OpenGL device, read back: the renderer drawn
// at once with the pass the script set, the subset asked for, at the renderer's own place (its
// non-uniform scale in the mesh, not in the matrix), with its property block over the material,
// and the device's matrices as they were afterwards.
#include "bindings/Graphics/RenderingScriptsTestUtility.h"

#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "bindings/Graphics/ScriptedDrawingGLTestFixture.h"

// A namespace of the file's own: the test files of the folder share a unit.
namespace RendererBindingsGLTests
{
namespace
{
// _Color, green unless set, over the model-view-projection matrix; both faces, no depth.
const char kColorShader[] =
    "Shader \"Test/RendererColor\" {\n"
    "Properties { _Color (\"Color\", Color) = (0, 1, 0, 1) }\n"
    "SubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
    "#ifdef VERTEX\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n\" } } } }\n"
    "Fallback Off\n}\n";

class RendererBindingsGL : public ScriptedDrawingGLTest
{
protected:
    void SetUp() override
    {
        ScriptedDrawingGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        Shader* shader = AddShader(kColorShader);
        m_Material = Korva::Material::CreateMaterial(*shader, 0);
        m_Created.push_back(m_Material->GetInstanceID());
        m_Holder = &CreateGameObject("Drawn", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Created.push_back(m_Holder->GetInstanceID());
        m_Holder->GetComponentT<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(MakeHalves()->GetInstanceID()));
        m_Renderer = m_Holder->GetComponentT<MeshRenderer>();
    }

    // Submesh 0 fills the view's left half, submesh 1 its right half, as two quads.
    Mesh* MakeHalves()
    {
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        const Vector3f positions[8] = {
            Vector3f(-1, -1, 0), Vector3f(-1, 1, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0),
            Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, -1, 0),
        };
        mesh->SetVertices(positions, 8);
        mesh->SetSubMeshCount(2);
        for (uint32_t submesh = 0; submesh < 2; ++submesh)
        {
            const uint32_t first = submesh * 4;
            const uint32_t quad[6] = { first, first + 1, first + 2, first, first + 2, first + 3 };
            EXPECT_TRUE(mesh->SetIndices(quad, 6, submesh, kPrimitiveTriangles));
        }
        return mesh;
    }

    bool SetPass()
    {
        MonoObject* set = RenderingScripts::Call("RendererCases", "SetPass", { Scripting::ScriptingWrapperFor(m_Material) });
        return set != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(set)) != 0;
    }

    std::string Render(int subset)
    {
        return RenderingScripts::CallText("RendererCases", "Render", { Scripting::ScriptingWrapperFor(m_Renderer), &subset });
    }

    Korva::Material* m_Material = nullptr;
    Korva::GameObject* m_Holder = nullptr;
    MeshRenderer* m_Renderer = nullptr;
};
}

// Scale (0.5, 1, 1) at x = 0.5 puts the right half at 0.5 .. 1; scaling the matrix as well as
// the mesh would end it at 0.75. A uniform scale is the matrix's.
TEST_F(RendererBindingsGL, TheSubsetAskedForDrawsAtOnceAtTheRenderersPlace)
{
    ASSERT_TRUE(SetPass());
    const struct
    {
        const char* what;
        Vector3f position, scale;
        int subset;
        // Whether the pixels at x = 8, 24, 40 and 60 (of 64) are drawn.
        bool drawn[4];
    } cases[] = {
        { "left half", Vector3f(0, 0, 0), Vector3f(1, 1, 1), 0, { true, true, false, false } },
        { "right half", Vector3f(0, 0, 0), Vector3f(1, 1, 1), 1, { false, false, true, true } },
        { "left half moved right", Vector3f(1, 0, 0), Vector3f(1, 1, 1), 0, { false, false, true, true } },
        { "right half narrowed", Vector3f(0.5f, 0, 0), Vector3f(0.5f, 1, 1), 1, { false, false, false, true } },
        { "left half halved", Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f), 0, { false, true, false, false } },
    };
    const int columns[4] = { 8, 24, 40, 60 };
    Transform* transform = m_Holder->GetComponentT<Transform>();
    for (const auto& row : cases)
    {
        transform->SetPosition(row.position);
        transform->SetLocalScale(row.scale);
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        LogRecorder log;
        EXPECT_EQ("no exception", Render(row.subset)) << row.what;
        EXPECT_TRUE(log.Entries().empty()) << row.what << ": " << testing::PrintToString(RenderingScripts::Messages(log));
        for (int c = 0; c < 4; ++c)
            ExpectPixel(columns[c], 32, 0.0f, row.drawn[c] ? 1.0f : 0.0f, 0.0f, 1.0f, (std::string(row.what) + ", column " + std::to_string(columns[c])).c_str());
    }
}

TEST_F(RendererBindingsGL, TheDevicesMatricesAreAsBeforeAndTheRenderersBlockIsDrawn)
{
    ASSERT_TRUE(SetPass());
    Matrix4x4f view, world;
    view.SetTranslate(Vector3f(0.25f, 0, 0));
    world.SetTranslate(Vector3f(0, 0.5f, 0));
    device->SetViewMatrix(view.GetPtr());
    device->SetWorldMatrix(world.GetPtr());
    m_Holder->GetComponentT<Transform>()->SetPosition(Vector3f(-0.25f, 0, 0));
    MaterialPropertyBlock red;
    red.AddPropertyColor(Tintcraft::FastPropertyName("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    m_Renderer->SetPropertyBlock(red);

    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ("no exception", Render(1));
    const Matrix4x4f viewAfter(device->GetViewMatrix()), worldAfter(device->GetWorldMatrix());
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(view.GetPtr()[i], viewAfter.GetPtr()[i]) << "view element " << i;
        EXPECT_EQ(world.GetPtr()[i], worldAfter.GetPtr()[i]) << "world element " << i;
    }
    // The view moves the renderer back: the right half exactly.
    ExpectPixel(28, 32, 0.0f, 0.0f, 0.0f, 1.0f, "left of the right half");
    ExpectPixel(36, 32, 1.0f, 0.0f, 0.0f, 1.0f, "the block's colour");
}

// With a pass, a destroyed renderer raises; the pass stays for the next renderer.
TEST_F(RendererBindingsGL, ADestroyedRendererRaisesOnceAPassIsSet)
{
    ASSERT_TRUE(SetPass());
    Korva::GameObject& doomed = CreateGameObject("Doomed", "Transform", "MeshRenderer", nullptr);
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(doomed.GetComponentT<MeshRenderer>());
    DestroyObjectHighLevel(&doomed, true);
    int subset = 0;
    EXPECT_EQ("System.NullReferenceException()", RenderingScripts::CallText("RendererCases", "Render", { wrapper, &subset }));
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ("no exception", Render(0));
    ExpectPixel(16, 32, 0.0f, 1.0f, 0.0f, 1.0f, "the next renderer");
}
}
