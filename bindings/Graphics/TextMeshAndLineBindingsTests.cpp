// Tests of the KorvaEngine.TextMesh, TrailRenderer and LineRenderer internal calls as script
// code calls them: colours stored as bytes, alignment and anchor cut to 16 bits, null text, the
// built-in font, setters that rebuild only on a change, plain trail fields, and the line
// renderer's checks of indices and counts.
#include "bindings/Graphics/RenderingScriptsTestUtility.h"

#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/BuiltinFontTestSupport.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// Gives each test its own game object with a text mesh, reached from C++ through m_Text and from
// the scripts through its wrapper.
class TextMeshBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // The null ends the list of component names. The MeshRenderer is needed because a rebuilt
        // text hands its mesh to it.
        m_Holder = &CreateGameObject("Text", "Transform", "MeshRenderer", "TextMesh", nullptr);
        m_Text = m_Holder->GetComponentT<TextMesh>();
    }
    void TearDown() override
    {
        // The object goes first, so that no text mesh of the test is left when the generator's
        // shared state is flushed.
        DestroyObjectHighLevel(m_Holder, true);
        TextMeshGenerator2::Flush();
    }

    MonoObject* TextWrapper() { return Scripting::ScriptingWrapperFor(m_Text); }

    Korva::GameObject* m_Holder = nullptr;
    TextMesh* m_Text = nullptr;
};

}

// 1.5 and -0.2 are clamped; 0.5 rounds to 128, which reads back as 128 / 255.
TEST_F(TextMeshBindings, ColoursAreStoredAsBytesAndAlignmentAndAnchorIn16Bits)
{
    // The -32764 is 32772 with its upper half cut off and read as signed, 32772 - 65536; the -1
    // shows that the sign of a negative alignment survives the 16-bit storage.
    EXPECT_EQ("color=(1,0,0.50196,1);alignment=1;negativeAlignment=-1;anchor=-32764;text=Hello;nullText='';"
              "values=24,BoldAndItalic,-2,0.25,1.5,8,False",
        RenderingScripts::CallText("TextAndLineCases", "TextSettings", { TextWrapper() }));
    EXPECT_EQ(ColorRGBA32(255, 0, 128, 255), m_Text->GetColor());
    // Looks at the native field too, so that the null text is known to be stored as empty and not
    // merely reported so.
    EXPECT_EQ("", std::string(m_Text->GetText().c_str()));
}

TEST_F(TextMeshBindings, WithoutAFontTheBuiltInFontIsShown)
{
    BuiltinFontResourcesFile builtin;
    builtin.Load();
    Font* arial = static_cast<Font*>(GetBuiltinResourceManager().GetResource(kFontClassID, "Arial.ttf"));
    ASSERT_NE(nullptr, arial);
    EXPECT_EQ(Scripting::ScriptingWrapperFor(arial), RenderingScripts::Call("TextAndLineCases", "CurrentFont", { TextWrapper() }));

    Font* own = CreateObjectFromCode<Font>();
    RenderingScripts::Call("TextAndLineCases", "SetFont", { TextWrapper(), Scripting::ScriptingWrapperFor(own) });
    EXPECT_EQ(Scripting::ScriptingWrapperFor(own), RenderingScripts::Call("TextAndLineCases", "CurrentFont", { TextWrapper() }));
    // Null has to bring back the built-in font rather than leave the previous one in place.
    RenderingScripts::Call("TextAndLineCases", "SetFont", { TextWrapper(), nullptr });
    EXPECT_EQ(Scripting::ScriptingWrapperFor(arial), RenderingScripts::Call("TextAndLineCases", "CurrentFont", { TextWrapper() }));
    // Destroyed only after the text has let go of it; the built-in resources are unloaded last, as
    // the text shows their font until then.
    DestroySingleObject(own);
    builtin.Unload();
}

