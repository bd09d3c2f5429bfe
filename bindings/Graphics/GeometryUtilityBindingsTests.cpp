// Tests of the GeometryUtility and StaticBatchingUtility internal calls: the six planes of a
// perspective matrix against the frustum worked out by hand, plane arrays that cannot hold six
// planes refused, bounds tested against planes (none, behind, inside), and the two batching steps:
// vertices combined from meshes (other objects counting as none), submeshes into the combined
// mesh, which scripts may no longer read, and a missing combined mesh refused.
#include "bindings/BindingTestEnvironment.h"

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "bindings/Graphics/SettingsScriptsTestUtility.h"

namespace GeometryUtilityBindingsTests
{
using SettingsScripts::Call;
using SettingsScripts::CallText;
using SettingsScripts::Wrap;

namespace
{
// A 90-degree square frustum from 1 to 10 along -z, as the GL projection writes it.
Matrix4x4f SquareFrustum()
{
    // Get takes row, then column. At 90 degrees and a square aspect the scale 1/tan(45 degrees) is
    // 1 on both axes.
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.GetPtr()[i] = 0.0f;
    const float n = 1.0f, f = 10.0f;
    m.Get(0, 0) = 1.0f;
    m.Get(1, 1) = 1.0f;
    // With n = 1 and f = 10 the two depth entries are -11/9 and -20/9. At z = -1 the clip z is
    // 11/9 - 20/9 = -1 over w = 1, and at z = -10 it is 110/9 - 20/9 = 10 over w = 10, so the
    // depth runs from -1 to 1.
    m.Get(2, 2) = (f + n) / (n - f);
    m.Get(2, 3) = 2.0f * f * n / (n - f);
    // Clip w becomes -z, which is positive in front of the camera.
    m.Get(3, 2) = -1.0f;
    return m;
}

MonoObject* Planes(Matrix4x4f matrix)
{
    // A value type is passed to the script method by its address; the by-value parameter gives
    // each call a copy of its own to point at.
    return Call("GeometryCases", "Planes", { &matrix });
}

bool TestBounds(MonoObject* planes, Vector3f center, Vector3f size)
{
    // The planes are an object and go in as they are, so a null pointer here reaches the script as
    // a null array; the vectors go in by address.
    return ServiceScripts::Unbox<bool>(Call("GeometryCases", "Test", { planes, &center, &size }));
}
}

// Left, right, bottom, top, near, far: each face of the frustum with its normal pointing in.
TEST(GeometryUtilityBindings, FrustumPlanesAreTheFrustumsFacesNormalised)
{
    // Without the script image no call can be made, so the test stops here.
    ASSERT_NE(nullptr, SettingsScripts::Image());
    const std::vector<Plane> planes = ServiceScripts::ArrayOf<Plane>(Planes(SquareFrustum()));
    ASSERT_EQ(6u, planes.size());
    // The side faces lie at 45 degrees. The left one is the plane x = z, so its unit normal
    // pointing in is (1, 0, -1) / sqrt(2), and it passes through the origin with distance 0.
    const float h = 1.0f / std::sqrt(2.0f);
    // A point p is inside when normal . p + d is positive. For (0, 0, -5) the near plane gives 5 -
    // 1 = 4 and the far plane -5 + 10 = 5.
    const struct { const char* name; Plane expected; } rows[] = {
        { "left", Plane(h, 0.0f, -h, 0.0f) },
        { "right", Plane(-h, 0.0f, -h, 0.0f) },
        { "bottom", Plane(0.0f, h, -h, 0.0f) },
        { "top", Plane(0.0f, -h, -h, 0.0f) },
        { "near", Plane(0.0f, 0.0f, -1.0f, -1.0f) },
        { "far", Plane(0.0f, 0.0f, 1.0f, 10.0f) },
    };
    // Rows are compared by index, so the order of the planes is checked together with their
    // values.
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(rows[i].expected.normal.x, planes[i].normal.x, 1e-5f) << rows[i].name;
        EXPECT_NEAR(rows[i].expected.normal.y, planes[i].normal.y, 1e-5f) << rows[i].name;
        EXPECT_NEAR(rows[i].expected.normal.z, planes[i].normal.z, 1e-5f) << rows[i].name;
        EXPECT_NEAR(rows[i].expected.d, planes[i].d, 1e-5f) << rows[i].name;
    }
}

