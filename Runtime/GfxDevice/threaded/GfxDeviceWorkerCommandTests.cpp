// Every command of the graphics command stream, written by the test writer into an 8 MiB ring
// and executed by a worker on its own thread, reaches the recording device with its arguments;
// ids no command uses stop the worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Allocator/AllocatorTestLog.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecordingDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandTestWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/Threads/Thread.h"

namespace
{
const ThreadedStreamBuffer::size_type kRingSize = 8 * 1024 * 1024;
// Separators between rows are custom markers from this number up. The InsertCustomMarker row
// itself sends 5, far below it, so its line is not mistaken for a separator.
const int kMarkerBase = 1000000;

// Prints an address for the expected lines that contain one. It uses plain %p, so a null pointer
// appears in the form the C library gives it, spelled (nil) in the SetShadersMainThread row.
std::string P(const void* pointer)
{
    return Format("%p", pointer);
}

// Fills the ten words with 1 to 10, so the expected text ch1-10 shows that the block arrived whole
// and in order.
GfxCmdChannelAssigns MakeChannels()
{
    GfxCmdChannelAssigns channels;
    for (int i = 0; i < 10; ++i)
        channels.words[i] = (uint32_t)i + 1;
    return channels;
}

// Sixteen consecutive values starting at first. Expected lines that show a single number for a
// matrix show its last element: MakeMatrix(0) ends in 15 and MakeMatrix(10) in 25.
Matrix4x4f MakeMatrix(float first)
{
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = first + (float)i;
    return Matrix4x4f(values);
}

// Thread entry: runs the worker until it reads Quit or meets an id it does not know.
void* RunWorker(void* worker)
{
    static_cast<GfxDeviceWorker*>(worker)->Run();
    return nullptr;
}

// The client side of one run: the records whose addresses the commands carry.
struct CommandContext
{
    // Both recording buffers are given device.trace, so their lines and the device's end up in one
    // list in execution order. The device therefore has to be declared before them, and the stream
    // before its writer and the worker.
    CommandContext()
        : stream(ThreadedStreamBuffer::kModeThreaded, kRingSize)
        , writer(stream)
        , worker(4, &stream)
        , vbo(device.trace, "vbo")
        , createdVBO(device.trace, "created")
    {
        worker.SetRealDevice(&device);
        // These two surfaces are what the render target rows expect when a command carries a null
        // colour or depth record.
        device.SetBackBufferColorSurface(&device.backColor);
        device.SetBackBufferDepthSurface(&device.backDepth);
        // The buffer the VBO_Create row should get back; the test compares newVBORecord with it at
        // the end.
        device.createdVBO = &createdVBO;
        // The record is filled by hand, so the buffer rows work on vbo without needing an earlier
        // VBO_Create.
        vboRecord.internalVBO = &vbo;
        // Each state gets a different value in one field, and the four Create rows expect that
        // value in their line: 5, 4, 200 and 2. A mix-up between the records would show at once.
        blend.srcBlend = 5;
        depth.depthFunc = 4;
        stencil.readMask = 200;
        raster.cullMode = 2;
        colorRecord.internalHandle = RenderSurfaceHandle(&device.colorSurface);
        depthRecord.internalHandle = RenderSurfaceHandle(&device.depthSurface);
        Tintcraft::TextureBinding bindings[2];
        // The two records differ in count, 2 and 3, and only the first is sent through
        // CreateTextureCombiners. The second serves the row that sets combiners whose real handle
        // was not made.
        combiners = CreateClientDeviceTextureCombiners(2, bindings);
        combinersWithoutHandle = CreateClientDeviceTextureCombiners(3, bindings);
    }
    // Destroys what the rows leave behind. The combiners record and constBufferFreed are absent
    // because the DeleteTextureCombiners and DestroyComputeConstantBuffers rows hand them to the
    // worker; deleting them here too would free them twice.
    ~CommandContext()
    {
        DestroyClientDeviceTextureCombiners(combinersWithoutHandle);
        KORVA_DELETE(constBufferKept, kMemGfxThread);
    }

