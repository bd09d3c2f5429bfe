// Test support for meshes: a fixture with the classes and message handlers of the engine, a
// mesh user that records the mesh messages it receives, a recorder of intermediate renderers,
// and helpers that build small meshes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/Framework/TestLogCapture.h"

// An intermediate renderer that logs what its asset tells it.
class MeshTestIntermediateRenderer : public IntermediateRenderer
{
public:
    explicit MeshTestIntermediateRenderer(std::vector<std::string>& calls) : m_Calls(calls) {}
    void Render(int, const ChannelAssigns&) override {}
    void OnAssetDeleted() override { m_Calls.push_back("intermediate deleted"); }
    void OnAssetBoundsChanged() override { m_Calls.push_back("intermediate bounds"); }

private:
    std::vector<std::string>& m_Calls;
};

class MeshFixture : public GameObjectFixture
{
protected:
    // One line per message a user received: "<user name> <message name>".
    static std::vector<std::string>& Deliveries()
    {
        static std::vector<std::string> deliveries;
        return deliveries;
    }

    void SetUp() override
    {
        Deliveries().clear();
        m_SavedCaps = GetGraphicsCaps();
        GameObjectFixture::SetUp();
    }
    void TearDown() override
    {
        GameObjectFixture::TearDown();
        GetGraphicsCaps() = m_SavedCaps;
        Deliveries().clear();
    }
    void RegisterHandlers() override
    {
        Korva::GameObject::RegisterMessageHandler(RecordingObject::kTestClassID, kDidModifyMesh, &RecordMeshMessage, 0);
        Korva::GameObject::RegisterMessageHandler(RecordingObject::kTestClassID, kDidModifyBounds, &RecordMeshMessage, 0);
        Korva::GameObject::RegisterMessageHandler(RecordingObject::kTestClassID, kDidDeleteMesh, &RecordMeshMessage, kMeshClassID);
    }

    static void RecordMeshMessage(void* receiver, int messageID, MessageData& data)
    {
        Object& user = *static_cast<Object*>(receiver);
        const Mesh* mesh = data.type == kMeshClassID ? data.GetPointer<Mesh>() : nullptr;
        Deliveries().push_back(std::string(user.GetName()) + " " + Korva::GameObject::GetMessageHandler().MessageIDToName(messageID) + (mesh != nullptr ? "" : " without mesh"));
    }

    Mesh* MakeMesh() { return Make<Mesh>(kMeshClassID); }
    RecordingObject* MakeUser(const char* name)
    {
        RecordingObject* user = Make<RecordingObject>(RecordingObject::kTestClassID);
        user->SetName(name);
        return user;
    }

    // A mesh of count vertices at (i, 2i, 0) with triangles over consecutive vertices on
    // submesh 0 (as many whole triangles as fit).
    Mesh* MakeTriangleMesh(unsigned int count)
    {
        Mesh* mesh = MakeMesh();
        std::vector<Vector3f> positions;
        for (unsigned int i = 0; i < count; ++i)
            positions.push_back(Vector3f((float)i, 2.0f * (float)i, 0.0f));
        mesh->SetVertices(positions.data(), positions.size());
        std::vector<uint32_t> indices;
        for (unsigned int i = 0; i + 2 < count; i += 3)
            indices.insert(indices.end(), { i, i + 1, i + 2 });
        EXPECT_TRUE(mesh->SetIndices(indices.data(), (unsigned int)indices.size(), 0, kPrimitiveTriangles));
        return mesh;
    }

    static std::vector<uint32_t> Triangles(const Mesh& mesh)
    {
        Mesh::TemporaryIndexContainer triangles(kMemTempAlloc);
        mesh.GetTriangles(triangles);
        return std::vector<uint32_t>(triangles.begin(), triangles.end());
    }
    static std::vector<uint8_t> IndexBytes(const Mesh& mesh) { return std::vector<uint8_t>(mesh.GetIndexBuffer().begin(), mesh.GetIndexBuffer().end()); }

    GraphicsCaps m_SavedCaps;
};
