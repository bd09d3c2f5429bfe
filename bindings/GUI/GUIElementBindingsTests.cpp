// The KorvaEngine.GUIElement, GUITexture, GUIText, Font and GUILayer internal calls as script code
// calls them: hit tests against the window or a camera, texture and text settings, borders as new
// offsets and a null offset refused before anything changes, the text's own material copy, fonts
// made by script, glyph tables and glyph queries of a dynamic font, and the thread check.
#include "bindings/Graphics/RenderingScriptsTestUtility.h"

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/FontAtlasTestSupport.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/GUIResourcesTestSupport.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "bindings/Graphics/GraphicsScriptsTestUtility.h"

namespace
{
// Arguments follow Mono's invoke convention: an object is passed as its own pointer, while a value
// type such as a vector is passed as the address of a variable that must outlive the call.
MonoObject* Case(const char* method, std::vector<void*> arguments = {})
{
    return RenderingScripts::Call("GUIElementCases", method, std::move(arguments));
}

// For script cases that report several results as one line of text, which the tests compare whole.
std::string CaseText(const char* method, std::vector<void*> arguments = {})
{
    return RenderingScripts::CallText("GUIElementCases", method, std::move(arguments));
}

// The native offset a script RectOffset owns.
RectOffset* NativeOffset(MonoObject* offset)
{
    return ScriptingObjectWithIntPtrField<RectOffset>(offset).GetPtr();
}

// Gives the script object for an engine object. The same engine object gives the same wrapper, so
// tests can compare the pointers, and a null gives a script null.
MonoObject* Wrap(Object* object)
{
    return Scripting::ScriptingWrapperFor(object);
}

// The script result comes back as a boxed boolean. A null box reads as false and is not unboxed.
bool CallBool(const char* method, std::vector<void*> arguments)
{
    MonoObject* boxed = Case(method, std::move(arguments));
    return boxed != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(boxed)) != 0;
}

// Reads the element as an object reference, so it suits arrays of classes and not arrays of value
// types.
MonoObject* ArrayElement(MonoObject* array, int index)
{
    return mono_array_get(reinterpret_cast<MonoArray*>(array), MonoObject*, index);
}

// Fixes the window size, fonts and built-in resources that the expected numbers and names rest on,
// and removes what each test made.
class GUIElementBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        atlas.SetUp();
        resources.Load();
        // Saved before the change, since the render manager is shared by the whole program and
        // TearDown has to put its window back.
        m_SavedWindow = GetRenderManager().GetWindowRect();
        // The hit tests and screen rectangles below are worked out from this 640 by 480 window.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    }

    void TearDown() override
    {
        // The elements go first, while the fonts and built-in resources they may refer to are
        // still loaded.
        for (Korva::GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject, true);
        resources.Unload();
        GetRenderManager().SetWindowRect(m_SavedWindow);
        atlas.TearDown();
        // The binding environment keeps FreeType started for the whole program.
        Font::InitializeClass();
    }

    // An active game object of the components, destroyed when the test ends.
    template<class T>
    T* MakeWith(const char* component, const Vector3f& position = Vector3f(0.5f, 0.5f, 0.0f))
    {
        // The component names form a variable argument list that the null ends; leaving it out
        // would read past the arguments.
        Korva::GameObject& gameObject = CreateGameObject("Element", "Transform", component, nullptr);
        // The position is a fraction of the viewport. With the default (0.5, 0.5) and a scale of
        // 1, a texture element reaches from 0 to 1 on both axes.
        gameObject.GetComponentT<Transform>()->SetLocalPosition(position);
        m_GameObjects.push_back(&gameObject);
        return gameObject.GetComponentT<T>();
    }

    Camera* MakeCamera(const Rectf& viewport)
    {
        // The GUILayer component is included because the layer hit test needs one on the camera's
        // own game object.
        Korva::GameObject& gameObject = CreateGameObject("Camera", "Transform", "Camera", "GUILayer", nullptr);
        m_GameObjects.push_back(&gameObject);
        Camera* camera = gameObject.GetComponentT<Camera>();
        // Normalised: a width of 0.5 in the 640 wide window gives the camera 320 pixels.
        camera->SetNormalizedViewportRect(viewport);
        return camera;
    }

    FontAtlasTestSupport atlas;
    GUIResourcesFile resources;

