/*
 * Backs the Direct3D 9 texture, surface, vertex-buffer and index-buffer objects with OpenGL
 * storage. Each TextureStore keeps a zero-filled memory image of every face and level and, for the
 * default and managed pools, a GL texture as well. Lock hands out a pointer into the memory image
 * after ReadBack refreshes it when the GPU copy is newer, and Unlock pushes the whole level back
 * through Upload. Update instead writes straight to the GL texture and marks the memory image
 * stale through gpuNewer. Buffers follow the same pattern, with Lock returning memory and Unlock
 * sending the locked range. The texture and buffer interface objects forward to their store and
 * delete it when destroyed; a surface holds a reference on its container and owns the store only
 * when it has none.
 */
#include "platform/gfx/DeviceImpl.h"
#include "platform/gfx/PixelFormat.h"
#include <algorithm>
#include <cstring>

namespace plat {

// Deletes the object when the last reference goes. The count is returned from the local because
// the members are gone by then.
ULONG IUnknownObject::Release() {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

} // namespace plat

namespace plat::gfx {

// Picks the GL internal format, upload format and type for a Direct3D format, plus a swizzle that
// makes the GL channels read as the Direct3D ones. Returns false for formats the layer cannot
// hold, and out may be null to only test support.
bool GlFormatOf(D3DFORMAT format, DWORD usage, GlFormat* out) {
    GlFormat f;
    switch (format) {
    case D3DFMT_A8R8G8B8: f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE}; break;
    // X formats ignore their stored alpha, so the swizzle makes sampled alpha one.
    case D3DFMT_X8R8G8B8: f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE}; f.swizzle[3] = GL_ONE; break;
    case D3DFMT_R5G6B5: f = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; break;
    case D3DFMT_A1R5G5B5: f = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; break;
    case D3DFMT_X1R5G5B5: f = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; f.swizzle[3] = GL_ONE; break;
    case D3DFMT_A4R4G4B4: f = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV}; break;
    // A8 keeps its only channel in red, and the swizzle moves it to alpha while colour reads as
    // zero. L8 below spreads the same channel over colour and gives opaque alpha.
    case D3DFMT_A8:
        f = {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        f.swizzle[0] = f.swizzle[1] = f.swizzle[2] = GL_ZERO; f.swizzle[3] = GL_RED;
        break;
    case D3DFMT_L8:
        f = {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        f.swizzle[0] = f.swizzle[1] = f.swizzle[2] = GL_RED; f.swizzle[3] = GL_ONE;
        break;
    case D3DFMT_A8L8:
        f = {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
        f.swizzle[0] = f.swizzle[1] = f.swizzle[2] = GL_RED; f.swizzle[3] = GL_GREEN;
        break;
    // Signed two-channel data, with blue and alpha reading as one.
    case D3DFMT_V8U8: f = {GL_RG8_SNORM, GL_RG, GL_BYTE}; f.swizzle[2] = f.swizzle[3] = GL_ONE; break;
    // GL never gets compressed data. Upload decodes the blocks to 32-bit pixels, so the GL texture
    // is plain RGBA8.
    case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
        f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
        f.decodeOnUpload = true;
        break;
    case D3DFMT_D16: f = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT}; break;
    case D3DFMT_D24S8: case D3DFMT_D24X8: f = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8}; break;
    default: return false;
    }
    // Textures that are not render targets upload their B, G, R, A memory bytes as GL_RGBA, so
    // GL's red channel holds blue. Swapping the red and blue swizzle entries reads each channel
    // back in the right place. Render targets keep the GL_BGRA upload format.
    if ((format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) && !(usage & D3DUSAGE_RENDERTARGET)) {
        f.format = GL_RGBA;
        std::swap(f.swizzle[0], f.swizzle[2]);
        f.blueFirst = true;
    }
    if (out) *out = f;
    return true;
}

