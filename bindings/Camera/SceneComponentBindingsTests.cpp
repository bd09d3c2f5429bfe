// Tests of the OcclusionArea, OcclusionPortal, LensFlare, Projector and Skybox internal calls:
// values stored as given, a portal's state apart from what culling sees of an inactive one,
// references cleared by destroyed objects (resolved at once, or kept by ID and read as null),
// and missing components raising the empty null reference.
#include "bindings/BindingTestEnvironment.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "bindings/Graphics/SettingsScriptsTestUtility.h"

namespace SceneComponentBindingsTests
{
using SettingsScripts::CallText;
using SettingsScripts::Wrap;

namespace
{
// Base of the tests here. A fatal failure in SetUp makes googletest skip the test body, so the
// tests can call into the scripts without checking that the script image loaded.
class SceneComponentBindings : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(nullptr, SettingsScripts::Image()); }

    // Makes an object through m_Objects and gives it a name, because the scripts report a
    // reference by name: a material named "Cast" comes back as "material=Cast".
    template<class T>
    T* Named(const char* name)
    {
        T* object = m_Objects.Make<T>();
        object->SetName(name);
        return object;
    }

    SettingsScripts::MadeObjects m_Objects;
};
}

TEST_F(SceneComponentBindings, APortalReadsAsSetWhileCullingSeesAnInactiveOneOpen)
{
    OcclusionPortal* portal = m_Objects.MakeComponent<OcclusionPortal>("OcclusionPortal");
    ASSERT_NE(nullptr, portal);
    // The script call receives the address of this variable, so changing it later changes the
    // argument of the next call.
    bool open = false;
    EXPECT_EQ("false", CallText("ComponentCases", "Portal", { Wrap(portal), &open }));
    EXPECT_FALSE(portal->CalculatePortalEnabled());

    // Only the answer for culling may change here. The stored flag stays false for the script,
    // while CalculatePortalEnabled turns from false to true.
    portal->GetGameObject()->Deactivate(kNormalDeactivate);
    EXPECT_EQ("false", CallText("ComponentCases", "Portal", { Wrap(portal), &open }));
    EXPECT_TRUE(portal->CalculatePortalEnabled()) << "an inactive portal lets sight through";
    // Setting the flag on the inactive portal must still be stored and read back.
    open = true;
    EXPECT_EQ("true", CallText("ComponentCases", "Portal", { Wrap(portal), &open }));
}

TEST_F(SceneComponentBindings, AnAreasBoxIsStoredAsGiven)
{
    OcclusionArea* area = m_Objects.MakeComponent<OcclusionArea>("OcclusionArea");
    // The negative and zero extents are deliberate: -4 and 0 must come back without being clamped
    // or made positive.
    EXPECT_EQ("center=(1,-2,3);size=(-4,0,6)", CallText("ComponentCases", "Area", { Wrap(area) }));
    // Reads the native field too, so the sign is known to be stored and not just reported by the
    // script side.
    EXPECT_EQ(-4.0f, area->m_Size.x);
}

// The material is kept by instance ID: once it is destroyed it reads as null, its ID still held.
TEST_F(SceneComponentBindings, AProjectorStoresEveryValueAndItsMaterialByID)
{
    Projector* projector = m_Objects.MakeComponent<Projector>("Projector");
    Korva::Material* material = Named<Korva::Material>("Cast");
    // These values would expose any tidying on the way in: a negative field of view, a zero
    // aspect, and a near plane of 5 beyond a far plane of 1. None may be clamped or swapped.
    EXPECT_EQ("fov=-30;aspect=0;near=5;far=1;orthographic=true;size=-1.5;layers=-1;material=Cast",
        CallText("ComponentCases", "Projector", { Wrap(projector), Wrap(material) }));
    // The script's signed -1 and the native unsigned mask are the same 32 bits, so every layer bit
    // is set.
    EXPECT_EQ(0xFFFFFFFFu, projector->GetIgnoreLayers());

    // The wrapper has to be taken while the material exists, since the native pointer is dangling
    // after the next line.
    MonoObject* wrapper = Wrap(material);
    DestroySingleObject(material);
    // Assigns the wrapper of the destroyed material. The returned text is ignored, as the next
    // call reads the material by itself.
    CallText("ComponentCases", "Projector", { Wrap(projector), wrapper });
    EXPECT_EQ("null", CallText("ComponentCases", "ProjectorMaterial", { Wrap(projector) }));
    EXPECT_EQ(nullptr, projector->GetMaterial());
}

TEST_F(SceneComponentBindings, ALensFlaresValuesAndADestroyedFlareClearingIt)
{
    LensFlare* lensFlare = m_Objects.MakeComponent<LensFlare>("LensFlare");
    Flare* flare = Named<Flare>("Sun");
    // The brightness of -1 and the red of 2 lie outside the usual ranges and must survive
    // unclamped.
    EXPECT_EQ("flare=Sun;brightness=-1;fade=0;color=(2,0.5,0,1)", CallText("ComponentCases", "Flare", { Wrap(lensFlare), Wrap(flare) }));
    EXPECT_EQ(flare, lensFlare->GetFlare());

    MonoObject* wrapper = Wrap(flare);
    DestroySingleObject(flare);
    // The same call with the dead wrapper changes just the reference: the flare reads as null
    // while the other values are stored as before.
    EXPECT_EQ("flare=null;brightness=-1;fade=0;color=(2,0.5,0,1)", CallText("ComponentCases", "Flare", { Wrap(lensFlare), wrapper }));
}

TEST_F(SceneComponentBindings, ASkyboxMaterialIsResolvedAndNullClearsIt)
{
    Skybox* skybox = m_Objects.MakeComponent<Skybox>("Skybox");
    Korva::Material* material = Named<Korva::Material>("Clouds");
    EXPECT_EQ("Clouds", CallText("ComponentCases", "Sky", { Wrap(skybox), Wrap(material) }));
    // A null argument replaces the material set one line earlier, so this shows clearing and not
    // an initial state.
    EXPECT_EQ("null", CallText("ComponentCases", "Sky", { Wrap(skybox), nullptr }));
    EXPECT_EQ(nullptr, skybox->GetMaterial());

    MonoObject* wrapper = Wrap(material);
    // Puts the material back after the null, so that the skybox refers to it at the moment it is
    // destroyed.
    CallText("ComponentCases", "Sky", { Wrap(skybox), wrapper });
    DestroySingleObject(material);
    EXPECT_EQ("null", CallText("ComponentCases", "Sky", { Wrap(skybox), wrapper }));
}

TEST_F(SceneComponentBindings, MissingComponentsRaiseTheEmptyNullReference)
{
    Projector* projector = m_Objects.MakeComponent<Projector>("Projector");
    Skybox* skybox = m_Objects.MakeComponent<Skybox>("Skybox");
    OcclusionPortal* portal = m_Objects.MakeComponent<OcclusionPortal>("OcclusionPortal");
    // The wrappers are made first because they outlive the native components. After DestroyAll
    // they are all that is left to pass to the script.
    MonoObject* projectorWrapper = Wrap(projector);
    MonoObject* skyboxWrapper = Wrap(skybox);
    MonoObject* portalWrapper = Wrap(portal);
    m_Objects.DestroyAll();
    // The script reports each component separately, so one that failed to raise would show by name
    // in the text.
    EXPECT_EQ("projector=NullReferenceException;skybox=NullReferenceException;portal=NullReferenceException",
        CallText("ComponentCases", "Missing", { projectorWrapper, skyboxWrapper, portalWrapper }));
}
}