    ThreadedStreamBuffer stream;
    GfxCommandTestWriter writer;
    CommandRecordingDevice device;
    GfxDeviceWorker worker;
    CommandRecordingVBO vbo;
    CommandRecordingVBO createdVBO;
    ClientDeviceVBO vboRecord;
    ClientDeviceVBO newVBORecord;
    ClientDeviceBlendState blend;
    ClientDeviceDepthState depth;
    ClientDeviceStencilState stencil;
    ClientDeviceRasterState raster;
    ClientDeviceRenderSurface colorRecord;
    ClientDeviceRenderSurface depthRecord;
    ClientDeviceRenderSurface createdColor;
    ClientDeviceRenderSurface createdDepth;
    ClientDeviceTextureCombiners* combiners = nullptr;
    ClientDeviceTextureCombiners* combinersWithoutHandle = nullptr;
    ClientDeviceTimerQuery query;
    ClientDeviceComputeProgram program;
    ClientDeviceConstBuffer* constBufferFreed = nullptr;
    ClientDeviceConstBuffer* constBufferKept = nullptr;
    bool boolResult = false;
    GpuProgram* createdProgram = nullptr;
    // Real memory for some rows and a source of distinct addresses for others: rows that pass
    // clientBytes plus an offset cast to another type check that the pointer value comes through
    // unchanged.
    uint8_t clientBytes[64] = {};
    // The source of the skinning job. The command carries its address and the job may read it
    // after the row's function has returned, so it lives in the context and not on that function's
    // stack.
    uint8_t skinSource[16] = {};
    uint16_t clientIndices[8] = { 5, 6, 7, 8, 9, 10, 11, 12 };
    // Batched geometry, one array per command: each is changed right after it is written.
    uint16_t staticBatchIndices[6] = { 1, 2, 7, 8, 9, 3 };
    uint16_t dynamicBatchIndices[5] = { 1, 6, 7, 8, 9 };
    uint16_t spriteIndices[3] = { 5, 6, 7 };
    // The reply to QueryGraphicsCaps, kept until the worker has stopped and then compared with the
    // shared capability block.
    std::vector<uint8_t> capsReply;
};

// One entry of the table: how a command is written and what the device should have recorded for
// it. The same id may appear in several rows to cover different arguments.
struct CommandRow
{
    int id;
    const char* name;
    // Runs on the test's thread, while the worker may already be executing earlier commands.
    std::function<void(CommandContext&)> write;
    // The device's lines for the command, joined with '|'.
    std::function<std::string(CommandContext&)> expected;
    // True for commands that make the worker post its signal. The flag has to match the worker: a
    // wait without a post blocks for good, and a post nobody takes lets a later row's wait return
    // too early.
    bool waitsForSignal = false;
};

// Rows share one context and run in table order, and many rest on earlier ones: states, combiners,
// surfaces, queries, compute programs and constant buffers are created before they are used, and
// skinning is begun, fed and ended in sequence. Reordering rows, or inserting one in such a
// sequence, can change what later rows record.
std::vector<CommandRow> MakeRows()
{
    std::vector<CommandRow> rows;
    auto add = [&rows](int id, const char* name, std::function<void(CommandContext&)> write, std::function<std::string(CommandContext&)> expected, bool waits = false) {
        rows.push_back(CommandRow { id, name, std::move(write), std::move(expected), waits });
    };
    // For lines that hold no address. Lines with addresses are built from the context instead,
    // since its location is known only at run time.
    auto fixed = [](std::string text) { return [text](CommandContext&) { return text; }; };

    add(kGfxCmd_InvalidateState, "InvalidateState", [](CommandContext& c) { c.writer.Command(kGfxCmd_InvalidateState); }, fixed("InvalidateState"));
    add(kGfxCmd_SetMaxBufferedFrames, "SetMaxBufferedFrames", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetMaxBufferedFrames); c.writer.Value<int32_t>(3); }, fixed("SetMaxBufferedFrames 3"));
    add(kGfxCmd_Clear, "Clear", [](CommandContext& c) { c.writer.Command(kGfxCmd_Clear); c.writer.Value(GfxCmdClear { 7, { 0.5f, 0.25f, 0.125f, 1.0f }, 0.75f, 9 }); }, fixed("Clear 7 0.5,0.25,0.125,1 0.75 9"));
    add(kGfxCmd_SetUserBackfaceMode, "SetUserBackfaceMode", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetUserBackfaceMode); c.writer.Bool(true); }, fixed("SetUserBackfaceMode true"));
    add(kGfxCmd_SetInvertProjectionMatrix, "SetInvertProjectionMatrix", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetInvertProjectionMatrix); c.writer.Bool(true); }, fixed("SetInvertProjectionMatrix 1"));
    // The value written is the address of the client's record, not its contents. The worker stores
    // the real state in the record's internalState, which the test checks for the blend and raster
    // records after the run.
    add(kGfxCmd_CreateBlendState, "CreateBlendState", [](CommandContext& c) { c.writer.Command(kGfxCmd_CreateBlendState); c.writer.Value(&c.blend); }, fixed("CreateBlendState 5"));
    add(kGfxCmd_CreateDepthState, "CreateDepthState", [](CommandContext& c) { c.writer.Command(kGfxCmd_CreateDepthState); c.writer.Value(&c.depth); }, fixed("CreateDepthState 4"));
    add(kGfxCmd_CreateStencilState, "CreateStencilState", [](CommandContext& c) { c.writer.Command(kGfxCmd_CreateStencilState); c.writer.Value(&c.stencil); }, fixed("CreateStencilState 200"));
    add(kGfxCmd_CreateRasterState, "CreateRasterState", [](CommandContext& c) { c.writer.Command(kGfxCmd_CreateRasterState); c.writer.Value(&c.raster); }, fixed("CreateRasterState 2"));
    // This row and the three after it send the same records the Create rows above used, so they
    // have to follow them.
    add(kGfxCmd_SetBlendState, "SetBlendState", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetBlendState); c.writer.Value(&c.blend); c.writer.Value(0.25f); }, fixed("SetBlendState 1 0.25"));
    add(kGfxCmd_SetDepthState, "SetDepthState", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetDepthState); c.writer.Value(&c.depth); }, fixed("SetDepthState 1"));
    add(kGfxCmd_SetStencilState, "SetStencilState", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetStencilState); c.writer.Value(&c.stencil); c.writer.Value<int32_t>(3); }, fixed("SetStencilState 1 3"));
    add(kGfxCmd_SetRasterState, "SetRasterState", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetRasterState); c.writer.Value(&c.raster); }, fixed("SetRasterState 1"));
    add(kGfxCmd_SetSRGBWrite, "SetSRGBWrite", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetSRGBWrite); c.writer.Bool(true); }, fixed("SetSRGBWrite 1"));
    add(kGfxCmd_SetWorldMatrix, "SetWorldMatrix", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetWorldMatrix); c.writer.Value(MakeMatrix(1)); }, fixed("SetWorldMatrix 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"));
    add(kGfxCmd_SetViewMatrix, "SetViewMatrix", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetViewMatrix); c.writer.Value(MakeMatrix(17)); }, fixed("SetViewMatrix 17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32"));
    add(kGfxCmd_SetProjectionMatrix, "SetProjectionMatrix", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetProjectionMatrix); c.writer.Value(MakeMatrix(33)); }, fixed("SetProjectionMatrix 33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48"));
    add(kGfxCmd_SetInverseScale, "SetInverseScale", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetInverseScale); c.writer.Value(0.5f); }, fixed("SetInverseScale 0.5"));
    // The empty braces zero a trailing member of the argument record that the expected line does
    // not show.
    add(kGfxCmd_SetNormalizationBackface, "SetNormalizationBackface", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetNormalizationBackface); c.writer.Value(GfxCmdSetNormalizationBackface { 2, 1, {} }); }, fixed("SetNormalizationBackface 2 1"));
    add(kGfxCmd_SetFFLighting, "SetFFLighting", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetFFLighting); c.writer.Value(GfxCmdSetFFLighting { 1, 0, {}, 2 }); }, fixed("SetFFLighting 1 0 2"));
    add(kGfxCmd_SetMaterial, "SetMaterial", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_SetMaterial);
        c.writer.Value(GfxCmdSetMaterial { { 1, 2, 3, 4 }, { 5, 6, 7, 8 }, { 9, 10, 11, 12 }, { 13, 14, 15, 16 }, 0.75f });
    }, fixed("SetMaterial 1,2,3,4 5,6,7,8 9,10,11,12 13,14,15,16 0.75"));
    add(kGfxCmd_SetColor, "SetColor", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetColor); c.writer.Value(Vector4f(0.5f, 0.25f, 0.125f, 1.0f)); }, fixed("SetColor 0.5,0.25,0.125,1"));
    add(kGfxCmd_SetViewport, "SetViewport", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetViewport); c.writer.Value(GfxCmdInt4 { { 1, 2, 3, 4 } }); }, fixed("SetViewport 1 2 3 4"));
    add(kGfxCmd_SetScissorRect, "SetScissorRect", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetScissorRect); c.writer.Value(GfxCmdInt4 { { 5, 6, 7, 8 } }); }, fixed("SetScissorRect 5 6 7 8"));
    add(kGfxCmd_DisableScissor, "DisableScissor", [](CommandContext& c) { c.writer.Command(kGfxCmd_DisableScissor); }, fixed("DisableScissor"));
    // The record's address goes first and the arguments second; the 2 matches the count the record
    // was made with.
    add(kGfxCmd_CreateTextureCombiners, "CreateTextureCombiners", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_CreateTextureCombiners);
        c.writer.Value(c.combiners);
        c.writer.Value(GfxCmdCreateTextureCombiners { 2, 1, 0, {} });
    }, fixed("CreateTextureCombiners 2 1 0 1 0"));
    // Writes the record's address and then two arrays of record->count elements. No count is put
    // in front of them, so the reader has to get the length from the same record. For a count of 2
    // the texture ids are 41 and 42 and the last colour components 0.25 and 0.5.
    auto writeCombiners = [](CommandContext& c, ClientDeviceTextureCombiners* record) {
        c.writer.Command(kGfxCmd_SetTextureCombiners);
        c.writer.Value(record);
        std::vector<TexEnvData> environments((size_t)record->count);
        std::vector<Vector4f> colors;
        for (int i = 0; i < record->count; ++i)
        {
            environments[(size_t)i].textureID = 41 + (uint32_t)i;
            colors.push_back(Vector4f(0.0f, 0.0f, 0.0f, 0.25f * (float)(i + 1)));
        }
        c.writer.Array(environments.data(), environments.size());
        c.writer.Array(colors.data(), colors.size());
    };
    // The expected 42 and 0.5 come from the last element of each array, so they also show that the
    // arrays were read at full length and in the right order.
    add(kGfxCmd_SetTextureCombiners, "SetTextureCombiners", [writeCombiners](CommandContext& c) { writeCombiners(c, c.combiners); }, fixed("SetTextureCombinersThreadable 1 42 0.5"));
    // Without a real handle nothing reaches the device, but the three environments and three
    // colours still have to be taken from the stream. Otherwise the worker would read the next
    // command id out of the middle of them.
    add(kGfxCmd_SetTextureCombiners, "SetTextureCombinersWithoutHandleConsumesBothArrays", [writeCombiners](CommandContext& c) { writeCombiners(c, c.combinersWithoutHandle); }, fixed(""));
    // Has to stay after the rows that use this record, because the context treats it as gone from
    // here on.
    add(kGfxCmd_DeleteTextureCombiners, "DeleteTextureCombiners", [](CommandContext& c) { c.writer.Command(kGfxCmd_DeleteTextureCombiners); c.writer.Value(c.combiners); }, fixed("DeleteTextureCombiners 1"));
    add(kGfxCmd_SetTexture, "SetTexture", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetTexture); c.writer.Value(GfxCmdSetTexture { 2, 3, 4, 77, 2, 0.5f }); }, fixed("SetTexture 2 3 4 77 2 0.5"));
    add(kGfxCmd_SetTextureParams, "SetTextureParams", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetTextureParams); c.writer.Value(GfxCmdSetTextureParams { 77, 2, 1, 1, 8, 1, {}, 1 }); }, fixed("SetTextureParams 77 dim 2 filter 1 wrap 1 aniso 8 mips 1 space 1"));
    // The braces zero the whole argument record first, so the members this row does not set have a
    // defined value in the stream.
    add(kGfxCmd_SetTextureTransform, "SetTextureTransform", [](CommandContext& c) {
        GfxCmdSetTextureTransform args {};
        args.unit = 1;
        args.dimension = 2;
        args.texGen = 3;
        args.identity = 1;
        c.writer.Command(kGfxCmd_SetTextureTransform);
        c.writer.Value(args);
    }, fixed("SetTextureTransform 1 2 3 true"));
    // The length 6 counts the terminating zero of the five-letter name, so the bytes in the stream
    // form a complete C string.
    add(kGfxCmd_SetTextureName, "SetTextureName", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_SetTextureName);
        c.writer.Value(GfxCmdSetTextureName { 77, 6 });
        c.writer.Bytes("abcde", 6);
    }, fixed("SetTextureName 77 abcde"));
    add(kGfxCmd_SetMaterialProperties, "SetMaterialProperties", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_SetMaterialProperties);
        // The 3 and the 7 are the lengths of the two arrays that follow, properties first and
        // values second.
        c.writer.Value(GfxCmdSetMaterialProperties { 3, 7 });
        // The last is an array of two floats.
        const GfxCmdMaterialProperty properties[3] = { { 11, 1, 1, 0, 0, 0, 0 }, { 12, 1, 4, 0, 0, 1, 0 }, { 13, 1, 1, 0, 0, 5, 2 } };
        // The sixth number of a property is its start in these values. Property 11 starts at 0 and
        // takes 1; property 12 starts at 1 and takes four, 2 to 5; property 13 starts at 5 and
        // takes two, 6 and 7. Together they use the seven values without a gap.
        const float values[7] = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f };
        c.writer.Array(properties, 3);
        c.writer.Array(values, 7);
    }, fixed("SetMaterialProperties 3 11:1 12:2,3,4,5 13:6,7"));
    // The command carries pointers: to the source text, to the output record and to the variable
    // for the new program. They have to stay valid until the worker signals, which is why the row
    // waits.
    add(kGfxCmd_CreateGpuProgram, "CreateGpuProgram", [](CommandContext& c) {
        static const char* const source = "!!ARBvp1.0";
        c.writer.Command(kGfxCmd_CreateGpuProgram);
        c.writer.Value(GfxCmdCreateGpuProgram { source, reinterpret_cast<CreateGpuProgramOutput*>(c.clientBytes), &c.createdProgram });
    }, fixed("CreateGpuProgram !!ARBvp1.0"), true);
    // Parameter buffers follow the arguments in slot order, and only for slots with a size. Slot 1
    // has 3 bytes starting with 7 and slot 2 has 2 bytes starting with 5, which gives the /7 and
    // /5 in the expected line; a dash marks a slot without a buffer. Slot 2 also shows that a
    // buffer can come without a program.
    add(kGfxCmd_SetShadersMainThread, "SetShadersMainThread", [](CommandContext& c) {
        GfxCmdSetShaders args {};
        args.programs[1] = reinterpret_cast<GpuProgram*>(c.clientBytes + 1);
        args.params[1] = reinterpret_cast<const GpuProgramParameters*>(c.clientBytes + 2);
        args.paramsBufferSize[1] = 3;
        args.paramsBufferSize[2] = 2;
        c.writer.Command(kGfxCmd_SetShadersMainThread);
        c.writer.Value(args);
        c.writer.Bytes("\x07\x08\x09", 3);
        c.writer.Bytes("\x05\x06", 2);
    }, [](CommandContext& c) {
        return Format("SetShadersThreadable (nil)/(nil)/- %p/%p/7 (nil)/(nil)/5 (nil)/(nil)/- (nil)/(nil)/- (nil)/(nil)/-", (void*)(c.clientBytes + 1), (void*)(c.clientBytes + 2));
    });
    // The address is passed through and printed, so the expected line is built from the same
    // expression as the argument.
    add(kGfxCmd_CreateShaderParameters, "CreateShaderParameters", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_CreateShaderParameters);
        c.writer.Value(GfxCmdCreateShaderParameters { reinterpret_cast<Tintcraft::SubProgram*>(c.clientBytes + 3), 2, {} });
    }, [](CommandContext& c) { return "CreateShaderParameters " + P(c.clientBytes + 3) + " 2"; }, true);
    add(kGfxCmd_DestroySubProgram, "DestroySubProgram", [](CommandContext& c) { c.writer.Command(kGfxCmd_DestroySubProgram); c.writer.Value(reinterpret_cast<Tintcraft::SubProgram*>(c.clientBytes + 3)); },
        [](CommandContext& c) { return "DestroySubProgram " + P(c.clientBytes + 3); });
    add(kGfxCmd_SetConstantBufferInfo, "SetConstantBufferInfo", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetConstantBufferInfo); c.writer.Value<int32_t>(4); c.writer.Value<int32_t>(5); }, fixed("SetConstantBufferInfo 4 5"));
    add(kGfxCmd_DisableLights, "DisableLights", [](CommandContext& c) { c.writer.Command(kGfxCmd_DisableLights); c.writer.Value<int32_t>(2); }, fixed("DisableLights 2"));
    // The light index travels as a separate integer in front of the light record and comes first
    // in the expected line.
    add(kGfxCmd_SetLight, "SetLight", [](CommandContext& c) {
        GfxVertexLight light {};
        light.position = Vector4f(1, 2, 3, 0);
        light.range = 10;
        light.quadAtten = 0.5f;
        light.spotAngle = 30;
        light.type = 2;
        c.writer.Command(kGfxCmd_SetLight);
        c.writer.Value<int32_t>(1);
        c.writer.Value(light);
    }, fixed("SetLight 1 1,2,3,0 10 0.5 30 2"));
    add(kGfxCmd_SetAmbient, "SetAmbient", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetAmbient); c.writer.Value(Vector4f(0.25f, 0.5f, 0.75f, 1.0f)); }, fixed("SetAmbient 0.25,0.5,0.75,1"));
    add(kGfxCmd_EnableFog, "EnableFog", [](CommandContext& c) {
        GfxFogParams fog {};
        fog.mode = kFogLinear;
        fog.color = Vector4f(0.5f, 0.5f, 0.5f, 1.0f);
        fog.start = 2;
        fog.end = 3;
        fog.density = 0.125f;
        c.writer.Command(kGfxCmd_EnableFog);
        c.writer.Value(fog);
    }, fixed("EnableFog 1 0.5,0.5,0.5,1 2 3 0.125"));
    add(kGfxCmd_DisableFog, "DisableFog", [](CommandContext& c) { c.writer.Command(kGfxCmd_DisableFog); }, fixed("DisableFog"));
    // The worker handles this one itself, so no device line is expected. The row still checks that
    // its integer is consumed, as a leftover would be taken for the next command id.
    add(kGfxCmd_BeginSkinning, "BeginSkinning", [](CommandContext& c) { c.writer.Command(kGfxCmd_BeginSkinning); c.writer.Value<int32_t>(1); }, fixed(""));
    // Four vertices of 4 bytes, with values 100 to 115. The record names no bones, so the job
    // copies the bytes unchanged into the buffer mapped here. The mapping stays open until
    // EndSkinning, which is why this row expects a Map without an Unmap.
    add(kGfxCmd_SkinMesh, "SkinMesh", [](CommandContext& c) {
        for (int i = 0; i < 16; ++i)
            c.skinSource[i] = (uint8_t)(100 + i);
        SkinMeshInfo info;
        info.inVertices = c.skinSource;
        info.inStride = 4;
        info.outStride = 4;
        info.vertexCount = 4;
        c.writer.Command(kGfxCmd_SkinMesh);
        c.writer.Value(info);
        c.writer.Value(&c.vboRecord);
    }, fixed("vbo Map 0"));
    // Closes the mapping the SkinMesh row opened, so it must directly serve that row's buffer and
    // come after it.
    add(kGfxCmd_EndSkinning, "EndSkinning", [](CommandContext& c) { c.writer.Command(kGfxCmd_EndSkinning); }, fixed("vbo Unmap 0"));
    add(kGfxCmd_BeginStaticBatching, "BeginStaticBatching", [](CommandContext& c) { c.writer.Command(kGfxCmd_BeginStaticBatching); c.writer.Value(GfxCmdBeginStaticBatching { MakeChannels(), 1 }); }, fixed("BeginStaticBatching ch1-10 1"));
    add(kGfxCmd_StaticBatchMesh, "StaticBatchMesh", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_StaticBatchMesh);
        // The draw uses the three indices from position 2 on. At 2 bytes each that is byte offset
        // 4, and just those 6 bytes are sent, not the whole array.
        c.writer.Value(GfxCmdStaticBatchMesh { 1, 2, { c.staticBatchIndices, 3, 4 }, 4, 3 });
        c.writer.BufferData(c.staticBatchIndices + 2, 3 * sizeof(uint16_t));
        // The caller's indices change at once: the worker draws the copy in the stream.
        c.staticBatchIndices[2] = 99;
    }, fixed("StaticBatchMesh 1 2 ib/3=7,8,9 3"));
    // The command carries the client's record, while the expected line has the address of the real
    // buffer behind it. The row thus checks that the worker looks the buffer up through the
    // record.
    add(kGfxCmd_EndStaticBatching, "EndStaticBatching", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_EndStaticBatching);
        c.writer.Value(GfxCmdEndStaticBatching { &c.vboRecord, MakeMatrix(0), 3, 7 });
    }, [](CommandContext& c) { return "EndStaticBatching " + P(&c.vbo) + " 15 3 7"; });
    add(kGfxCmd_BeginDynamicBatching, "BeginDynamicBatching", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_BeginDynamicBatching);
        c.writer.Value(GfxCmdBeginDynamicBatching { MakeChannels(), 9, {}, 100, 200, 1, {} });
    }, fixed("BeginDynamicBatching ch1-10 9 100 200 1"));
    // The vertex bytes are 20 to 27, giving 20..27 in the expected line. firstIndexByte is 2, one
    // index of 2 bytes, so the draw covers the four indices from position 1: 6, 7, 8 and 9.
    add(kGfxCmd_DynamicBatchMesh, "DynamicBatchMesh", [](CommandContext& c) {
        GfxCmdDynamicBatchMesh args {};
        args.matrix = MakeMatrix(0);
        args.vertices.channels[0] = 3;
        for (int i = 0; i < 8; ++i)
            c.clientBytes[i] = (uint8_t)(20 + i);
        args.vertices.buffer = c.clientBytes;
        args.vertices.bufferSize = 8;
        args.vertices.vertexCount = 2;
        args.firstVertex = 1;
        args.vertexCount = 2;
        args.indices = GfxCmdIndexBufferData { c.dynamicBatchIndices, 3, 0 };
        args.firstIndexByte = 2;
        args.indexCount = 4;
        c.writer.Command(kGfxCmd_DynamicBatchMesh);
        c.writer.Value(args);
        // Vertices go before indices, and the reader has to take them in the same order, because
        // neither block says what it is.
        c.writer.BufferData(c.clientBytes, 8);
        c.writer.BufferData(c.dynamicBatchIndices + 1, 4 * sizeof(uint16_t));
        // Both arrays are overwritten after being written to the stream. Had the worker used the
        // pointers in the arguments, a 99 could appear in the line.
        c.clientBytes[0] = 99;
        c.dynamicBatchIndices[1] = 99;
    }, fixed("DynamicBatchMesh 15 vb3/8/2/20..27 1 2 ib/3=6,7,8,9 4"));
    // The sprite's address goes along with its geometry, which follows as two counts, the vertices
    // and the indices. The expected line lists that geometry, 2 vertices and 3 indices. The colour
    // 0x04030201 comes out as 1 2 3 4, lowest byte first.
    add(kGfxCmd_DynamicBatchSprite, "DynamicBatchSprite", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_DynamicBatchSprite);
        c.writer.Value(GfxCmdDynamicBatchSprite { MakeMatrix(0), reinterpret_cast<const SpriteRenderData*>(c.clientBytes + 5), 0x04030201u, {} });
        c.writer.Value(GfxCmdSpriteCounts { 2, 3 });
        const SpriteVertex vertices[2] = { { Vector3f(1.5f, 0, 0), Vector2f(0, 0) }, { Vector3f(2.5f, 0, 0), Vector2f(0, 0) } };
        c.writer.BufferData(vertices, sizeof(vertices));
        c.writer.BufferData(c.spriteIndices, 3 * sizeof(uint16_t));
        c.spriteIndices[0] = 99;
    }, fixed("DynamicBatchSprite 15 v2=1.5,2.5 i3=5,6,7 1 2 3 4"));
    add(kGfxCmd_EndDynamicBatching, "EndDynamicBatching", [](CommandContext& c) { c.writer.Command(kGfxCmd_EndDynamicBatching); c.writer.Value<int32_t>(2); }, fixed("EndDynamicBatching 2"));
    add(kGfxCmd_AddBatchingStats, "AddBatchingStats", [](CommandContext& c) { c.writer.Command(kGfxCmd_AddBatchingStats); c.writer.Value(GfxCmdAddBatchingStats { 1, 2, 3 }); }, fixed("AddBatchingStats 1 2 3"));
    // The record's address precedes the arguments so the worker can store the new handle in it.
    // The DiscardContents row and a check after the run depend on that handle.
    add(kGfxCmd_CreateRenderColorSurface, "CreateRenderColorSurface", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_CreateRenderColorSurface);
        c.writer.Value(&c.createdColor);
        c.writer.Value(GfxCmdCreateRenderColorSurface { 77, 64, 32, 1, 24, 2, 0, 5 });
    }, fixed("CreateRenderColorSurface 77 64 32 1 24 2 0 5"));
    add(kGfxCmd_CreateRenderDepthSurface, "CreateRenderDepthSurface", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_CreateRenderDepthSurface);
        c.writer.Value(&c.createdDepth);
        c.writer.Value(GfxCmdCreateRenderDepthSurface { 78, 64, 32, 1, 2, 2, 6 });
    }, fixed("CreateRenderDepthSurface 78 64 32 1 2 2 6"));
    // Uses the record the colour surface row had filled. The expected name is color because the
    // recording device returns its colorSurface for that creation.
    add(kGfxCmd_DiscardContents, "DiscardContents", [](CommandContext& c) { c.writer.Command(kGfxCmd_DiscardContents); c.writer.Value(&c.createdColor); }, fixed("DiscardContents color"));
    // The null depth record stands for the back buffer's depth, so the device is expected to get
    // backDepth. The colour record resolves to its own surface.
    add(kGfxCmd_SetRenderTargets, "SetRenderTargetsMissingDepthIsBackBuffer", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_SetRenderTargets);
        c.writer.Value(GfxCmdSetRenderTargets { { &c.colorRecord }, nullptr, 1, 2, 3, {} });
    }, fixed("SetRenderTargets 1 color backDepth 2 3"));
    // The mirror case: the colour is null and becomes backColor, while the depth is given. The
    // flags are a separate integer after the same argument record that SetRenderTargets uses.
    add(kGfxCmd_SetRenderTargetsWithFlags, "SetRenderTargetsWithFlagsMissingColorIsBackBuffer", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_SetRenderTargetsWithFlags);
        c.writer.Value(GfxCmdSetRenderTargets { { nullptr }, &c.depthRecord, 1, 0, -1, {} });
        c.writer.Value<uint32_t>(4);
    }, fixed("SetRenderTargets 1 backColor depth 0 -1 flags 4"));
    add(kGfxCmd_ResolveColorSurface, "ResolveColorSurface", [](CommandContext& c) { c.writer.Command(kGfxCmd_ResolveColorSurface); c.writer.Value(&c.colorRecord); c.writer.Value(&c.depthRecord); }, fixed("ResolveColorSurface color depth"));
    // Here a null record is passed on as none and is not replaced by a back buffer surface, unlike
    // in the render target rows. The two addresses also travel as one record, where
    // ResolveColorSurface writes them one after the other.
    add(kGfxCmd_ResolveDepthIntoTexture, "ResolveDepthIntoTexture", [](CommandContext& c) { c.writer.Command(kGfxCmd_ResolveDepthIntoTexture); c.writer.Value(GfxCmdSurfacePair { &c.colorRecord, nullptr }); }, fixed("ResolveDepthIntoTexture color none"));
    add(kGfxCmd_SetSurfaceFlags, "SetSurfaceFlags", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetSurfaceFlags); c.writer.Value(GfxCmdSetSurfaceFlags { &c.colorRecord, 3, 1 }); }, fixed("SetSurfaceFlags color 3 1"));
    // Makes its own record because the command hands it to the worker for good. The context's
    // depthRecord is a plain member and must not be given away like this.
    add(kGfxCmd_DestroyRenderSurface, "DestroyRenderSurface", [](CommandContext& c) {
        ClientDeviceRenderSurface* record = KORVA_NEW(ClientDeviceRenderSurface, kMemGfxThread)();
        record->internalHandle = RenderSurfaceHandle(&c.device.depthSurface);
        c.writer.Command(kGfxCmd_DestroyRenderSurface);
        c.writer.Value(record);
    }, fixed("DestroyRenderSurface depth"));
    // Consecutive byte values from first on. Expected lines show such data as size, first and last
    // value: data(10, 1) appears as [10:1..10].
    auto data = [](int size, int first) {
        std::vector<uint8_t> bytes((size_t)size);
        for (int i = 0; i < size; ++i)
            bytes[(size_t)i] = (uint8_t)(first + i);
        return bytes;
    };
    // The bytes are a local vector that is gone when this function returns, possibly before the
    // worker gets to the command. The upload rows can do this because BufferData puts the contents
    // in the stream.
    add(kGfxCmd_UploadTexture2D, "UploadTexture2D", [data](CommandContext& c) {
        c.writer.Command(kGfxCmd_UploadTexture2D);
        c.writer.Value(GfxCmdUploadTexture2D { 77, 2, 10, 4, 5, 4, 1, 0, 0, 0, 1 });
        const std::vector<uint8_t> bytes = data(10, 1);
        c.writer.BufferData(bytes.data(), bytes.size());
    }, fixed("UploadTexture2D 77 2 [10:1..10] 4 5 4 1 0 0 0 1"));
    // The byte count is among the arguments, in a different place in each kind of upload. It has
    // to equal the length given to BufferData, since the worker uses it to find the end of the
    // data and the next command.
    add(kGfxCmd_UploadTextureSubData2D, "UploadTextureSubData2D", [data](CommandContext& c) {
        c.writer.Command(kGfxCmd_UploadTextureSubData2D);
        c.writer.Value(GfxCmdUploadTextureSubData2D { 77, 6, 0, 1, 2, 3, 4, 5, 1 });
        const std::vector<uint8_t> bytes = data(6, 30);
        c.writer.BufferData(bytes.data(), bytes.size());
    }, fixed("UploadTextureSubData2D 77 [6:30..35] 0 1 2 3 4 5 1"));
    add(kGfxCmd_UploadTextureCube, "UploadTextureCube", [data](CommandContext& c) {
        c.writer.Command(kGfxCmd_UploadTextureCube);
        c.writer.Value(GfxCmdUploadTextureCube { 77, 12, 2, 8, 4, 1, 0, 1 });
        const std::vector<uint8_t> bytes = data(12, 40);
        c.writer.BufferData(bytes.data(), bytes.size());
    }, fixed("UploadTextureCube 77 [12:40..51] 2 8 4 1 0 1"));
    add(kGfxCmd_UploadTexture3D, "UploadTexture3D", [data](CommandContext& c) {
        c.writer.Command(kGfxCmd_UploadTexture3D);
        c.writer.Value(GfxCmdUploadTexture3D { 77, 8, 2, 2, 2, 4, 1, 0 });
        const std::vector<uint8_t> bytes = data(8, 60);
        c.writer.BufferData(bytes.data(), bytes.size());
    }, fixed("UploadTexture3D 77 [8:60..67] 2 2 2 4 1 0"));
    add(kGfxCmd_DeleteTexture, "DeleteTexture", [](CommandContext& c) { c.writer.Command(kGfxCmd_DeleteTexture); c.writer.Value<uint32_t>(77); }, fixed("DeleteTexture 77"));
    add(kGfxCmd_BeginFrame, "BeginFrame", [](CommandContext& c) { c.writer.Command(kGfxCmd_BeginFrame); }, fixed("BeginFrame"));
    add(kGfxCmd_EndFrame, "EndFrame", [](CommandContext& c) { c.writer.Command(kGfxCmd_EndFrame); }, fixed("EndFrame"));
    // Submits and waits inside its own function, because presenting posts the present event and
    // not the signal. The row's waits flag therefore stays false. The 5 is the frame number that
    // DidPresentFrame is asked about at the end.
    add(kGfxCmd_PresentFrame, "PresentFrame", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_PresentFrame);
        c.writer.Bool(true);
        c.writer.Value<uint32_t>(5);
        c.writer.Submit();
        c.worker.WaitForEvent(GfxDeviceWorker::kEventPresent);
    }, fixed("PresentFrame"));
    // Passes the address of boolResult for the worker to fill in. The wait makes sure it has been
    // written before the next row is issued.
    add(kGfxCmd_HandleInvalidState, "HandleInvalidState", [](CommandContext& c) { c.writer.Command(kGfxCmd_HandleInvalidState); c.writer.Value(&c.boolResult); }, fixed("HandleInvalidState"), true);
    add(kGfxCmd_FinishRendering, "FinishRendering", [](CommandContext& c) { c.writer.Command(kGfxCmd_FinishRendering); }, fixed("FinishRendering"), true);
    // No device call is expected: the worker counts the fence itself. It is the only fence in the
    // table, so the count has to be 1 at the end.
    add(kGfxCmd_InsertCPUFence, "InsertCPUFence", [](CommandContext& c) { c.writer.Command(kGfxCmd_InsertCPUFence); }, fixed(""));
    add(kGfxCmd_ImmediateVertex, "ImmediateVertex", [](CommandContext& c) { c.writer.Command(kGfxCmd_ImmediateVertex); c.writer.Value(GfxCmdFloat3 { { 1.0f, 2.0f, 3.0f } }); }, fixed("ImmediateVertex 1 2 3"));
    add(kGfxCmd_ImmediateNormal, "ImmediateNormal", [](CommandContext& c) { c.writer.Command(kGfxCmd_ImmediateNormal); c.writer.Value(GfxCmdFloat3 { { 4.0f, 5.0f, 6.0f } }); }, fixed("ImmediateNormal 4 5 6"));
    add(kGfxCmd_ImmediateColor, "ImmediateColor", [](CommandContext& c) { c.writer.Command(kGfxCmd_ImmediateColor); c.writer.Value(GfxCmdFloat4 { { 0.5f, 0.25f, 1.0f, 0.0f } }); }, fixed("ImmediateColor 0.5 0.25 1 0"));
    add(kGfxCmd_ImmediateTexCoordAll, "ImmediateTexCoordAll", [](CommandContext& c) { c.writer.Command(kGfxCmd_ImmediateTexCoordAll); c.writer.Value(GfxCmdFloat3 { { 7.0f, 8.0f, 9.0f } }); }, fixed("ImmediateTexCoordAll 7 8 9"));
    // The texture unit is a separate integer in front of the three coordinates; the variant for
    // all units above has no such integer.
    add(kGfxCmd_ImmediateTexCoord, "ImmediateTexCoord", [](CommandContext& c) { c.writer.Command(kGfxCmd_ImmediateTexCoord); c.writer.Value<int32_t>(2); c.writer.Value(GfxCmdFloat3 { { 1.0f, 0.5f, 0.0f } }); }, fixed("ImmediateTexCoord 2 1 0.5 0"));
    add(kGfxCmd_ImmediateBegin, "ImmediateBegin", [](CommandContext& c) { c.writer.Command(kGfxCmd_ImmediateBegin); c.writer.Value<int32_t>(2); }, fixed("ImmediateBegin 2"));
    add(kGfxCmd_ImmediateEnd, "ImmediateEnd", [](CommandContext& c) { c.writer.Command(kGfxCmd_ImmediateEnd); }, fixed("ImmediateEnd"));
    add(kGfxCmd_CaptureScreenshot, "CaptureScreenshot", [](CommandContext& c) { c.writer.Command(kGfxCmd_CaptureScreenshot); c.writer.Value(GfxCmdCaptureScreenshot { 1, 2, 3, 4, c.clientBytes, &c.boolResult }); },
        [](CommandContext& c) { return "CaptureScreenshot 1 2 3 4 " + P(c.clientBytes); }, true);
    // The last row that points at boolResult, so the check after the run sees the value this
    // command left there.
    add(kGfxCmd_ReadbackImage, "ReadbackImage", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_ReadbackImage);
        c.writer.Value(GfxCmdReadbackImage { reinterpret_cast<ImageReference*>(c.clientBytes + 8), 1, 2, 3, 4, 5, 6, &c.boolResult });
    }, [](CommandContext& c) { return "ReadbackImage " + P(c.clientBytes + 8) + " 1 2 3 4 5 6"; }, true);
    add(kGfxCmd_GrabIntoRenderTexture, "GrabIntoRenderTexture", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_GrabIntoRenderTexture);
        c.writer.Value(GfxCmdGrabIntoRenderTexture { &c.colorRecord, &c.depthRecord, 1, 2, 3, 4 });
    }, fixed("GrabIntoRenderTexture color depth 1 2 3 4"));
    add(kGfxCmd_SetActiveContext, "SetActiveContext", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetActiveContext); c.writer.Value<void*>(c.clientBytes + 9); },
        [](CommandContext& c) { return "SetActiveContext " + P(c.clientBytes + 9); }, true);
    add(kGfxCmd_ResetFrameStats, "ResetFrameStats", [](CommandContext& c) { c.writer.Command(kGfxCmd_ResetFrameStats); }, fixed("ResetFrameStats"));
    // Begin, End and SynchronizeStats concern the worker's own copy of the statistics, so no
    // device line is expected, in contrast to the Reset, Save and Restore rows around them.
    add(kGfxCmd_BeginFrameStats, "BeginFrameStats", [](CommandContext& c) { c.writer.Command(kGfxCmd_BeginFrameStats); }, fixed(""));
    add(kGfxCmd_EndFrameStats, "EndFrameStats", [](CommandContext& c) { c.writer.Command(kGfxCmd_EndFrameStats); }, fixed(""));
    add(kGfxCmd_SaveDrawStats, "SaveDrawStats", [](CommandContext& c) { c.writer.Command(kGfxCmd_SaveDrawStats); }, fixed("SaveDrawStats"));
    add(kGfxCmd_RestoreDrawStats, "RestoreDrawStats", [](CommandContext& c) { c.writer.Command(kGfxCmd_RestoreDrawStats); }, fixed("RestoreDrawStats"));
    add(kGfxCmd_SynchronizeStats, "SynchronizeStats", [](CommandContext& c) { c.writer.Command(kGfxCmd_SynchronizeStats); }, fixed(""));
    add(kGfxCmd_SetWireframe, "SetWireframe", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetWireframe); c.writer.Bool(true); }, fixed("SetWireframe 1"));
    // The buffer pointer in the arguments leads to clientBytes, but the bytes sent are a different
    // set, 10 to 21. The expected 10..21 shows that the data comes from the stream and not through
    // the client's pointer.
    add(kGfxCmd_VBO_UpdateVertexData, "VBO_UpdateVertexData", [data](CommandContext& c) {
        GfxCmdVertexBufferData vertices {};
        vertices.channels[0] = 1;
        vertices.buffer = c.clientBytes;
        vertices.bufferSize = 12;
        vertices.vertexCount = 3;
        c.writer.Command(kGfxCmd_VBO_UpdateVertexData);
        c.writer.Value(&c.vboRecord);
        c.writer.Value(vertices);
        const std::vector<uint8_t> bytes = data(12, 10);
        c.writer.BufferData(bytes.data(), bytes.size());
    }, fixed("vbo UpdateVertexData vb1/12/3/10..21"));
    // The count of 3 indices makes 6 bytes of data. The expected 5..9 names the first and last
    // index.
    add(kGfxCmd_VBO_UpdateIndexData, "VBO_UpdateIndexData", [](CommandContext& c) {
        const uint16_t indices[3] = { 5, 6, 9 };
        c.writer.Command(kGfxCmd_VBO_UpdateIndexData);
        c.writer.Value(&c.vboRecord);
        c.writer.Value<int32_t>(3);
        c.writer.Value<uint32_t>(7);
        c.writer.BufferData(indices, sizeof(indices));
    }, fixed("vbo UpdateIndexData 3 7 5..9"));
    add(kGfxCmd_VBO_DrawVBO, "VBO_DrawVBO", [](CommandContext& c) { c.writer.Command(kGfxCmd_VBO_DrawVBO); c.writer.Value(GfxCmdDrawVBO { &c.vboRecord, MakeChannels(), 1, 2, 0, 3, 4, {} }); }, fixed("vbo DrawVBO ch1-10 1 2 0 3 4"));
    // The indices go through Streamed here, while the index update above uses BufferData. The
    // choice is part of each command's format: the worker must take the bytes in the same way they
    // were written.
    add(kGfxCmd_VBO_DrawCustomIndexed, "VBO_DrawCustomIndexed", [](CommandContext& c) {
        const uint16_t indices[3] = { 4, 5, 6 };
        c.writer.Command(kGfxCmd_VBO_DrawCustomIndexed);
        c.writer.Value(GfxCmdDrawCustomIndexed { &c.vboRecord, MakeChannels(), 3, 0, 1, 2, 3, {} });
        c.writer.Streamed(indices, sizeof(indices));
    }, fixed("vbo DrawCustomIndexed ch1-10 3 0 1 2 3 4..6"));
    add(kGfxCmd_VBO_Recreate, "VBO_Recreate", [](CommandContext& c) { c.writer.Command(kGfxCmd_VBO_Recreate); c.writer.Value(&c.vboRecord); }, fixed("vbo Recreate"));
    // Sends the bytes the client wrote into its mapped copy. The worker maps the real buffer,
    // copies them and unmaps it, hence two lines for one command. These 4 bytes overwrite the
    // start of the skinned data, so the row has to come after EndSkinning for the memory checks to
    // hold.
    add(kGfxCmd_VBO_UnmapVertexStream, "VBO_UnmapVertexStream", [](CommandContext& c) {
        const uint8_t bytes[4] = { 201, 202, 203, 204 };
        c.writer.Command(kGfxCmd_VBO_UnmapVertexStream);
        c.writer.Value(GfxCmdVBOUnmapVertexStream { &c.vboRecord, 0, 4 });
        c.writer.Streamed(bytes, sizeof(bytes));
    }, fixed("vbo Map 0|vbo Unmap 0"));
    add(kGfxCmd_VBO_SetVertexStreamMode, "VBO_SetVertexStreamMode", [](CommandContext& c) { c.writer.Command(kGfxCmd_VBO_SetVertexStreamMode); c.writer.Value(GfxCmdVBOSetVertexStreamMode { &c.vboRecord, 1, 2 }); }, fixed("vbo SetVertexStreamMode 1 2"));
    add(kGfxCmd_VBO_SetIndicesDynamic, "VBO_SetIndicesDynamic", [](CommandContext& c) { c.writer.Command(kGfxCmd_VBO_SetIndicesDynamic); c.writer.Value(GfxCmdVBOSetIndicesDynamic { &c.vboRecord, 1, {} }); }, fixed("vbo SetIndicesDynamic 1"));
    // Starts with an empty record; after the run its internalVBO must be the buffer prepared in
    // the context.
    add(kGfxCmd_VBO_Create, "VBO_Create", [](CommandContext& c) { c.writer.Command(kGfxCmd_VBO_Create); c.writer.Value(&c.newVBORecord); }, fixed("CreateVBO"));
    add(kGfxCmd_VBO_UseAsStreamOutput, "VBO_UseAsStreamOutput", [](CommandContext& c) { c.writer.Command(kGfxCmd_VBO_UseAsStreamOutput); c.writer.Value(&c.vboRecord); }, fixed("vbo UseAsStreamOutput"));
    // Uses a heap record of its own, given up to the worker, with its buffer set by hand.
    // newVBORecord could not serve here: it is a member of the context and is still checked at the
    // end.
    add(kGfxCmd_VBO_Delete, "VBO_Delete", [](CommandContext& c) {
        ClientDeviceVBO* record = KORVA_NEW(ClientDeviceVBO, kMemGfxThread)();
        record->internalVBO = &c.createdVBO;
        c.writer.Command(kGfxCmd_VBO_Delete);
        c.writer.Value(record);
    }, fixed("DeleteVBO 1"));
    // Two vertices with a stride of 4 make the 8 vertex bytes, and three 2-byte indices the 6
    // index bytes. The two blocks must match what the worker computes from the arguments, because
    // no separate sizes are sent.
    add(kGfxCmd_DynamicVBO_ReleaseChunk, "DynamicVBO_ReleaseChunk", [data](CommandContext& c) {
        c.writer.Command(kGfxCmd_DynamicVBO_ReleaseChunk);
        c.writer.Value(GfxCmdDynamicVBOChunk { 1, 4, 2, 3, 0 });
        const std::vector<uint8_t> vertices = data(8, 70);
        const uint16_t indices[3] = { 0, 1, 2 };
        c.writer.Streamed(vertices.data(), vertices.size());
        c.writer.Streamed(indices, sizeof(indices));
    }, fixed("DynamicVBO GetChunk 1 2 3 0|DynamicVBO ReleaseChunk 2 3"));
    add(kGfxCmd_DynamicVBO_DrawChunk, "DynamicVBO_DrawChunk", [](CommandContext& c) { c.writer.Command(kGfxCmd_DynamicVBO_DrawChunk); c.writer.Value(MakeChannels()); }, fixed("DynamicVBO DrawChunk ch1-10"));
    // Records a small list into a growable stream and has the worker replay it. The list must
    // finish with DisplayList_End, which takes the worker back to the main stream. Neither the
    // call nor the end reaches the device, so the recorded SetInverseScale is the whole expected
    // text.
    add(kGfxCmd_DisplayList_Call, "DisplayList_CallAndEnd", [](CommandContext& c) {
        ThreadedStreamBuffer recorded(ThreadedStreamBuffer::kModeGrowable, 256);
        GfxCommandTestWriter recorder(recorded, true);
        recorder.Command(kGfxCmd_SetInverseScale);
        recorder.Value(2.0f);
        recorder.Command(kGfxCmd_DisplayList_End);
        ThreadedDisplayList* list = KORVA_NEW(ThreadedDisplayList, kMemGfxDevice)(recorded.GetBuffer(), recorded.GetCurrentSize());
        c.writer.Command(kGfxCmd_DisplayList_Call);
        c.writer.Value(list);
    }, fixed("SetInverseScale 2"));
    // Commands are named from the client's side: when the client releases the device, the worker
    // acquires it, so the expected line has the opposite name. The same holds for the next row.
    add(kGfxCmd_ReleaseThreadOwnership, "ReleaseThreadOwnership", [](CommandContext& c) { c.writer.Command(kGfxCmd_ReleaseThreadOwnership); }, fixed("AcquireThreadOwnership"), true);
    // Gives the device back to the client and must stay after the release row: the test expects
    // OwnsDevice to be false at the end.
    add(kGfxCmd_AcquireThreadOwnership, "AcquireThreadOwnership", [](CommandContext& c) { c.writer.Command(kGfxCmd_AcquireThreadOwnership); }, fixed("ReleaseThreadOwnership"), true);
    add(kGfxCmd_BeginProfileEvent, "BeginProfileEvent", [](CommandContext& c) { c.writer.Command(kGfxCmd_BeginProfileEvent); c.writer.Value<const char*>("Shadows"); }, fixed("BeginProfileEvent Shadows"));
    add(kGfxCmd_EndProfileEvent, "EndProfileEvent", [](CommandContext& c) { c.writer.Command(kGfxCmd_EndProfileEvent); }, fixed("EndProfileEvent"));
    // Control 4 is one the worker does nothing for. Its value still has to be consumed along with
    // it, or the 9 would be read as a command id.
    add(kGfxCmd_ProfileControl, "ProfileControlUnknownControlConsumesBothValues", [](CommandContext& c) { c.writer.Command(kGfxCmd_ProfileControl); c.writer.Value<int32_t>(4); c.writer.Value<int32_t>(9); }, fixed(""));
    // First of five rows that take one query through its life: created, measured between
    // BeginTimerQueries and EndTimerQueries, then asked for its result. All of them use the
    // context's record, so their order is fixed.
    add(kGfxCmd_TimerQuery_Create, "TimerQuery_Create", [](CommandContext& c) { c.writer.Command(kGfxCmd_TimerQuery_Create); c.writer.Value(&c.query); }, fixed("CreateTimerQuery"));
    add(kGfxCmd_BeginTimerQueries, "BeginTimerQueries", [](CommandContext& c) { c.writer.Command(kGfxCmd_BeginTimerQueries); }, fixed("BeginTimerQueries"));
    add(kGfxCmd_TimerQuery_Measure, "TimerQuery_Measure", [](CommandContext& c) { c.writer.Command(kGfxCmd_TimerQuery_Measure); c.writer.Value(&c.query); }, fixed("TimerQuery Measure"));
    add(kGfxCmd_EndTimerQueries, "EndTimerQueries", [](CommandContext& c) { c.writer.Command(kGfxCmd_EndTimerQueries); }, fixed("EndTimerQueries"));
    // The flag 2 is kTimerQueryWaitForRenderThread, so the worker has to signal and the row waits.
    // The GPU flag is not set, which matches the 0 in the expected line.
    add(kGfxCmd_TimerQuery_GetElapsed, "TimerQuery_GetElapsed", [](CommandContext& c) { c.writer.Command(kGfxCmd_TimerQuery_GetElapsed); c.writer.Value(&c.query); c.writer.Value<uint32_t>(2); }, fixed("TimerQuery GetElapsed 0"), true);
    add(kGfxCmd_TimerQuery_Delete, "TimerQuery_Delete", [](CommandContext& c) {
        // The worker frees the record it deletes, so this row gets its own.
        ClientDeviceTimerQuery* doomed = KORVA_NEW(ClientDeviceTimerQuery, kMemGfxThread)();
        doomed->internalQuery = &c.device.GetTimerQuery();
        c.writer.Command(kGfxCmd_TimerQuery_Delete);
        c.writer.Value(doomed);
    }, fixed("DeleteTimerQuery 1"));
    add(kGfxCmd_InsertCustomMarker, "InsertCustomMarker", [](CommandContext& c) { c.writer.Command(kGfxCmd_InsertCustomMarker); c.writer.Value<int32_t>(5); }, fixed("InsertCustomMarker 5"));
    // Five bytes is not a multiple of the stream's 4-byte alignment. Writer and reader therefore
    // have to agree on where the next command starts, which the rows behind this one would reveal.
    add(kGfxCmd_SetComputeBufferData, "SetComputeBufferData", [data](CommandContext& c) {
        const std::vector<uint8_t> bytes = data(5, 1);
        c.writer.Command(kGfxCmd_SetComputeBufferData);
        c.writer.Value<int32_t>(3);
        c.writer.Value<uint64_t>(5);
        c.writer.Streamed(bytes.data(), bytes.size());
    }, fixed("SetComputeBufferData 3 [5:1..5]"));
    // The worker fills the caller's memory directly, so clientBytes must stay untouched until the
    // signal arrives.
    add(kGfxCmd_GetComputeBufferData, "GetComputeBufferData", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_GetComputeBufferData);
        c.writer.Value<int32_t>(3);
        c.writer.Value<uint64_t>(16);
        c.writer.Value<void*>(c.clientBytes);
    }, [](CommandContext& c) { return "GetComputeBufferData 3 " + P(c.clientBytes) + " 16"; }, true);
    add(kGfxCmd_CopyComputeBufferCount, "CopyComputeBufferCount", [](CommandContext& c) { c.writer.Command(kGfxCmd_CopyComputeBufferCount); c.writer.Value<int32_t>(1); c.writer.Value<int32_t>(2); c.writer.Value<uint32_t>(3); }, fixed("CopyComputeBufferCount 1 2 3"));
    add(kGfxCmd_SetRandomWriteTargetTexture, "SetRandomWriteTargetTexture", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetRandomWriteTargetTexture); c.writer.Value<int32_t>(1); c.writer.Value<uint32_t>(77); }, fixed("SetRandomWriteTargetTexture 1 77"));
    add(kGfxCmd_SetRandomWriteTargetBuffer, "SetRandomWriteTargetBuffer", [](CommandContext& c) { c.writer.Command(kGfxCmd_SetRandomWriteTargetBuffer); c.writer.Value<int32_t>(2); c.writer.Value<int32_t>(5); }, fixed("SetRandomWriteTargetBuffer 2 5"));
    add(kGfxCmd_ClearRandomWriteTargets, "ClearRandomWriteTargets", [](CommandContext& c) { c.writer.Command(kGfxCmd_ClearRandomWriteTargets); }, fixed("ClearRandomWriteTargets"));
    add(kGfxCmd_CreateComputeProgram, "CreateComputeProgram", [data](CommandContext& c) {
        const std::vector<uint8_t> code = data(4, 9);
        c.writer.Command(kGfxCmd_CreateComputeProgram);
        c.writer.Value(&c.program);
        c.writer.Value<uint64_t>(4);
        c.writer.Streamed(code.data(), code.size());
    }, fixed("CreateComputeProgram [4:9..12]"));
    // Relies on the record that CreateComputeProgram has filled. The three group counts follow it
    // as separate integers.
    add(kGfxCmd_DispatchComputeProgram, "DispatchComputeProgram", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_DispatchComputeProgram);
        c.writer.Value(&c.program);
        for (uint32_t v : { 1u, 2u, 3u })
            c.writer.Value(v);
    }, fixed("DispatchComputeProgram 1 1 2 3"));
    add(kGfxCmd_DestroyComputeProgram, "DestroyComputeProgram", [](CommandContext& c) {
        ClientDeviceComputeProgram* record = KORVA_NEW(ClientDeviceComputeProgram, kMemGfxThread)();
        record->internalHandle = ComputeProgramHandle(c.device.GetComputeObject());
        c.writer.Command(kGfxCmd_DestroyComputeProgram);
        c.writer.Value(record);
    }, fixed("DestroyComputeProgram 1"));
    // The records are made here and not in the context because one of them is later given to the
    // worker to destroy. The sizes 16 and 32 differ so that the expected line shows both the order
    // and the values.
    add(kGfxCmd_CreateComputeConstantBuffers, "CreateComputeConstantBuffers", [](CommandContext& c) {
        c.constBufferFreed = KORVA_NEW(ClientDeviceConstBuffer, kMemGfxThread)();
        c.constBufferFreed->size = 16;
        c.constBufferKept = KORVA_NEW(ClientDeviceConstBuffer, kMemGfxThread)();
        c.constBufferKept->size = 32;
        c.writer.Command(kGfxCmd_CreateComputeConstantBuffers);
        c.writer.Value<int32_t>(2);
        c.writer.Value(c.constBufferFreed);
        c.writer.Value(c.constBufferKept);
    }, fixed("CreateComputeConstantBuffers 2 16 32"));
    add(kGfxCmd_UpdateComputeConstantBuffers, "UpdateComputeConstantBuffers", [data](CommandContext& c) {
        const std::vector<uint8_t> bytes = data(4, 90);
        c.writer.Command(kGfxCmd_UpdateComputeConstantBuffers);
        c.writer.Value<int32_t>(2);
        c.writer.Value<uint32_t>(3);
        c.writer.Value(c.constBufferFreed);
        for (uint32_t v : { 1u, 2u, 3u })
            c.writer.Value(v);
        c.writer.Value(c.constBufferKept);
        for (uint32_t v : { 4u, 5u, 6u })
            c.writer.Value(v);
        c.writer.Value<uint64_t>(4);
        c.writer.Streamed(bytes.data(), bytes.size());
    }, fixed("UpdateComputeConstantBuffers 2 3 [4:90..93] 0:1/2/3 1:4/5/6"));
    // A null record inside the array is allowed and reaches the device as -1, while the real one
    // appears as 0. constBufferFreed must not be used after this row; constBufferKept is left for
    // the context's destructor.
    add(kGfxCmd_DestroyComputeConstantBuffers, "DestroyComputeConstantBuffersWithNullRecord", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_DestroyComputeConstantBuffers);
        c.writer.Value<int32_t>(2);
        c.writer.Value(c.constBufferFreed);
        c.writer.Value<ClientDeviceConstBuffer*>(nullptr);
    }, fixed("DestroyComputeConstantBuffers 2 0 -1"));
    add(kGfxCmd_CreateComputeBuffer, "CreateComputeBuffer", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_CreateComputeBuffer);
        c.writer.Value<int32_t>(4);
        c.writer.Value<uint64_t>(10);
        c.writer.Value<uint64_t>(16);
        c.writer.Value<uint32_t>(1);
    }, fixed("CreateComputeBuffer 4 10 16 1"));
    add(kGfxCmd_DestroyComputeBuffer, "DestroyComputeBuffer", [](CommandContext& c) { c.writer.Command(kGfxCmd_DestroyComputeBuffer); c.writer.Value<int32_t>(4); }, fixed("DestroyComputeBuffer 4"));
    add(kGfxCmd_UpdateComputeResources, "UpdateComputeResources", [](CommandContext& c) {
        // Four lists, each led by its length: 2 textures (77,0) and (78,1), 1 sampler (3), 1 input
        // buffer (4,1) and 1 output (5,79,2). A wrong length in one of them would shift the lists
        // behind it.
        c.writer.Command(kGfxCmd_UpdateComputeResources);
        for (uint32_t v : { 2u, 77u, 0u, 78u, 1u, 1u, 3u, 1u, 4u, 1u, 1u, 5u, 79u, 2u })
            c.writer.Value(v);
    }, fixed("UpdateComputeResources t2 77/0 78/1 s1 3 i1 4/1 o1 5/79/2"));
    add(kGfxCmd_DrawNullGeometry, "DrawNullGeometry", [](CommandContext& c) { c.writer.Command(kGfxCmd_DrawNullGeometry); for (int32_t v : { 0, 3, 1 }) c.writer.Value(v); }, fixed("DrawNullGeometry 0 3 1"));
    add(kGfxCmd_DrawNullGeometryIndirect, "DrawNullGeometryIndirect", [](CommandContext& c) { c.writer.Command(kGfxCmd_DrawNullGeometryIndirect); for (int32_t v : { 0, 4, 8 }) c.writer.Value(v); }, fixed("DrawNullGeometryIndirect 0 4 8"));
    // ReadbackData returns the worker's answer, so this row waits for the worker by itself and
    // needs no signal. The block is checked after the run because it does not appear in the
    // device's trace.
    add(kGfxCmd_QueryGraphicsCaps, "QueryGraphicsCaps", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_QueryGraphicsCaps);
        c.capsReply = c.writer.ReadbackData(GfxDeviceWorker::kReplyChunkSize);
    }, fixed(""));
    add(kGfxCmd_DeleteGPUSkinningInfo, "DeleteGPUSkinningInfo", [](CommandContext& c) { c.writer.Command(kGfxCmd_DeleteGPUSkinningInfo); c.writer.Value(reinterpret_cast<GPUSkinningInfo*>(c.clientBytes + 4)); },
        [](CommandContext& c) { return "DeleteGPUSkinningInfo " + P(c.clientBytes + 4); });
    add(kGfxCmd_SkinOnGPU, "SkinOnGPU", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_SkinOnGPU);
        c.writer.Value(reinterpret_cast<GPUSkinningInfo*>(c.clientBytes + 4));
        c.writer.Value(&c.vboRecord);
        c.writer.Value<uint8_t>(1);
    }, [](CommandContext& c) { return "SkinOnGPU " + P(c.clientBytes + 4) + " 1"; });
    add(kGfxCmd_UpdateSkinSourceData, "UpdateSkinSourceData", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_UpdateSkinSourceData);
        c.writer.Value(reinterpret_cast<GPUSkinningInfo*>(c.clientBytes + 4));
        c.writer.Value<const void*>(c.clientBytes + 6);
        c.writer.Value(reinterpret_cast<const BoneInfluence*>(c.clientBytes + 7));
        c.writer.Value<uint8_t>(1);
    }, [](CommandContext& c) { return "UpdateSkinSourceData " + P(c.clientBytes + 4) + " " + P(c.clientBytes + 6) + " " + P(c.clientBytes + 7) + " 1"; });
    // Two matrices follow the count. The expected 25 is the last element of the second one, 10 +
    // 15, so it shows that both were read.
    add(kGfxCmd_UpdateSkinBonePoses, "UpdateSkinBonePoses", [](CommandContext& c) {
        c.writer.Command(kGfxCmd_UpdateSkinBonePoses);
        c.writer.Value(reinterpret_cast<GPUSkinningInfo*>(c.clientBytes + 4));
        c.writer.Value<int32_t>(2);
        const Matrix4x4f poses[2] = { MakeMatrix(0), MakeMatrix(10) };
        c.writer.Array(poses, 2);
    }, [](CommandContext& c) { return "UpdateSkinBonePoses " + P(c.clientBytes + 4) + " 2 25"; });
    return rows;
}