// Builds a store with zeroed images for every face and level, and a GL texture for the default and
// managed pools. Returns nullptr for a zero or over-8192 size, an unsupported format, or a
// compressed render or depth target.
TextureStore* NewTextureStore(DeviceImpl* dev, D3DFORMAT format, UINT width, UINT height, UINT levels, bool cube,
                              DWORD usage, D3DPOOL pool) {
    GlFormat glf;
    if (width == 0 || height == 0 || width > 8192 || height > 8192 || !GlFormatOf(format, usage, &glf)) return nullptr;
    // full counts the levels down to one pixel along the longer side. For 256 x 64, 256 shifts to
    // zero after nine steps, so full is 9 (256 down to 1).
    UINT full = 1;
    while ((std::max(width, height) >> full) > 0) ++full;
    // Zero levels, or more than the chain holds, means the whole chain.
    if (levels == 0 || levels > full) levels = full;
    if (IsCompressed(format) && (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))) return nullptr;
    auto* t = new TextureStore;
    t->dev = dev;
    t->format = format;
    t->usage = usage;
    t->pool = pool;
    t->gl = glf;
    t->width = width;
    t->height = height;
    t->levels = levels;
    t->cube = cube;
    // images and gpuNewer are indexed together through Index(face, level).
    t->images.resize(static_cast<size_t>(t->Faces()) * levels);
    t->gpuNewer.assign(t->images.size(), 0);
    for (UINT f = 0; f < t->Faces(); ++f)
        for (UINT l = 0; l < levels; ++l)
            t->images[t->Index(f, l)].assign(ImageBytes(format, t->LevelWidth(l), t->LevelHeight(l)), 0);
    // Only these pools get a GL texture. Upload, ReadBack, Update and the destructor test tex to
    // tell GL-backed stores from memory-only ones.
    if (pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED) {
        dev->MakeCurrent();
        t->target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        GLF(GenTextures)(1, &t->tex);
        dev->BindForEdit(0, t->target, t->tex);
        GLF(TexParameteri)(t->target, GL_TEXTURE_BASE_LEVEL, 0);
        // Limiting the level range to the levels actually allocated keeps a short chain complete
        // for GL sampling.
        GLF(TexParameteri)(t->target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
        GLF(TexParameteriv)(t->target, GL_TEXTURE_SWIZZLE_RGBA, glf.swizzle);
        // Storage for every face and level is allocated with no data before anything is uploaded.
        // Cube faces follow GL's order +X, -X, +Y, -Y, +Z, -Z, matching the face index.
        for (UINT f = 0; f < t->Faces(); ++f) {
            const GLenum faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + f : GL_TEXTURE_2D;
            for (UINT l = 0; l < levels; ++l)
                GLF(TexImage2D)(faceTarget, static_cast<GLint>(l), static_cast<GLint>(glf.internal),
                                static_cast<GLsizei>(t->LevelWidth(l)), static_cast<GLsizei>(t->LevelHeight(l)), 0,
                                glf.format, glf.type, nullptr);
        }
        // Each level is then filled from its zeroed memory image so both copies start equal. Depth
        // formats are skipped.
        for (UINT f = 0; f < t->Faces(); ++f)
            for (UINT l = 0; l < levels && !t->IsDepth(); ++l) t->Upload(f, l);
        size_t bytes = 0;
        for (const auto& img : t->images) bytes += img.size();
        // Only GL-backed stores count towards textureBytes, measured as the total size of their
        // memory images.
        dev->textureBytes += bytes;
    }
    // Every store, GL-backed or not, stays in liveTextures until its destructor runs.
    dev->liveTextures.insert(t);
    return t;
}