// Six planes are written into the array: one with no room for them is refused, not written past.
TEST(GeometryUtilityBindings, APlaneArrayWithoutRoomForSixPlanesIsRefused)
{
    ASSERT_NE(nullptr, SettingsScripts::Image());
    Matrix4x4f matrix = SquareFrustum();
    // A length of -1 asks the script for a null array. 5 and 6 stand on either side of the limit,
    // and 8 shows that a longer array is accepted.
    const struct { int length; const char* outcome; } rows[] = {
        { -1, "ArgumentException:The planes array is null; it must have room for 6 planes" },
        { 0, "ArgumentException:The planes array has 0 elements; it must have room for 6 planes" },
        { 5, "ArgumentException:The planes array has 5 elements; it must have room for 6 planes" },
        { 6, "none" },
        { 8, "none" },
    };
    for (const auto& row : rows)
    {
        int length = row.length;
        EXPECT_EQ(row.outcome, CallText("GeometryCases", "ExtractInto", { &length, &matrix })) << row.length;
    }
}

// A box is rejected only when one plane has all of it on the outer side; a box that crosses a
// plane still counts as visible.
TEST(GeometryUtilityBindings, BoundsAreOutsideOnlyWhenWhollyBehindAPlane)
{
    ASSERT_NE(nullptr, SettingsScripts::Image());
    MonoObject* planes = Planes(SquareFrustum());
    // The box across the near plane spans z from -1.3 to -0.3, on both sides of -1. The one past
    // the far plane spans -13 to -11, all beyond -10. For the one on the left the corner nearest
    // to the plane is x = -7.5, z = -5.5, where x - z is -2, still outside.
    const struct { const char* name; Vector3f center; Vector3f size; bool visible; } rows[] = {
        { "behind the camera", Vector3f(0.0f, 0.0f, 5.0f), Vector3f(1.0f, 1.0f, 1.0f), false },
        { "inside", Vector3f(0.0f, 0.0f, -5.0f), Vector3f(1.0f, 1.0f, 1.0f), true },
        { "across the near plane", Vector3f(0.0f, 0.0f, -0.8f), Vector3f(1.0f, 1.0f, 1.0f), true },
        { "past the far plane", Vector3f(0.0f, 0.0f, -12.0f), Vector3f(2.0f, 2.0f, 2.0f), false },
        { "off to the left", Vector3f(-8.0f, 0.0f, -5.0f), Vector3f(1.0f, 1.0f, 1.0f), false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.visible, TestBounds(planes, row.center, row.size)) << row.name;

    // The box used here is the one rejected as behind the camera above, so a true result can only
    // come from there being no planes. An empty array and a null one must give the same answer.
    MonoObject* none = reinterpret_cast<MonoObject*>(mono_array_new(mono_domain_get(), ServiceScripts::EngineClass("Plane"), 0));
    EXPECT_TRUE(TestBounds(none, Vector3f(0.0f, 0.0f, 5.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(TestBounds(nullptr, Vector3f(0.0f, 0.0f, 5.0f), Vector3f(1.0f, 1.0f, 1.0f)));
}

namespace
{
// The fixture puts a recording device in place for the meshes and destroys the objects each test
// makes or adopts.
class StaticBatchingBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, but TearDown still runs.
        ASSERT_NE(nullptr, SettingsScripts::Image());
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The objects go while the recording device is still installed, so that whatever they
        // release has a device to go to. The global device is then cleared because m_Device ends
        // with the fixture.
        m_Objects.DestroyAll();
        SetGfxDevice(nullptr);
    }

    // A triangle whose first corner lies at x.
    Mesh* MakeTriangle(const char* name, float x)
    {
        Mesh* mesh = m_Objects.Make<Mesh>();
        mesh->SetName(name);
        const Vector3f corners[] = { Vector3f(x, 0.0f, 0.0f), Vector3f(x, 1.0f, 0.0f), Vector3f(x + 1.0f, 0.0f, 0.0f) };
        mesh->SetVertices(corners, 3);
        const uint16_t indices[] = { 0, 1, 2 };
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a mesh does not allow.
        EXPECT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles));
        return mesh;
    }

    // Builds a script int array, used both for instance IDs and for vertex offsets.
    MonoArray* IntArray(const std::vector<int>& values)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
        for (size_t i = 0; i < values.size(); ++i)
            mono_array_set(array, int, i, values[i]);
        return array;
    }

    Mesh* CombineVertices(const std::vector<int>& meshIDs)
    {
        MonoObject* combined = Call("GeometryCases", "CombineVertices", { IntArray(meshIDs), MonoStringNew("Batch") });
        // The script returns a wrapper; the native mesh is found through its instance ID. A null
        // wrapper gives a null mesh, which the tests assert against.
        Mesh* mesh = combined != nullptr ? dynamic_instanceID_cast<Mesh*>(Scripting::GetInstanceIDFromScriptingWrapper(combined)) : nullptr;
        // The mesh was made by the call and not by m_Objects, so it has to be adopted for TearDown
        // to destroy it.
        m_Objects.Adopt(mesh);
        return mesh;
    }

    // Declared before m_Objects and therefore destroyed after it.
    RecordingGfxDevice m_Device;
    SettingsScripts::MadeObjects m_Objects;
};
}

