// GLSL programs: both stages from one text, their uniforms and attributes, fog variants and
// parameter upload.
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderChannelNames.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/opengl/GlslUtilities.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Size of the stack buffers for compile and link logs; GL cuts a longer log to fit and still
// terminates it.
const int kGLSLLogSize = 4096;
const int kGLSLNameSize = 1024;
const int kMaxGLSLArraySize = 99;

// Built-in attributes by position; the component is the position + 1.
const char* const s_GLSLAttributes[] = {
    "gl_Vertex", "gl_Color", "gl_Normal", "gl__unused__", "gl_MultiTexCoord0", "gl_MultiTexCoord1", "gl_MultiTexCoord2",
    "gl_MultiTexCoord3", "gl_MultiTexCoord4", "gl_MultiTexCoord5", "gl_MultiTexCoord6", "gl_MultiTexCoord7",
};
// Channel names, index for index with s_GLSLAttributes: FillChannels finds a position in that
// table and reads the same position here. The empty string lines up with gl__unused__, so an entry
// added or moved in one table needs the same change in the other.
const char* const s_KorvaAttributes[] = {
    "Vertex", "Color", "Normal", "", "TexCoord", "TexCoord1", "TexCoord2", "TexCoord3", "TexCoord4", "TexCoord5", "TexCoord6", "TexCoord7",
};
const int kGLSLAttributeCount = sizeof(s_GLSLAttributes) / sizeof(s_GLSLAttributes[0]);

// Returns a shader object that the caller then owns, or 0 on failure. In the failing case the
// driver's log has gone to errors under errorType and the object is already deleted, so there is
// nothing to clean up.
unsigned int CompileShaderGL(GLenum type, const std::string& text, GLSLErrorType errorType, ShaderErrors& errors)
{
    const GLuint shader = glCreateShader(type);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != 0)
        return shader;
    char log[kGLSLLogSize] = {};
    glGetShaderInfoLog(shader, kGLSLLogSize, nullptr, log);
    OutputGLSLShaderError(log, errorType, errors);
    glDeleteShader(shader);
    return 0;
}

bool StartsWithGL(const char* name)
{
    return strncmp(name, "gl_", 3) == 0;
}

// Adds one uniform under its GL location, choosing base type and component count from the GL type.
// A type outside the list adds no parameter.
void AddUniformParam(GpuProgramParameters& params, GLenum type, int location, const char* name, PropertyNamesSet* names)
{
    switch (type)
    {
    case GL_FLOAT: params.AddVectorParam(location, kShaderParamFloat, 1, name, -1, names); break;
    case GL_FLOAT_VEC2: params.AddVectorParam(location, kShaderParamFloat, 2, name, -1, names); break;
    case GL_FLOAT_VEC3: params.AddVectorParam(location, kShaderParamFloat, 3, name, -1, names); break;
    case GL_FLOAT_VEC4: params.AddVectorParam(location, kShaderParamFloat, 4, name, -1, names); break;
    case GL_INT: params.AddVectorParam(location, kShaderParamInt, 1, name, -1, names); break;
    case GL_INT_VEC2: params.AddVectorParam(location, kShaderParamInt, 2, name, -1, names); break;
    case GL_INT_VEC3: params.AddVectorParam(location, kShaderParamInt, 3, name, -1, names); break;
    case GL_INT_VEC4: params.AddVectorParam(location, kShaderParamInt, 4, name, -1, names); break;
    case GL_BOOL: params.AddVectorParam(location, kShaderParamBool, 1, name, -1, names); break;
    case GL_BOOL_VEC2: params.AddVectorParam(location, kShaderParamBool, 2, name, -1, names); break;
    case GL_BOOL_VEC3: params.AddVectorParam(location, kShaderParamBool, 3, name, -1, names); break;
    case GL_BOOL_VEC4: params.AddVectorParam(location, kShaderParamBool, 4, name, -1, names); break;
    case GL_FLOAT_MAT4: params.AddMatrixParam(location, name, 4, 4, -1, names); break;
    default: break;
    }
}

// kTexDimNone doubles as the answer "not a sampler", which FillParams uses to tell textures from
// values.
TextureDimension SamplerDimension(GLenum type)
{
    switch (type)
    {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_2D_RECT: return kTexDim2D;
    case GL_SAMPLER_3D: return kTexDim3D;
    case GL_SAMPLER_CUBE: return kTexDimCUBE;
    default: return kTexDimNone;
    }
}
}