private:
    std::vector<Korva::GameObject*> m_GameObjects;
    Rectf m_SavedWindow;
};
}

// A full-window element: the window is 640 wide, the camera's left half 320.
TEST_F(GUIElementBindings, HitTestsTakeTheWindowWithoutACameraAndTheCamerasSizeWithOne)
{
    GUITexture* element = MakeWith<GUITexture>("GUITexture");
    Camera* half = MakeCamera(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    // The x of 400 is the telling one: it lies inside the window's 640 but past the camera's 320,
    // so only the camera argument can change the answer.
    const struct { const char* name; Vector3f point; Camera* camera; bool hit; } rows[] = {
        { "inside the window and the camera", Vector3f(300, 100, 0), nullptr, true },
        { "inside the window", Vector3f(400, 100, 0), nullptr, true },
        { "inside the camera", Vector3f(300, 100, 0), half, true },
        { "past the camera's width", Vector3f(400, 100, 0), half, false },
    };
    for (const auto& row : rows)
    {
        // A local copy, because the row is const and the argument list takes plain void pointers.
        Vector3f point = row.point;
        EXPECT_EQ(CallBool("HitTest", { Wrap(element), &point, Wrap(row.camera) }), row.hit) << row.name;
    }
    // The null stands for no camera, so the rectangle is measured against the window.
    const Rectf window = *static_cast<Rectf*>(mono_object_unbox(Case("ScreenRect", { Wrap(element), nullptr })));
    EXPECT_EQ(window.width, 640.0f);
    const Rectf camera = *static_cast<Rectf*>(mono_object_unbox(Case("ScreenRect", { Wrap(element), Wrap(half) })));
    EXPECT_EQ(camera.width, 320.0f);

    // The GUI layer knows the element once it has drawn; points outside its viewport hit nothing.
    half->DoRenderGUILayer();
    // x of 100 lies within the camera's 320 pixels, and the 400 used next does not.
    Vector3f inside(100, 100, 0);
    EXPECT_EQ(Case("LayerHitTest", { Wrap(half->GetGameObjectPtr()->GetComponentT<GUILayer>()), &inside }), Wrap(element));
    Vector3f outside(400, 100, 0);
    EXPECT_EQ(Case("LayerHitTest", { Wrap(half->GetGameObjectPtr()->GetComponentT<GUILayer>()), &outside }), nullptr);
}

TEST_F(GUIElementBindings, TextureColoursAreKeptUnclampedAndANullTextureSetsNone)
{
    GUITexture* element = MakeWith<GUITexture>("GUITexture");
    Texture2D* texture = atlas.Make<Texture2D>(kTexture2DClassID);
    // Named so that the script can report which texture it read back.
    texture->SetName("Pattern");
    EXPECT_EQ("color=(2,-1,0.5,1);texture=Pattern;none=null;inset=(-32,-32,64,64)", CaseText("TextureMembers", { Wrap(element), Wrap(texture) }));
    EXPECT_EQ(element->GetColor(), ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f));
    // The script also sets a null on the way, so this shows that the texture was put back by the
    // end of the case.
    EXPECT_EQ(element->GetTexture(), texture);
}