TEST_F(StaticBatchingBindings, VerticesOfTheMeshesAreCombinedPlacedAndOtherObjectsCountAsNone)
{
    Mesh* first = MakeTriangle("First", 0.0f);
    Mesh* second = MakeTriangle("Second", 0.0f);
    Texture2D* texture = m_Objects.Make<Texture2D>();
    // The texture sits between the two meshes on purpose: its record must be passed over without
    // moving the record that follows.
    Mesh* combined = CombineVertices({ first->GetInstanceID(), texture->GetInstanceID(), second->GetInstanceID() });
    ASSERT_NE(nullptr, combined);
    EXPECT_EQ(std::string("Batch"), combined->GetName());
    // 3 + 0 + 3 vertices.
    ASSERT_EQ(6u, combined->GetVertexCount()) << "the texture's record adds nothing";
    std::vector<Vector3f> vertices(6);
    combined->ExtractVertexArray(vertices.data());
    EXPECT_EQ(0.0f, vertices[0].x);
    // Vertex 3 is the first corner of the second mesh, at x = 0 in the mesh itself. Had the
    // texture's record been dropped from the numbering, the mesh would have been placed with
    // another record's matrix.
    EXPECT_EQ(20.0f, vertices[3].x) << "the third record's matrix moves it by 20";
}

TEST_F(StaticBatchingBindings, SubmeshesGoIntoTheCombinedMeshWhichScriptsMayNoLongerRead)
{
    Mesh* first = MakeTriangle("First", 0.0f);
    Mesh* second = MakeTriangle("Second", 5.0f);
    Mesh* combined = CombineVertices({ first->GetInstanceID(), second->GetInstanceID() });
    ASSERT_NE(nullptr, combined);
    // Checked beforehand, so that the unreadable state below is known to come from combining the
    // indices.
    ASSERT_TRUE(combined->GetIsReadable());
    // The place of each mesh's first vertex in the combined mesh: the first mesh fills 0 to 2, so
    // the second starts at 3.
    MonoArray* offsets = IntArray({ 0, 3 });
    EXPECT_EQ("none", CallText("GeometryCases", "CombineIndices", { IntArray({ first->GetInstanceID(), second->GetInstanceID() }), offsets, Wrap(combined) }));
    ASSERT_EQ(2u, combined->GetSubMeshCount());
    Mesh::TemporaryIndexContainer indices(kMemTempAlloc);
    combined->GetIndices(indices, 1);
    // The second triangle's own indices 0, 1, 2 are each moved by its offset 3.
    EXPECT_EQ((std::vector<uint32_t> { 3, 4, 5 }), std::vector<uint32_t>(indices.begin(), indices.end()));
    EXPECT_FALSE(combined->GetIsReadable());
    // The indices are kept even though scripts can no longer read the mesh.
    EXPECT_TRUE(combined->GetKeepIndices());
}

TEST_F(StaticBatchingBindings, AMissingCombinedMeshIsRefused)
{
    Mesh* first = MakeTriangle("First", 0.0f);
    Mesh* gone = CombineVertices({ first->GetInstanceID() });
    ASSERT_NE(nullptr, gone);
    // The wrapper is taken while the mesh is alive, so that after the destruction it is a script
    // object without a native one.
    MonoObject* wrapper = Wrap(gone);
    DestroySingleObject(gone);
    // A wrapper whose mesh is destroyed and a plain null must end in the same exception.
    EXPECT_EQ("NullReferenceException", CallText("GeometryCases", "CombineIndices", { IntArray({ first->GetInstanceID() }), IntArray({ 0 }), wrapper }));
    EXPECT_EQ("NullReferenceException", CallText("GeometryCases", "CombineIndices", { IntArray({ first->GetInstanceID() }), IntArray({ 0 }), nullptr }));
}
}