GlslGpuProgram::GlslGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    m_ImplType = kShaderImplGLSL;
    m_ProgramLevel = 2;
    // Each fog variant is a separately linked program with its own uniform locations, so
    // parameters filled for one cannot serve another.
    output.perFogModeParamsEnabled = true;
    if (source.empty())
        return;
    const bool created = Create(source, output.CreateShaderErrors());
    if (created)
    {
        GpuProgramParameters& params = output.CreateParams();
        FillParams(m_GLPrograms[0], params, nullptr);
        FillChannels(output.CreateChannelAssigns());
        // FillParams gives each texture parameter its own unit, counting from 0, so the list's
        // size is the number of units needed. A program that linked can still end up unsupported
        // here.
        if ((int)params.GetTextureParams().size() > GetGraphicsCaps().maxTexImageUnits)
            m_NotSupported = true;
    }
    else
    {
        m_NotSupported = true;
    }
}

GlslGpuProgram::~GlslGpuProgram()
{
    for (int fog = 0; fog < kFogModeCount; ++fog)
        DeleteVariant(fog);
}

// Zeroing the slot makes a repeated call harmless and lets GetGLProgram and ApplyGpuProgram see
// that no variant exists.
void GlslGpuProgram::DeleteVariant(int fog)
{
    if (m_VertexShaders[fog] != 0)
        glDeleteShader(m_VertexShaders[fog]);
    if (m_FragmentShaders[fog] != 0)
        glDeleteShader(m_FragmentShaders[fog]);
    if (m_GLPrograms[fog] != 0)
        glDeleteProgram(m_GLPrograms[fog]);
    m_VertexShaders[fog] = m_FragmentShaders[fog] = m_GLPrograms[fog] = 0;
}

// Fills one slot of the three handle arrays. On failure, whatever was created so far stays in the
// slot: GetGLProgram clears it through DeleteVariant, while slot 0 waits for the destructor.
bool GlslGpuProgram::Build(int fog, const std::string& source, ShaderErrors& errors)
{
    m_GLPrograms[fog] = glCreateProgram();
    // Both stages compile the same text; only the inserted define differs, and it selects the part
    // meant for each stage.
    m_VertexShaders[fog] = CompileShaderGL(GL_VERTEX_SHADER, InsertGLSLStageDefine(source, "#define VERTEX\n"), kErrorCompileVertexShader, errors);
    if (m_VertexShaders[fog] == 0)
        return false;
    m_FragmentShaders[fog] = CompileShaderGL(GL_FRAGMENT_SHADER, InsertGLSLStageDefine(source, "#define FRAGMENT\n"), kErrorCompileFragmentShader, errors);
    if (m_FragmentShaders[fog] == 0)
        return false;
    glAttachShader(m_GLPrograms[fog], m_VertexShaders[fog]);
    glAttachShader(m_GLPrograms[fog], m_FragmentShaders[fog]);
    glLinkProgram(m_GLPrograms[fog]);
    GLint linked = 0;
    glGetProgramiv(m_GLPrograms[fog], GL_LINK_STATUS, &linked);
    if (linked != 0)
        return true;
    char log[kGLSLLogSize] = {};
    glGetProgramInfoLog(m_GLPrograms[fog], kGLSLLogSize, nullptr, log);
    OutputGLSLShaderError(log, kErrorLinkProgram, errors);
    return false;
}

bool GlslGpuProgram::Create(const std::string& source, ShaderErrors& errors)
{
    if (!GetGraphicsCaps().hasGLSL)
        return false;
    if (!Build(0, source, errors))
        return false;
    // Kept only after the unpatched program has linked. While it is empty, GetGLProgram builds no
    // fog variants.
    m_SourceText = source;
    return true;
}