TEST_F(GUIElementBindings, EachBorderReadIsANewOffsetAndANullOffsetChangesNothing)
{
    GUITexture* element = MakeWith<GUITexture>("GUITexture");
    // Four different values, so that two sides swapped in the getter would show.
    element->SetLeftBorder(1);
    element->SetRightBorder(2);
    element->SetTopBorder(3);
    element->SetBottomBorder(4);
    MonoObject* offsets = Case("BorderTwice", { Wrap(element) });
    ASSERT_NE(offsets, nullptr);
    RectOffset* first = NativeOffset(ArrayElement(offsets, 0));
    RectOffset* second = NativeOffset(ArrayElement(offsets, 1));
    ASSERT_NE(first, nullptr);
    // Two separate native offsets, not two wrappers round one; the writes below depend on that.
    ASSERT_NE(first, second);
    EXPECT_EQ(*second, (RectOffset { 1, 2, 3, 4 }));
    *first = RectOffset { 9, 9, 9, 9 };
    EXPECT_EQ(*second, (RectOffset { 1, 2, 3, 4 }));
    // The write of 9 to the first offset has reached neither the second offset nor the element.
    EXPECT_EQ(element->GetLeftBorder(), 1);

    *second = RectOffset { 5, 6, 7, 8 };
    // Only the explicit set carries the 5, 6, 7 and 8 written above into the element.
    EXPECT_EQ("no exception", CaseText("SetBorder", { Wrap(element), ArrayElement(offsets, 1) }));
    EXPECT_EQ((RectOffset { element->GetLeftBorder(), element->GetRightBorder(), element->GetTopBorder(), element->GetBottomBorder() }), (RectOffset { 5, 6, 7, 8 }));

    // A null offset, and one whose native value is gone, raise with the borders as they were.
    MonoObject* empty = mono_object_new(mono_domain_get(), mono_object_get_class(ArrayElement(offsets, 0)));
    // The empty object was allocated without running a constructor, so its native pointer is still
    // zero. It gets past a test for a null object and is caught by the one for its native value.
    for (MonoObject* refused : { static_cast<MonoObject*>(nullptr), empty })
    {
        // The empty brackets show that the exception carries no message.
        EXPECT_EQ("System.NullReferenceException()", CaseText("SetBorder", { Wrap(element), refused }));
        EXPECT_EQ((RectOffset { element->GetLeftBorder(), element->GetRightBorder(), element->GetTopBorder(), element->GetBottomBorder() }), (RectOffset { 5, 6, 7, 8 }));
    }
}

// 1.5 and -0.2 are clamped and 0.5 rounds to 128; the anchor is cut to its low 16 bits.
TEST_F(GUIElementBindings, TextSettingsAsScriptsSeeThem)
{
    GUIText* text = MakeWith<GUIText>("GUIText");
    Font* own = atlas.Make<Font>(kFontClassID);
    own->SetName("Own");
    // The default font is read before the script sets its own. The -32764 is 32772 less 65536, and
    // 0.50196 is 128 / 255, the nearest that a byte comes to 0.5.
    EXPECT_EQ("text=Hello;nullText='';offset=(3,-4.5);defaultFont=Arial.ttf;font=Own;alignmentAnchor=2,-32764;values=1.5,8,24,BoldAndItalic,False;"
              "color=(1,0,0.50196,1)",
        CaseText("TextMembers", { Wrap(text), Wrap(own) }));
    // The same colour as the element stores it: 1.5 became 255, -0.2 became 0 and 0.5 became 128.
    EXPECT_EQ(text->GetColor(), ColorRGBA32(255, 0, 128, 255));
    EXPECT_EQ(text->GetPixelOffset(), Vector2f(3.0f, -4.5f));
}

TEST_F(GUIElementBindings, ReadingTheTextsMaterialMakesOneCopyOfTheFontsAndKeepsIt)
{
    GUIText* text = MakeWith<GUIText>("GUIText");
    // The text has no font or material of its own, so this is the one that its first read copies.
    Korva::Material* fontMaterial = GetDefaultFont()->GetMaterial();
    ASSERT_NE(fontMaterial, nullptr);
    MonoObject* materials = Case("Materials", { Wrap(text), nullptr });
    ASSERT_NE(materials, nullptr);
    // Elements 0 and 1 are two reads in a row, and element 2 is the read after the material was
    // set to null.
    MonoObject* first = ArrayElement(materials, 0);
    EXPECT_EQ(first, ArrayElement(materials, 1)) << "one copy, kept";
    Korva::Material* copy = ReadOnlyScriptingObjectOfType<Korva::Material>(first).GetPtr();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, fontMaterial);
    // The suffix marks an instanced copy, and the name before it shows that the copy came from the
    // default font's material.
    EXPECT_STREQ(copy->GetName(), "Arial.ttf (Instance)");
    // Set to null, the element makes a new copy of the font's material on the next read.
    MonoObject* afterNull = ArrayElement(materials, 2);
    EXPECT_NE(afterNull, first);
    Korva::Material* renewed = ReadOnlyScriptingObjectOfType<Korva::Material>(afterNull).GetPtr();
    ASSERT_NE(renewed, nullptr);
    EXPECT_STREQ(renewed->GetName(), "Arial.ttf (Instance)");
    // The new copy was stored on the element as well as returned.
    EXPECT_EQ(text->GetMaterial(), renewed);
    // Destroyed by hand, since the fixture keeps track of game objects only.
    DestroySingleObject(copy);
    DestroySingleObject(renewed);
}