// Drops GL state that still names a texture about to be deleted. Framebuffers built with it as
// colour or depth are deleted; the current draw framebuffer is unbound first, and the target
// framebuffer is marked for rebuilding. Cached texture bindings are cleared so a later texture
// given the same GL name is not taken as already bound.
void ForgetTexture(DeviceImpl* dev, GLuint texture) {
    for (auto it = dev->fbos.begin(); it != dev->fbos.end();) {
        if (it->first.color == texture || it->first.depth == texture) {
            if (dev->gl.drawFbo == it->second) dev->BindFramebuffer(0);
            if (dev->targetFbo == it->second) dev->targetDirty = true;
            GLF(DeleteFramebuffers)(1, &it->second);
            it = dev->fbos.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& t : dev->gl.textures)
        if (t == texture) t = 0;
}

TextureStore::~TextureStore() {
    // A store with no device was never attached and has nothing to undo.
    if (!dev) return;
    dev->liveTextures.erase(this);
    if (countsAsDefault) --dev->defaultResources;
    if (tex) {
        dev->MakeCurrent();
        ForgetTexture(dev, tex);
        GLF(DeleteTextures)(1, &tex);
        size_t bytes = 0;
        for (const auto& img : images) bytes += img.size();
        // Clamped so the running total cannot wrap below zero.
        dev->textureBytes -= std::min(bytes, dev->textureBytes);
    }
}

bool TextureStore::IsDepth() const {
    FormatInfo f;
    return DescribeFormat(format, &f) && f.depth;
}

// Pushes the memory image of one face and level to the GL texture in full, then marks the two
// copies equal. Does nothing for memory-only or depth stores.
void TextureStore::Upload(UINT face, UINT level) {
    if (!tex || !dev || IsDepth()) return;
    dev->MakeCurrent();
    dev->BindForEdit(0, target, tex);
    const GLenum faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    const UINT w = LevelWidth(level), h = LevelHeight(level);
    const auto& img = images[Index(face, level)];
    // Compressed formats are decoded block by block into a temporary 32-bit image. The source
    // pitch is then bytes per row of blocks.
    if (gl.decodeOnUpload) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        DecodeToBgra(format, img.data(), RowPitch(format, w), w, h, pixels.data());
        GLF(TexSubImage2D)(faceTarget, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                           gl.format, gl.type, pixels.data());
    } else {
        GLF(TexSubImage2D)(faceTarget, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                           gl.format, gl.type, img.data());
    }
    gpuNewer[Index(face, level)] = 0;
}

// Copies a level back from the GPU only when gpuNewer says rendering or Update changed it since
// the last sync. The read goes through a framebuffer with this face and level attached.
void TextureStore::ReadBack(UINT face, UINT level) {
    const size_t i = Index(face, level);
    if (!tex || !dev || !gpuNewer[i] || IsDepth()) return;
    dev->MakeCurrent();
    dev->BindFramebuffer(dev->FramebufferFor(this, face, level, nullptr));
    GLF(ReadPixels)(0, 0, static_cast<GLsizei>(LevelWidth(level)), static_cast<GLsizei>(LevelHeight(level)),
                    gl.format, gl.type, images[i].data());
    gpuNewer[i] = 0;
}