// Turns the active uniforms of a linked program into parameters. It runs for the base program and
// again for each fog variant, because locations hold only for the program they were queried from.
void GlslGpuProgram::FillParams(unsigned int program, GpuProgramParameters& params, PropertyNamesSet* names)
{
    if (program == 0)
        return;
    GLint uniformCount = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    for (GLint uniform = 0; uniform < uniformCount; ++uniform)
    {
        char name[kGLSLNameSize] = {};
        GLsizei nameLength = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, (GLuint)uniform, kGLSLNameSize, &nameLength, &size, &type, name);
        // Built-in uniforms are fed by GL state and have no location to set. The two fog uniforms
        // are uploaded by ApplyGpuProgram from the device's fog state, so they must not show up as
        // ordinary parameters.
        if (StartsWithGL(name) || strcmp(name, "_korva_FogParams") == 0 || strcmp(name, "_korva_FogColor") == 0)
            continue;
        const int location = glGetUniformLocation(program, name);

        bool indexSuffix = false;
        const bool isArray = IsShaderParameterArray(name, (size_t)nameLength, size, &indexSuffix);
        if (isArray)
        {
            if (size > kMaxGLSLArraySize)
            {
                ErrorString("GLSL: array sizes larger than 99 not supported");
                size = kMaxGLSLArraySize;
            }
            // Cuts the trailing "[0]": "_Weights[0]" has length 11, so the terminator goes to
            // index 8 and leaves "_Weights".
            if (indexSuffix)
                name[nameLength - 3] = '\0';
        }

        const TextureDimension samplerDimension = SamplerDimension(type);
        if (samplerDimension != kTexDimNone)
        {
            // The next free unit is the number of textures added so far. Unit and location share
            // one integer, the unit above bit 24: the third sampler at location 5 becomes (2 <<
            // 24) | 5 = 0x02000005. ApplyGpuProgram takes it apart the same way, so both places
            // must change together.
            const int unit = (int)params.GetTextureParams().size();
            params.AddTextureParam((unit << 24) | (location & 0xFFFFFF), -1, name, samplerDimension, names);
        }
        else if (isArray && size > 1)
        {
            // Elements are separate parameters named without brackets, as the built-in tables
            // name their indexed entries.
            for (int element = 0; element < size; ++element)
            {
                const std::string elementName = std::string(name) + std::to_string(element);
                // Counts on array elements having consecutive locations: "_Weights" of size 3 at
                // location 7 gives _Weights0 at 7, _Weights1 at 8 and _Weights2 at 9.
                AddUniformParam(params, type, location + element, elementName.c_str(), names);
            }
        }
        else
        {
            AddUniformParam(params, type, location, name, names);
        }
    }
}

// Binds mesh channels to the vertex components that the base program reads. Built-in attributes go
// through the two name tables, while user attributes are looked up by their own name and GL
// location.
void GlslGpuProgram::FillChannels(ChannelAssigns& channels) const
{
    const GLuint program = m_GLPrograms[0];
    if (program == 0)
        return;
    GLint attributeCount = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &attributeCount);
    for (GLint attribute = 0; attribute < attributeCount; ++attribute)
    {
        char name[kGLSLNameSize] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, (GLuint)attribute, kGLSLNameSize, nullptr, &size, &type, name);
        std::string channelName = name;
        int component = 0;
        if (StartsWithGL(name))
        {
            int found = -1;
            // Compares only as many characters as the table entry has, so trailing characters in
            // the reported name don't matter. The first match wins.
            for (int position = 0; position < kGLSLAttributeCount && found < 0; ++position)
                if (strncmp(name, s_GLSLAttributes[position], strlen(s_GLSLAttributes[position])) == 0)
                    found = position;
            if (found < 0)
            {
                // component stays 0 here, so the range check below skips this attribute after the
                // error is logged.
                ErrorString(("Unrecognized vertex attribute: " + channelName).c_str());
            }
            else
            {
                channelName = s_KorvaAttributes[found];
                // For example, gl_MultiTexCoord1 is at position 5, which gives channel "TexCoord1"
                // and component 6.
                component = found + 1;
            }
        }
        else
        {
            component = glGetAttribLocation(program, name) + kVertexCompAttrib0;
        }
        const int channel = GetShaderChannelFromName(channelName.c_str());
        if (channel >= 0 && component > 0 && component < kVertexCompCount)
            channels.Bind((ShaderChannel)channel, (VertexComponent)component);
    }
}