// A rebuild hands the text's mesh to the MeshRenderer again: one taken away stays away while
// nothing changes.
TEST_F(TextMeshBindings, SettingTheCurrentFontSizeRebuildsNothing)
{
    MeshRenderer* renderer = m_Holder->GetComponentT<MeshRenderer>();
    int size = 20;
    RenderingScripts::Call("TextAndLineCases", "SetFontSize", { TextWrapper(), &size });
    ASSERT_EQ(m_Text->GetMesh()->GetInstanceID(), renderer->GetSharedMesh().GetInstanceID());
    renderer->SetSharedMesh(PPtr<Mesh>());
    RenderingScripts::Call("TextAndLineCases", "SetFontSize", { TextWrapper(), &size });
    EXPECT_EQ(0, renderer->GetSharedMesh().GetInstanceID());
    // The counterpart of the step before: 21 differs from the stored 20, so the mesh must return.
    // Without it, a setter that never rebuilt would pass as well.
    size = 21;
    RenderingScripts::Call("TextAndLineCases", "SetFontSize", { TextWrapper(), &size });
    EXPECT_EQ(m_Text->GetMesh()->GetInstanceID(), renderer->GetSharedMesh().GetInstanceID());
}

TEST(TrailRendererBindings, ValuesAreStoredAsGiven)
{
    // Negative numbers and a start width below the end width show that nothing is clamped or
    // reordered on the way.
    EXPECT_EQ("time=-3;widths=-1,40;autodestruct=true;kept=false", RenderingScripts::CallText("TextAndLineCases", "Trail"));
}

TEST(LineRendererBindings, PositionsOutsideTheLineAndNegativeCountsAreRefusedByTheRenderer)
{
    LogRecorder log;
    MonoObject* wrapper = RenderingScripts::Call("TextAndLineCases", "Line");
    // From the wrapper to the instance ID to the component; the cast gives null if the script
    // returned anything but a line renderer.
    LineRenderer* line = dynamic_instanceID_cast<LineRenderer*>(Scripting::GetInstanceIDFromScriptingWrapper(wrapper));
    ASSERT_NE(nullptr, line);
    // Three points, as set: the refused positions neither overwrote one nor made the line longer.
    EXPECT_EQ((std::vector<Vector3f> { Vector3f(1, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 3) }),
        std::vector<Vector3f>(line->GetPositions().begin(), line->GetPositions().end()));
    // Exactly one message for each of the two refused positions.
    EXPECT_EQ(std::vector<std::string>(2, "LineRenderer.SetPosition index out of bounds!"), RenderingScripts::Messages(log));
    const LineParameters& parameters = line->GetParameters();
    EXPECT_EQ(0.5f, parameters.startWidth);
    EXPECT_EQ(-2.0f, parameters.endWidth);
    EXPECT_EQ(ColorRGBA32(255, 0, 128, 255), parameters.m_StartColor);
    // 64 is the byte for 0.25, since 0.25 * 255 = 63.75 is rounded up.
    EXPECT_EQ(ColorRGBA32(0, 64, 255, 128), parameters.m_EndColor);
    MonoObject* worldSpace = RenderingScripts::Call("TextAndLineCases", "UseWorldSpace", { wrapper });
    // The script's bool comes back boxed, so null must be ruled out before it is unboxed.
    ASSERT_NE(nullptr, worldSpace);
    EXPECT_FALSE(*static_cast<MonoBoolean*>(mono_object_unbox(worldSpace)));
    EXPECT_FALSE(line->GetUseWorldSpace());
    EXPECT_TRUE(line->GetVisible());

    int count = -1;
    RenderingScripts::Call("TextAndLineCases", "SetVertexCount", { wrapper, &count });
    // A negative count empties the line instead of keeping the old three points.
    EXPECT_EQ(0u, line->GetPositions().size());
    EXPECT_EQ("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!", RenderingScripts::Messages(log).back());
    count = 1;
    RenderingScripts::Call("TextAndLineCases", "SetVertexCount", { wrapper, &count });
    // The point is new and at the origin: the first position from before the line was emptied, (1,
    // 0, 0), does not return.
    EXPECT_EQ((std::vector<Vector3f> { Vector3f(0, 0, 0) }), std::vector<Vector3f>(line->GetPositions().begin(), line->GetPositions().end()));
    EXPECT_FALSE(line->GetVisible()) << "a line needs two points";
    // The script made this object and no fixture owns it, so the test has to destroy it.
    DestroyObjectHighLevel(line->GetGameObjectPtr(), true);
}