// An empty list gives an empty string, which is what rows without a device call expect.
std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "|") + lines[i];
    return text;
}
}

// Writes the whole table while a real worker thread executes it, then sorts the recorded lines
// back to their rows. It finishes with the values returned through client memory and with a check
// that the table covers the command ids.
TEST(GfxDeviceWorkerCommands, EveryCommandReachesTheDeviceWithItsArguments)
{
    CommandContext context;
    const std::vector<CommandRow> rows = MakeRows();
    Thread renderThread;
    // The thread has to run before the first row is written, as some rows block until the worker
    // answers.
    ASSERT_TRUE(renderThread.Run(RunWorker, &context.worker));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        // A marker goes in front of each row, so the trace can be cut up afterwards even where a
        // row records nothing or several lines.
        context.writer.Command(kGfxCmd_InsertCustomMarker);
        context.writer.Value<int32_t>(kMarkerBase + (int)i);
        rows[i].write(context);
        // Only these rows submit here. Commands of the other rows stay in the ring until a later
        // Submit publishes them together, so batches of many lengths are read.
        if (rows[i].waitsForSignal)
        {
            context.writer.Submit();
            context.worker.WaitForSignal();
        }
    }
    // A closing marker, numbered one past the last row, keeps lines recorded after the table from
    // being counted for its last row.
    context.writer.Command(kGfxCmd_InsertCustomMarker);
    context.writer.Value<int32_t>(kMarkerBase + (int)rows.size());
    context.writer.Command(kGfxCmd_Quit);
    context.writer.Submit();
    // After the join the worker's writes to the trace and the client records can be read here
    // without further synchronization.
    renderThread.WaitForExit(false);
    // Stops the test early: after an unknown id the rest of the stream is not executed, and the
    // comparisons below would fail for rows that are not at fault.
    ASSERT_FALSE(context.worker.HasProtocolError());

    // The lines between one row's marker and the next are that row's.
    std::vector<std::vector<std::string>> perRow(rows.size());
    int current = -1;
    for (const std::string& line : context.device.trace)
    {
        int marker;
        // Both conditions are needed: a line such as InsertCustomMarker 1000003 selects row 3,
        // while InsertCustomMarker 5 is the output of a row and is kept as such.
        if (sscanf(line.c_str(), "InsertCustomMarker %d", &marker) == 1 && marker >= kMarkerBase)
        {
            current = marker - kMarkerBase;
            continue;
        }
        // A line before the first marker belongs to no row and fails the test, since -1 cannot be
        // used as an index.
        ASSERT_GE(current, 0) << line;
        if (current < (int)rows.size())
            perRow[(size_t)current].push_back(line);
    }
    // Compares the joined lines, so a missing, extra or reordered device call fails just as a
    // wrong argument does.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].expected(context), Join(perRow[i])) << rows[i].name;

    // Results that travel back through client records and variables.
    EXPECT_NE(context.blend.internalState, nullptr);
    EXPECT_NE(context.raster.internalState, nullptr);
    EXPECT_EQ(context.createdColor.internalHandle.object, &context.device.colorSurface);
    EXPECT_EQ(context.newVBORecord.internalVBO, &context.createdVBO);
    EXPECT_NE(context.createdProgram, nullptr);
    EXPECT_TRUE(context.boolResult);
    // The value 1000 was stored in the client's record by the time of the GetElapsed row, and
    // pending was cleared with it.
    EXPECT_EQ(context.query.elapsed, 1000u);
    EXPECT_FALSE(context.query.pending);
    EXPECT_EQ(context.worker.GetExecutedCPUFences(), 1);
    EXPECT_TRUE(context.worker.DidPresentFrame(5));
    // The last ownership row returned the device to the client.
    EXPECT_FALSE(context.worker.OwnsDevice());
    EXPECT_TRUE(context.worker.IsQuitting());
    EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), kGfxCmd_Quit);
    // The skinning copy (no bones) and the unmapped stream's bytes landed in the buffer's memory.
    EXPECT_EQ(context.vbo.GetMemory()[0], 201);
    // Byte 4 is the first one the 4-byte unmap did not overwrite, so it still holds the skinned
    // 100 + 4. Byte 15 is the end of the copy, 100 + 15.
    EXPECT_EQ(context.vbo.GetMemory()[4], 104);
    EXPECT_EQ(context.vbo.GetMemory()[15], 115);
    const uint8_t* caps = nullptr;
    uint32_t capsSize = 0;
    GetSharedGraphicsCapsBlock(caps, capsSize);
    // The size has to be asserted before the memcmp below, which reads capsSize bytes from the
    // reply.
    ASSERT_EQ(context.capsReply.size(), capsSize);
    EXPECT_EQ(memcmp(context.capsReply.data(), caps, capsSize), 0);

    // Every id a command uses was written at least once.
    std::set<int> covered;
    for (const CommandRow& row : rows)
        covered.insert(row.id);
    // These two have no row of their own: the first is written inside the display list, the second
    // by the test after the table.
    covered.insert(kGfxCmd_DisplayList_End);
    covered.insert(kGfxCmd_Quit);
    // Ids within the range that no command uses. An id that gets a command must leave this list
    // and receive a row, and must leave the list in the next test too.
    const int unassigned[] = { 10002, 10007, 10094, 10096, 10104, 10107, 10108, 10109, 10110, 10118, 10119, 10120, 10121, 10122, 10123, 10154 };
    for (int id = kGfxCmd_First; id <= kGfxCmd_Last; ++id)
    {
        const bool assigned = std::find(std::begin(unassigned), std::end(unassigned), id) == std::end(unassigned);
        // Works in both directions: a command without a row counts 0 where 1 is expected, and a
        // row with an unassigned id counts 1 where 0 is expected. Two rows with the same id still
        // count once, as covered is a set.
        EXPECT_EQ(covered.count(id), assigned ? 1u : 0u) << "command " << id;
    }
}