// Gives the caller a pointer into the memory image at the rectangle's top-left corner. Only one
// face and level of a store can be locked at a time, which lockedImage tracks.
HRESULT TextureStore::Lock(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (!locked || face >= Faces() || level >= levels || lockedImage >= 0 || IsDepth()) return D3DERR_INVALIDCALL;
    if (!lockable) return D3DERR_INVALIDCALL;
    const UINT w = LevelWidth(level), h = LevelHeight(level);
    RECT r{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    if (rect) {
        r = *rect;
        if (r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(w) || r.bottom > static_cast<LONG>(h) ||
            r.left >= r.right || r.top >= r.bottom)
            return D3DERR_INVALIDCALL;
    }
    // Refreshed first so the caller sees what was rendered or written through Update.
    ReadBack(face, level);
    auto& img = images[Index(face, level)];
    // The returned pitch is the whole level's row pitch, even when a rectangle is given.
    const uint32_t pitch = RowPitch(format, w);
    FormatInfo f;
    DescribeFormat(format, &f);
    size_t offset;
    // Compressed images are addressed by block. A rectangle starting at (8, 12) begins 3 rows of
    // blocks down and 2 blocks across, giving 3 * pitch + 2 * blockBytes; a start inside a block
    // rounds down to that block. For plain formats, (10, 5) with 4-byte pixels gives 5 * pitch +
    // 40.
    if (f.blockBytes)
        offset = static_cast<size_t>(r.top / 4) * pitch + static_cast<size_t>(r.left / 4) * f.blockBytes;
    else
        offset = static_cast<size_t>(r.top) * pitch + static_cast<size_t>(r.left) * f.bytesPerPixel;
    locked->Pitch = static_cast<int32_t>(pitch);
    locked->pBits = img.data() + offset;
    lockedImage = static_cast<int>(Index(face, level));
    // Remembered so Unlock can skip the upload.
    lockReadOnly = (flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

// Must name the locked face and level. Unless the lock was read-only, it uploads the whole level,
// whatever rectangle was locked.
HRESULT TextureStore::Unlock(UINT face, UINT level) {
    if (face >= Faces() || level >= levels || lockedImage != static_cast<int>(Index(face, level))) return D3DERR_INVALIDCALL;
    lockedImage = -1;
    if (!lockReadOnly) Upload(face, level);
    return D3D_OK;
}

// Writes caller rows into a rectangle of a plain, uncompressed level without a lock. It is refused
// while any level of the store is locked.
HRESULT TextureStore::Update(UINT face, UINT level, const RECT* rect, const void* rows, int32_t pitch) {
    FormatInfo f;
    if (!rows || face >= Faces() || level >= levels || lockedImage >= 0 || !lockable || IsDepth() ||
        !DescribeFormat(format, &f) || f.blockBytes || gl.decodeOnUpload)
        return D3DERR_INVALIDCALL;
    const UINT w = LevelWidth(level), h = LevelHeight(level);
    RECT r{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    if (rect) r = *rect;
    if (r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(w) || r.bottom > static_cast<LONG>(h) ||
        r.left >= r.right || r.top >= r.bottom)
        return D3DERR_INVALIDCALL;
    const size_t rowBytes = static_cast<size_t>(r.right - r.left) * f.bytesPerPixel;
    // The pitch must hold a whole number of pixels because GL takes the row length in pixels. For
    // example, a 1024-byte pitch of 4-byte pixels is a row length of 256.
    if (pitch < 0 || static_cast<size_t>(pitch) < rowBytes || pitch % static_cast<int32_t>(f.bytesPerPixel) != 0)
        return D3DERR_INVALIDCALL;
    const auto* from = static_cast<const uint8_t*>(rows);
    const size_t i = Index(face, level);
    // For a memory-only store, rows go straight into the image at the rectangle. They are copied
    // one at a time because the caller's pitch and the image's pitch can differ.
    if (!tex) {
        const uint32_t imagePitch = RowPitch(format, w);
        for (LONG y = r.top; y < r.bottom; ++y)
            std::memcpy(images[i].data() + static_cast<size_t>(y) * imagePitch + static_cast<size_t>(r.left) * f.bytesPerPixel,
                        from + static_cast<size_t>(y - r.top) * static_cast<size_t>(pitch), rowBytes);
        return D3D_OK;
    }
    // OpenGL takes the rows as they lie (the 32-bit formats keep memory's order there); the memory copy is now
    // the older one, read back by the next lock or copy as after rendering.
    dev->MakeCurrent();
    dev->BindForEdit(0, target, tex);
    const GLenum faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    GLF(PixelStorei)(GL_UNPACK_ROW_LENGTH, pitch / static_cast<int32_t>(f.bytesPerPixel));
    GLF(TexSubImage2D)(faceTarget, static_cast<GLint>(level), r.left, r.top, r.right - r.left, r.bottom - r.top,
                       gl.format, gl.type, from);
    // Reset so later uploads, which pass tightly packed rows, are not read with this row length.
    GLF(PixelStorei)(GL_UNPACK_ROW_LENGTH, 0);
    gpuNewer[i] = 1;
    return D3D_OK;
}

// Clears every cached binding and vertex attribute that names this buffer, and sets streamDirty so
// streams get bound again. This happens before the GL buffer is deleted and its name can be
// reused.
BufferStore::~BufferStore() {
    if (!dev) return;
    dev->liveBuffers.erase(this);
    if (countsAsDefault) --dev->defaultResources;
    dev->MakeCurrent();
    if (dev->gl.arrayBuffer == buffer) dev->gl.arrayBuffer = 0;
    if (dev->gl.elementBuffer == buffer) dev->gl.elementBuffer = 0;
    for (auto& a : dev->gl.attribs)
        if (a.buffer == buffer) a = {};
    dev->streamDirty = true;
    GLF(DeleteBuffers)(1, &buffer);
}

// Returns a pointer into the memory copy. A size of 0 means up to the end, so offset 200 of a
// 1000-byte buffer locks 800 bytes. Comparing size with the space left, rather than computing
// offset + size, cannot overflow.
HRESULT BufferStore::Lock(UINT offset, UINT size, void** out, DWORD flags) {
    if (!out || locked || offset > data.size()) return D3DERR_INVALIDCALL;
    if (size == 0) size = static_cast<UINT>(data.size()) - offset;
    if (size > data.size() - offset) return D3DERR_INVALIDCALL;
    locked = true;
    lockOffset = offset;
    lockSize = size;
    lockFlags = flags;
    *out = data.data() + offset;
    return D3D_OK;
}

HRESULT BufferStore::Unlock() {
    // An offset equal to the buffer size with size 0 locks nothing, and returns here once the lock
    // is cleared. Read-only and device-less locks also leave GL untouched.
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    if ((lockFlags & D3DLOCK_READONLY) || !dev || lockSize == 0) return D3D_OK;
    dev->MakeCurrent();
    // The element buffer belongs to the vertex array; both kinds are filled through the array binding.
    dev->BindArrayBuffer(buffer);
    // A discard of the whole buffer replaces the GL storage with the memory copy in one call.
    if ((lockFlags & D3DLOCK_DISCARD) && lockOffset == 0 && lockSize == data.size()) {
        GLF(BufferData)(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), data.data(), GL_DYNAMIC_DRAW);
    } else {
        // A partial discard still replaces the storage and then sends the whole memory copy,
        // because new storage keeps none of the old contents. Without discard, only the locked
        // range is sent.
        if (lockFlags & D3DLOCK_DISCARD)
            GLF(BufferData)(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), nullptr, GL_DYNAMIC_DRAW);
        GLF(BufferSubData)(GL_ARRAY_BUFFER, static_cast<GLintptr>(lockFlags & D3DLOCK_DISCARD ? 0 : lockOffset),
                           static_cast<GLsizeiptr>(lockFlags & D3DLOCK_DISCARD ? data.size() : lockSize),
                           data.data() + (lockFlags & D3DLOCK_DISCARD ? 0 : lockOffset));
    }
    return D3D_OK;
}

} // namespace plat::gfx

namespace plat {

using gfx::TextureStore;

// The reference on the container keeps the texture, and with it the shared store, alive as long as
// the surface exists.
IDirect3DSurface9::IDirect3DSurface9(TextureStore* store, IUnknownObject* container, uint32_t face, uint32_t level)
    : m_store(store), m_container(container), m_face(face), m_level(level) {
    if (m_container) m_container->AddRef();
}

IDirect3DSurface9::~IDirect3DSurface9() {
    // A surface without a container owns its store.
    if (m_container)
        m_container->Release();
    else
        delete m_store;
}

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = m_store->format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_store->usage;
    desc->Pool = m_store->pool;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = m_store->LevelWidth(m_level);
    desc->Height = m_store->LevelHeight(m_level);
    return D3D_OK;
}

HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    return m_store->Lock(m_face, m_level, locked, rect, flags);
}

