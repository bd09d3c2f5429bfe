// One tree pass over 100,000 trees on a 2000 x 2000 terrain with a camera walking across it, on
// the OpenGL device with the billboard atlas: the renderer's walk over its tree partition (leaf
// batches kept between frames, mesh trees' properties written) against classifying every tree by
// its distance and the frustum one by one, without the partition (the baseline), in the same run.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Terrain/TerrainBenchmarkCamera.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/TreeShaderTexts.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace TreeRendererBenchmarks
{
// Also the seed of the forest and the factor behind the items-processed figure, so a new value
// changes the layout as well as the load.
const int kTreeCount = 100000;
// World units, measured horizontally. With the fade of 5 the mesh range ends at 55; from there to
// 600 a tree counts as a billboard.
const float kBillboardDistance = 50.0f;
const float kTreeDistance = 600.0f;
const float kCrossFade = 5.0f;

// The cast is unchecked, so classID has to be the id of T's own class. Resetting the new object is
// left to the caller.
template<class T>
T* Produce(int classID)
{
    return static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
}

// Builds the shader by hand: it gets its instance id before its script is set, and
// pop_allocation_root balances the NO_POP allocation. The material or renderer that needs the
// shader has to be made after this call.
Shader* AddShader(ScriptMapper& mapper, const std::string& text)
{
    Shader* shader = KORVA_NEW_AS_ROOT_NO_POP(Shader, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    Object::AllocateAndAssignInstanceID(shader);
    pop_allocation_root();
    shader->SetScript(KorvaStr(text.c_str()));
    mapper.AddShader(*shader);
    return shader;
}

// The forest both benchmarks run on. The constructor returns early when the device or the box mesh
// cannot be had, which leaves later pointers null, so a caller has to check ready before it
// touches the rest.
struct ForestBenchScene
{
    bool ready = false;
    TerrainData* data = nullptr;
    TreeRenderer* renderer = nullptr;
    Camera* camera = nullptr;
    Transform* eye = nullptr;
    // Never set back, so when the library runs a benchmark function again to settle its iteration
    // count, the walk goes on from where it stopped.
    int frame = 0;
    // Stays empty: the measured pass has no lights to write.
    dynamic_array<Light*> lights = dynamic_array<Light*>(kMemTerrain);

    // The order matters: engine classes, device, shader library and mapper come before the
    // shaders, and the prototypes and trees are in the database before the renderer is
    // constructed, which is when it takes them in.
    ForestBenchScene()
    {
        StartEngineClassesOnce();
        // Other benchmarks put their own devices in place; this one keeps the GL device it finds or makes.
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        if (!BenchmarkGL::StartDevice())
            return;
        Tintcraft::InitTintcraft();
        ScriptMapper* mapper = GetScriptMapperPtr();
        // A mapper that is already in the context is kept, along with the shaders registered
        // there; a new one is made just when there is none.
        if (mapper == nullptr)
        {
            mapper = static_cast<ScriptMapper*>(CreateGameManager(kScriptMapperClassID));
            SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        }
        // These two are registered and nothing more, since no material here is built from them.
        // The renderer needs the billboard shader to get its billboard material, without which
        // ready stays false.
        AddShader(*mapper, TreeShaderTexts::kBillboardTree);
        AddShader(*mapper, TreeShaderTexts::kTreePicture);
        Korva::Material* bark = Korva::Material::CreateMaterial(*AddShader(*mapper, TreeShaderTexts::Bark()), 0);
        Korva::Material* leaf = Korva::Material::CreateMaterial(*AddShader(*mapper, TreeShaderTexts::Leaf()), 0);

        Mesh* box = Produce<Mesh>(kMeshClassID);
        box->Reset();
        if (!BuildBuiltinPrimitiveMesh(*box, "Cube.fbx"))
            return;
        Matrix4x4f shape;
        // Scale acts before the offset: heights of -0.5 to 0.5 become -3 to 3, then 0 to 6, so the
        // trunk stands on the ground.
        shape.SetTRS(Vector3f(0.0f, 3.0f, 0.0f), Quaternionf::identity, Vector3f(2.0f, 6.0f, 2.0f));
        box->CopyTransformed(*box, shape);
        // The vertices have just moved, and the prototype's size and the baseline's boxes rest on
        // these bounds.
        box->RecalculateBounds();

        data = Produce<TerrainData>(kTerrainDataClassID);
        data->GetHeightmap().SetResolution(33);
        // Tree positions are fractions of this size: 0.25 along x is 500 units.
        data->GetHeightmap().SetSize(Vector3f(2000.0f, 100.0f, 2000.0f));
        std::vector<TreePrototype> prototypes(2);
        Korva::Material* materials[2] = { bark, leaf };
        // Both prototypes share the box and differ in material alone.
        for (int i = 0; i < 2; ++i)
        {
            Korva::GameObject* prefab = Produce<Korva::GameObject>(kGameObjectClassID);
            prefab->Reset();
            MeshFilter* filter = Produce<MeshFilter>(kMeshFilterClassID);
            filter->Reset();
            prefab->AddComponentInternal(filter);
            MeshRenderer* drawn = Produce<MeshRenderer>(kMeshRendererClassID);
            drawn->Reset();
            prefab->AddComponentInternal(drawn);
            filter->SetSharedMesh(PPtr<Mesh>(box));
            drawn->SetMaterialCount(1);
            drawn->SetMaterial(PPtr<Korva::Material>(materials[i]), 0);
            prototypes[i].prefab = PPtr<Korva::GameObject>(prefab);
        }
        TreeDatabase& database = data->GetTreeDatabase();
        database.SetTreePrototypes(prototypes);
        // A fixed seed gives both benchmarks the same forest, although they run in separate
        // processes.
        std::mt19937 random(kTreeCount);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // Written straight into the list, which works here because no renderer exists yet that
        // would have to hear of new trees through InjectTree.
        database.GetInstances().resize(kTreeCount);
        for (size_t i = 0; i < database.GetInstances().size(); ++i)
        {
            TreeInstance& tree = database.GetInstances()[i];
            tree.position = Vector3f(unit(random), 0.0f, unit(random));
            tree.index = (int)(i % 2);
            // One draw serves both scales, so proportions stay the same: the box of 6 becomes 4.8
            // to 7.2 high.
            tree.widthScale = tree.heightScale = 0.8f + 0.4f * unit(random);
            tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        }

        camera = MakeTerrainBenchmarkCamera(eye);
        // Well past the tree distance of 600, so the far plane cuts off no tree that is in range.
        camera->SetFar(2000.0f);
        renderer = new TreeRenderer(database, Vector3f(0.0f, 0.0f, 0.0f), -1);
        ready = renderer->GetDatabase() != nullptr && renderer->GetBillboardMaterial() != nullptr;
    }

    // Walks across the terrain at a metre a frame, looking ahead.
    void MoveCamera()
    {
        // x runs from 200 to 1799 and then jumps back to 200, so one frame in 1600 sees a leap
        // instead of a one-metre step.
        eye->SetPosition(Vector3f(200.0f + (float)(frame++ % 1600), 5.0f, 300.0f));
        GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
    }
};

// The scene is built on the first call and then shared. The device is started on every call,
// because the static outlives a single run and another device may have been put in place
// meanwhile.
ForestBenchScene& GetForestBenchScene()
{
    static ForestBenchScene scene;
    BenchmarkGL::StartDevice();
    return scene;
}

void TreePass100k(benchmark::State& state)
{
    ForestBenchScene& scene = GetForestBenchScene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL device with the tree shaders");
        return;
    }
    for (auto _ : state)
    {
        // Moving the camera is inside the timed loop in both benchmarks, so its cost weighs on
        // them alike.
        scene.MoveCamera();
        // The 50 is maximumMeshTrees, which the renderer does not use.
        scene.renderer->Render(*scene.camera, scene.lights, kBillboardDistance, kTreeDistance, kCrossFade, 50, 0);
        // The pass queues its billboards on the camera and nothing draws them here; without this
        // they would pile up from one iteration to the next.
        scene.camera->GetIntermediateRenderers().Clear();
    }
    // Both counters describe the last iteration's pass, not an average over the walk.
    state.counters["meshTrees"] = (double)scene.renderer->GetFullTrees().size();
    state.counters["batches"] = (double)scene.renderer->GetRenderedBatches().size();
    state.SetItemsProcessed((int64_t)state.iterations() * kTreeCount);
}
benchmark::internal::Benchmark* const kTreePass100kRegistration = BenchmarkIsolation::RegisterInChildProcess("TreePass100k", &TreePass100k)->Unit(benchmark::kMillisecond);

// Every tree on its own: its horizontal distance, then its box against the frustum.
void TreePass100k_ClassifyEveryTreeBaseline(benchmark::State& state)
{
    ForestBenchScene& scene = GetForestBenchScene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL device with the tree shaders");
        return;
    }
    const TreeDatabase& database = *scene.renderer->GetDatabase();
    const std::vector<TreeDatabase::Prototype>& prototypes = database.GetPrototypes();
    const Vector3f size = scene.data->GetHeightmap().GetSize();
    // Comparing squares avoids a root per tree: 600 gives 360000 and 55 gives 3025.
    const float sqrTree = kTreeDistance * kTreeDistance;
    const float sqrFadeEnd = (kBillboardDistance + kCrossFade) * (kBillboardDistance + kCrossFade);
    // Declared outside the loop so that clear() keeps their capacity and later iterations need not
    // allocate again.
    std::vector<int> meshTrees, billboards;
    for (auto _ : state)
    {
        scene.MoveCamera();
        const Vector3f c = scene.camera->GetPosition();
        Plane planes[6];
        ExtractProjectionPlanes(scene.camera->GetWorldToClipMatrix(), planes);
        meshTrees.clear();
        billboards.clear();
        const std::vector<TreeInstance>& instances = database.GetInstances();
        for (size_t i = 0; i < instances.size(); ++i)
        {
            const TreeInstance& tree = instances[i];
            // The renderer was placed at the origin, so the scaled position is already the world
            // position.
            const Vector3f position = Scale(tree.position, size);
            const float dx = position.x - c.x;
            const float dz = position.z - c.z;
            const float sqrDistance = dx * dx + dz * dz;
            // The cheap distance test comes first and spares the far trees the test against six
            // planes.
            if (sqrDistance >= sqrTree)
                continue;
            const AABB& bounds = prototypes[tree.index].bounds;
            const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
            // Centre and extent take the same scale, which keeps the foot on the ground: at 1.2
            // the centre 3 and extent 3 become 3.6 each, a box from 0 to 7.2.
            if (!IntersectAABBFrustumFull(AABB(position + Scale(bounds.m_Center, scale), Scale(bounds.m_Extent, scale)), planes))
                continue;
            (sqrDistance > sqrFadeEnd ? billboards : meshTrees).push_back((int)i);
        }
        // Without these the compiler could drop the classification, since its result is not
        // otherwise used inside the loop.
        benchmark::DoNotOptimize(meshTrees.data());
        benchmark::DoNotOptimize(billboards.data());
    }
    // Counts trees in view, while the renderer's counter of the same name can also include trees
    // outside it, so the two need not match.
    state.counters["meshTrees"] = (double)meshTrees.size();
    state.counters["billboards"] = (double)billboards.size();
    state.SetItemsProcessed((int64_t)state.iterations() * kTreeCount);
}
benchmark::internal::Benchmark* const kTreePass100k_ClassifyEveryTreeBaselineRegistration = BenchmarkIsolation::RegisterInChildProcess("TreePass100k_ClassifyEveryTreeBaseline", &TreePass100k_ClassifyEveryTreeBaseline)->Unit(benchmark::kMillisecond);
}