TEST_F(GUIElementBindings, AFontMadeByScriptIsStaticAndEmpty)
{
    // Started before the script runs, so that the error from setting the names is recorded.
    LogRecorder log;
    // namesAfterSet is still 0 because a static font refuses names. The 77 after False is the
    // struct's earlier index, left alone by the failed glyph query.
    EXPECT_EQ("name=Made;material=null;hasA=false;glyphs=0;names=0;namesAfterSet=0;found=False,77", CaseText("MadeFont"));
    EXPECT_EQ(log.ErrorLines(), (std::vector<std::string> { "Font.names can only be set for dynamic fonts." }));
    Font* font = ReadOnlyScriptingObjectOfType<Font>(Case("NewFont")).GetPtr();
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->IsDynamic());
    EXPECT_TRUE(font->GetCharacterRects().empty());
    EXPECT_LT(font->GetInstanceID(), 0) << "made at run time";
    // The fixture does not know about fonts made by script, so the test removes this one itself.
    DestroySingleObject(font);
}

TEST_F(GUIElementBindings, AGlyphTableReadsBackAsSetWithIndexMinusOneAtItsPosition)
{
    Font* font = ReadOnlyScriptingObjectOfType<Font>(Case("NewFont")).GetPtr();
    ASSERT_NE(font, nullptr);
    // The second glyph was set with the index -1 and reads back as 1, its position in the array.
    // Negative heights, as in the first glyph's -9, survive the round trip.
    EXPECT_EQ("glyph=65,7,False,(0,0,6,-9);glyph=1,3,True,(0,0,0,0);afterNull=0", CaseText("GlyphTable", { Wrap(font) }));
    DestroySingleObject(font);
}

TEST_F(GUIElementBindings, AGlyphNotInTheAtlasIsNotFoundUntilRequested)
{
    Font* font = atlas.MakeDynamic(16);
    // Before the request the query fails and leaves 77 and -1 in the struct. Afterwards it reports
    // 81, the code of Q, at size 20, although the font was made with 16.
    EXPECT_EQ("before=False,77,-1;after=True,81,20,True,True;hasQ=true;names=DejaVu Sans", CaseText("DynamicGlyph", { Wrap(font) }));
}

TEST_F(GUIElementBindings, AFontsMaterialIsStoredByTheWrappersIDEvenWhenDestroyed)
{
    Font* font = atlas.Make<Font>(kFontClassID);
    Korva::Material* material = CreateObjectFromCode<Korva::Material>();
    // Read while the material is alive; after the destroy below the pointer may no longer be used.
    const int materialID = material->GetInstanceID();
    // The wrapper has to be made before the destroy too. It then stays behind as a script object
    // whose ID is still readable.
    MonoObject* wrapper = Wrap(material);
    DestroySingleObject(material);
    Case("SetFontMaterial", { Wrap(font), wrapper });
    // Asks the stored reference for its ID without resolving it, since there is no longer a
    // material to find.
    EXPECT_EQ(font->GetMaterial().GetInstanceID(), materialID);
    Case("SetFontMaterial", { Wrap(font), nullptr });
    EXPECT_EQ(font->GetMaterial().GetInstanceID(), 0);
}

// Needs no fixture: each call is refused at its thread check, before it would use an element, a
// font or the window.
TEST(GUIElementBindingsThreads, EveryCallRefusesAnotherThreadNamingItself)
{
    // Stops here when the script image is not loaded, since nothing below could run.
    ASSERT_NE(nullptr, GraphicsScripts::Image());
    LogRecorder log;
    // 2 + 8 + 24 + 10 + 1 calls.
    EXPECT_EQ("45 called", GraphicsScripts::CallText("ThreadCases", "OffMainThread", { MonoStringNew("GUIElement GUITexture GUIText Font GUILayer") }));
    // Counts only entries logged as errors that carry the refusal text. The total has to equal the
    // number of calls, so a binding added to the tables without a thread check would show; both
    // 45s change when a call is added.
    int refusals = 0;
    for (const LogRecorder::Entry& entry : log.Entries())
        if (entry.message.find(" can only be called from the main thread.") != std::string::npos && (entry.mode & kError) != 0)
            ++refusals;
    EXPECT_EQ(45, refusals);
}