HRESULT IDirect3DSurface9::UnlockRect() { return m_store->Unlock(m_face, m_level); }

// The texture owns its store. Surfaces taken from it hold a reference on the texture, so the store
// outlives them.
IDirect3DBaseTexture9::~IDirect3DBaseTexture9() { delete m_store; }
DWORD IDirect3DBaseTexture9::GetLevelCount() { return m_store->levels; }
D3DRESOURCETYPE IDirect3DBaseTexture9::GetType() { return m_store->cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE; }

namespace {
// Shared by plain and cube textures; the description is the same for every face of a level.
HRESULT LevelDesc(TextureStore* s, UINT level, D3DSURFACE_DESC* desc) {
    if (!desc || level >= s->levels) return D3DERR_INVALIDCALL;
    *desc = {s->format, D3DRTYPE_SURFACE, s->usage, s->pool, D3DMULTISAMPLE_NONE, 0, s->LevelWidth(level),
             s->LevelHeight(level)};
    return D3D_OK;
}
} // namespace

HRESULT IDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) { return LevelDesc(m_store, level, desc); }
// The new surface addresses face 0 of this store and holds its own reference on the texture.
HRESULT IDirect3DTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (!surface || level >= m_store->levels) return D3DERR_INVALIDCALL;
    *surface = new IDirect3DSurface9(m_store, this, 0, level);
    return D3D_OK;
}
HRESULT IDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    return m_store->Lock(0, level, locked, rect, flags);
}
HRESULT IDirect3DTexture9::UnlockRect(UINT level) { return m_store->Unlock(0, level); }
HRESULT IDirect3DTexture9::UpdateFromMemory(UINT level, const RECT* rect, const void* rows, int32_t pitch) {
    return m_store->Update(0, level, rect, rows, pitch);
}