// Runs the worker on the test's own thread: everything is submitted before Run, and the unknown id
// makes Run return, so no Quit is needed.
TEST(GfxDeviceWorkerCommands, UnassignedIdStopsTheWorkerNamingTheIdAndThePreviousCommand)
{
    // The gaps from the test above plus 9999 and 10159, which lie outside the range of command
    // ids.
    const int unassigned[] = { 10002, 10007, 10094, 10096, 10104, 10107, 10108, 10109, 10110, 10118, 10119, 10120, 10121, 10122, 10123, 10154, 9999, 10159 };
    for (int id : unassigned)
    {
        // A new log, stream, device and worker for each id. The error ends a worker's use of its
        // stream, and an old log could satisfy the message check with an earlier id's text.
        AllocatorTestLog log;
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kRingSize);
        CommandRecordingDevice device;
        GfxDeviceWorker worker(4, &stream);
        worker.SetRealDevice(&device);
        GfxCommandTestWriter writer(stream);
        // A known command goes first, so the message has a definite previous command to name.
        writer.Command(kGfxCmd_DisableFog);
        writer.Command(id);
        writer.Command(kGfxCmd_InvalidateState);
        writer.Submit();
        worker.Run();
        EXPECT_TRUE(worker.HasProtocolError()) << id;
        // The last command in the message is still DisableFog: the id that failed does not count
        // as executed.
        EXPECT_TRUE(log.Contains(Format("Gfx command not handled: %d (Last command: %d)", id, kGfxCmd_DisableFog))) << id;
        // Nothing after the unknown id is read: the commands behind it are out of step.
        EXPECT_EQ(Join(device.trace), "DisableFog") << id;
        // Returns only if the worker posted its signal when it stopped, so that a client waiting
        // for an answer is not left blocked. Without that post the test would hang here.
        worker.WaitForSignal();
    }
}
