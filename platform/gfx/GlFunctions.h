/*
 * Declares one table of OpenGL function pointers, built from a single X-macro list, so the member
 * declarations here and the loader in GlFunctions.cpp expand the same entries and cannot drift
 * apart. The global table gl is filled by LoadGlFunctions, which needs a current context and must
 * run again for each new context. Its loaded flag records whether every entry resolved. Callers
 * reach each entry point through GLF, which counts the use before yielding the pointer.
 */
#pragma once
#include <GL/glcorearb.h>
#include <cstdint>

// The OpenGL 3.3 core entry points the layer (and its benchmark yardstick) uses, loaded from the current context.
// Every call goes through GLF so the layer can count what reaches OpenGL.
namespace plat::gfx {

// Each X(type, name) pair names the pointer type from glcorearb.h and the entry point's name
// without its "gl" prefix. The loader pastes the prefix back on when it asks SDL for the address,
// so an entry added here is both declared and loaded with no other change.
#define MVL_GL_FUNCTIONS(X)                                                                                    \
    X(PFNGLGETSTRINGPROC, GetString) X(PFNGLGETINTEGERVPROC, GetIntegerv) X(PFNGLGETERRORPROC, GetError)     \
    X(PFNGLENABLEPROC, Enable) X(PFNGLDISABLEPROC, Disable) X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate) \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate) X(PFNGLBLENDCOLORPROC, BlendColor)              \
    X(PFNGLDEPTHFUNCPROC, DepthFunc) X(PFNGLDEPTHMASKPROC, DepthMask) X(PFNGLDEPTHRANGEPROC, DepthRange)      \
    X(PFNGLCULLFACEPROC, CullFace) X(PFNGLFRONTFACEPROC, FrontFace) X(PFNGLPOLYGONMODEPROC, PolygonMode)     \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset) X(PFNGLCOLORMASKPROC, ColorMask)                                \
    X(PFNGLSTENCILFUNCPROC, StencilFunc) X(PFNGLSTENCILOPPROC, StencilOp) X(PFNGLSTENCILMASKPROC, StencilMask) \
    X(PFNGLVIEWPORTPROC, Viewport) X(PFNGLSCISSORPROC, Scissor) X(PFNGLCLEARCOLORPROC, ClearColor)           \
    X(PFNGLCLEARDEPTHPROC, ClearDepth) X(PFNGLCLEARSTENCILPROC, ClearStencil) X(PFNGLCLEARPROC, Clear)       \
    X(PFNGLGENTEXTURESPROC, GenTextures) X(PFNGLDELETETEXTURESPROC, DeleteTextures)                          \
    X(PFNGLBINDTEXTUREPROC, BindTexture) X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                            \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D) X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                              \
    X(PFNGLTEXIMAGE3DPROC, TexImage3D)                                                                       \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri) X(PFNGLTEXPARAMETERIVPROC, TexParameteriv)                      \
    X(PFNGLPIXELSTOREIPROC, PixelStorei) X(PFNGLREADPIXELSPROC, ReadPixels)                                  \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers) X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)          \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer) X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)      \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus) X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)  \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer) X(PFNGLREADBUFFERPROC, ReadBuffer)                                    \
    X(PFNGLGENBUFFERSPROC, GenBuffers) X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                              \
    X(PFNGLBINDBUFFERPROC, BindBuffer) X(PFNGLBUFFERDATAPROC, BufferData)                                    \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData) X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                    \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray) X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)          \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                     \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                             \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                                           \
    X(PFNGLDRAWARRAYSPROC, DrawArrays) X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)            \
    X(PFNGLCREATESHADERPROC, CreateShader) X(PFNGLSHADERSOURCEPROC, ShaderSource)                            \
    X(PFNGLCOMPILESHADERPROC, CompileShader) X(PFNGLGETSHADERIVPROC, GetShaderiv)                            \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog) X(PFNGLCREATEPROGRAMPROC, CreateProgram)                  \
    X(PFNGLATTACHSHADERPROC, AttachShader) X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                \
    X(PFNGLLINKPROGRAMPROC, LinkProgram) X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                              \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog) X(PFNGLDELETESHADERPROC, DeleteShader)                  \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram) X(PFNGLUSEPROGRAMPROC, UseProgram)                              \
    X(PFNGLDETACHSHADERPROC, DetachShader)                                                                   \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation) X(PFNGLUNIFORM1IPROC, Uniform1i)                      \
    X(PFNGLUNIFORM1FPROC, Uniform1f) X(PFNGLUNIFORM4FVPROC, Uniform4fv) X(PFNGLUNIFORM3FVPROC, Uniform3fv)   \
    X(PFNGLUNIFORM1FVPROC, Uniform1fv) X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                        \
    X(PFNGLGENSAMPLERSPROC, GenSamplers) X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                          \
    X(PFNGLBINDSAMPLERPROC, BindSampler) X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                    \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf) X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)      \
    X(PFNGLPOINTSIZEPROC, PointSize) X(PFNGLFINISHPROC, Finish) X(PFNGLPROVOKINGVERTEXPROC, ProvokingVertex)

// One member per list entry, plus bookkeeping; the struct holds no context of its own, so its
// pointers are only meaningful while the context they were loaded from is current.
struct GlFunctions {
// Every pointer starts null, so an entry the loader could not resolve stays null rather than
// holding garbage.
#define MVL_GL_MEMBER(type, name) type name = nullptr;
    MVL_GL_FUNCTIONS(MVL_GL_MEMBER)
#undef MVL_GL_MEMBER
    uint64_t callCount = 0;
    // Set by LoadGlFunctions to true only when every entry in the list resolved to a non-null
    // address.
    bool loaded = false;
};

// The single shared table that LoadGlFunctions writes and GLF reads; every caller sees the same
// pointers and the same count.
extern GlFunctions gl;

// Loads the table from the current context; false when an entry point is missing.
bool LoadGlFunctions();

// A comma expression: it increments the count and then evaluates to the pointer itself, so
// GLF(Clear)(mask) counts once and then calls glClear. The fully qualified names let it be used
// from any namespace.
#define GLF(fn) (++::plat::gfx::gl.callCount, ::plat::gfx::gl.fn)

} // namespace plat::gfx