HRESULT IDirect3DCubeTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) { return LevelDesc(m_store, level, desc); }
// The face enum's value is used directly as the face index into the store.
HRESULT IDirect3DCubeTexture9::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) {
    if (!surface || level >= m_store->levels || face > D3DCUBEMAP_FACE_NEGATIVE_Z) return D3DERR_INVALIDCALL;
    *surface = new IDirect3DSurface9(m_store, this, face, level);
    return D3D_OK;
}
HRESULT IDirect3DCubeTexture9::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                        DWORD flags) {
    return m_store->Lock(face, level, locked, rect, flags);
}
HRESULT IDirect3DCubeTexture9::UnlockRect(D3DCUBEMAP_FACES face, UINT level) { return m_store->Unlock(face, level); }

IDirect3DVertexBuffer9::~IDirect3DVertexBuffer9() { delete m_store; }
HRESULT IDirect3DVertexBuffer9::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    return m_store->Lock(offset, size, data, flags);
}
HRESULT IDirect3DVertexBuffer9::Unlock() { return m_store->Unlock(); }
// The size reported is the length of the memory copy.
HRESULT IDirect3DVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_store->usage, m_store->pool,
             static_cast<UINT>(m_store->data.size()), m_store->fvf};
    return D3D_OK;
}

IDirect3DIndexBuffer9::~IDirect3DIndexBuffer9() { delete m_store; }
HRESULT IDirect3DIndexBuffer9::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    return m_store->Lock(offset, size, data, flags);
}
HRESULT IDirect3DIndexBuffer9::Unlock() { return m_store->Unlock(); }
HRESULT IDirect3DIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {m_store->format, D3DRTYPE_INDEXBUFFER, m_store->usage, m_store->pool, static_cast<UINT>(m_store->data.size())};
    return D3D_OK;
}

} // namespace plat