// Builds the variant for a fog mode on first use and returns the cached one afterwards. params is
// filled only in the call that builds, so the caller has to keep it for that mode. Whenever no
// variant can be had, the result is the base program and params is left alone.
unsigned int GlslGpuProgram::GetGLProgram(FogMode fog, GpuProgramParameters& params)
{
    // The range tests must come first, since fog indexes m_PatchFailed at the end. That flag makes
    // a failure permanent, so a bad variant isn't patched and compiled again on each request.
    if (fog < kFogLinear || fog >= kFogModeCount || m_SourceText.empty() || m_PatchFailed[fog])
        return m_GLPrograms[0];
    if (m_GLPrograms[fog] != 0)
        return m_GLPrograms[fog];
    std::string text = m_SourceText;
    if (!PatchShaderFogGLSL(text, fog))
    {
        m_PatchFailed[fog] = true;
        return m_GLPrograms[0];
    }
    // A variant that fails is the driver's problem, not the shader author's: nothing is reported.
    ShaderErrors ignored;
    if (!Build(fog, text, ignored))
    {
        // Removes the half-built objects; a handle left here would be returned as a finished
        // variant by the cache test above.
        DeleteVariant(fog);
        m_PatchFailed[fog] = true;
        return m_GLPrograms[0];
    }
    FillParams(m_GLPrograms[fog], params, nullptr);
    // A uniform the linker dropped yields -1, which glUniform4fv silently ignores.
    m_FogColorLocations[fog] = glGetUniformLocation(m_GLPrograms[fog], "_korva_FogColor");
    m_FogParamsLocations[fog] = glGetUniformLocation(m_GLPrograms[fog], "_korva_FogParams");
    return m_GLPrograms[fog];
}

// Uploads fog values, then value parameters, then textures. The glUniform calls act on the program
// currently in use, so the one params was filled for must already be bound. The buffer carries no
// names: its records must follow exactly the order of the two loops.
void GlslGpuProgram::ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer)
{
    const GfxFogParams& fog = GetRealGfxDevice().GetFogParams();
    // Without a built variant the base program is in use, and no fog locations were stored for it.
    if (fog.mode > kFogDisabled && fog.mode < kFogModeCount && m_GLPrograms[fog.mode] != 0)
    {
        glUniform4fv(m_FogColorLocations[fog.mode], 1, &fog.color.x);
        float s = 0.0f;
        float t = 0.0f;
        if (fog.mode == kFogLinear)
        {
            const float range = fog.end - fog.start;
            // s and t describe the line depth * s + t, which is 1 at fog start and 0 at fog end.
            // With start 10 and end 60, inverseRange is 0.02, s is -0.02 and t is 1.2: depth 10
            // gives 1 and depth 60 gives 0. A range close to zero sets both to 0 instead of
            // dividing by it.
            const float inverseRange = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
            s = -inverseRange;
            t = fog.end * inverseRange;
        }
        // 1/sqrt(ln 2) and 1/ln 2: exp2 of the scaled depth gives the exponential fog factors.
        const float fogParams[4] = { fog.density * 1.2011224f, fog.density * 1.442695f, s, t };
        glUniform4fv(m_FogParamsLocations[fog.mode], 1, fogParams);
    }

    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParamsInBufferOrder())
    {
        if (param.m_RowCount == 1 && param.m_ArraySize == 1)
        {
            float vector[4];
            // Four floats are read whatever m_ColCount is, as each vector takes a fixed-size
            // record. Copying also avoids reading floats through a possibly unaligned pointer.
            memcpy(vector, buffer, sizeof(vector));
            GLSetShaderVectorConstant(kShaderImplGLSL, (ShaderParamType)param.m_Type, param.m_Index, param.m_ColCount, vector);
            buffer += GpuProgramParameters::kVectorValueSize;
        }
        else
        {
            int32_t count;
            memcpy(&count, buffer, sizeof(count));
            // A negative count would move the buffer pointer backwards and turn into a huge copy
            // size.
            count = count > 0 ? count : 0;
            float matrix[16] = {};
            // At most 16 floats fit the matrix, and missing ones stay zero, but the pointer
            // advances by the full stored count. A count of 20 copies 64 bytes and advances 84,
            // which keeps the next record aligned with its parameter.
            memcpy(matrix, buffer + 4, sizeof(float) * (count < 16 ? count : 16));
            glUniformMatrix4fv(param.m_Index, 1, GL_FALSE, matrix);
            buffer += 4 + 4 * count;
        }
    }
    for (const GpuProgramParameters::TextureParameter& param : params.GetTextureParams())
    {
        // The unsigned cast keeps the shift from spreading the sign bit when the unit is 128 or
        // more.
        const int unit = (int)((uint32_t)param.m_Index >> 24);
        glUniform1i(param.m_Index & 0xFFFFFF, unit);
        TexEnvData data;
        memcpy(&data, buffer, sizeof(data));
        ApplyTexEnvData(unit, unit, data);
        buffer += GpuProgramParameters::kTextureValueSize;
    }
}
