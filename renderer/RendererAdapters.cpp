/*
 * Builds a catalogue of Direct3D 9 adapters, their device types and usable display modes, and logs
 * it together with the active device's capabilities. Enumerate fills m_adapters: for each adapter
 * it gathers the display modes of a fixed set of formats, then builds a HAL and a REF device entry
 * that keep the modes whose format that device type accepts. SelectedDevice and
 * FindModeVertexProcessing read that catalogue back, and LogAdapters prints it. LogCaps needs
 * m_device and m_caps to be set, and as a side effect stores the shader versions as floats.
 * CheckCompressedFormats needs the chosen adapter, device type and back buffer format, and records
 * DXT support as a bitmask.
 */
#include "renderer/Renderer.h"
#include "platform/gfx/D3DX.h"
#include <algorithm>

using namespace plat;

namespace {

// Pairs a format code with the text printed for it in the log.
struct FormatName { uint32_t format; const char* name; };
constexpr FormatName kFormatNames[36] = {
    {D3DFMT_UNKNOWN, "D3DFMT_UNKNOWN"}, {D3DFMT_R8G8B8, "D3DFMT_R8G8B8"}, {D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8"},
    {D3DFMT_X8R8G8B8, "D3DFMT_X8R8G8B8"}, {D3DFMT_R5G6B5, "D3DFMT_R5G6B5"}, {D3DFMT_X1R5G5B5, "D3DFMT_X1R5G5B5"},
    {D3DFMT_A1R5G5B5, "D3DFMT_A1R5G5B5"}, {D3DFMT_A4R4G4B4, "D3DFMT_A4R4G4B4"}, {D3DFMT_R3G3B2, "D3DFMT_R3G3B2"},
    {D3DFMT_A8, "D3DFMT_A8"}, {D3DFMT_A8R3G3B2, "D3DFMT_A8R3G3B2"}, {D3DFMT_X4R4G4B4, "D3DFMT_X4R4G4B4"},
    {D3DFMT_A8P8, "D3DFMT_A8P8"}, {D3DFMT_P8, "D3DFMT_P8"}, {D3DFMT_L8, "D3DFMT_L8"}, {D3DFMT_A8L8, "D3DFMT_A8L8"},
    {D3DFMT_A4L4, "D3DFMT_A4L4"}, {D3DFMT_V8U8, "D3DFMT_V8U8"}, {D3DFMT_L6V5U5, "D3DFMT_L6V5U5"},
    {D3DFMT_X8L8V8U8, "D3DFMT_X8L8V8U8"}, {D3DFMT_UYVY, "D3DFMT_UYVY"}, {D3DFMT_YUY2, "D3DFMT_YUY2"},
    {D3DFMT_DXT1, "D3DFMT_DXT1"}, {D3DFMT_DXT2, "D3DFMT_DXT2"}, {D3DFMT_DXT3, "D3DFMT_DXT3"},
    {D3DFMT_DXT4, "D3DFMT_DXT4"}, {D3DFMT_DXT5, "D3DFMT_DXT5"}, {D3DFMT_D16, "D3DFMT_D16"},
    {D3DFMT_D16_LOCKABLE, "D3DFMT_D16_LOCKABLE"}, {D3DFMT_D32, "D3DFMT_D32"}, {D3DFMT_D24X8, "D3DFMT_D24X8"},
    {D3DFMT_D24X4S4, "D3DFMT_D24X4S4"}, {D3DFMT_VERTEXDATA, "D3DFMT_VERTEXDATA"}, {D3DFMT_INDEX16, "D3DFMT_INDEX16"},
    {D3DFMT_INDEX32, "D3DFMT_INDEX32"}, {D3DFMT_FORCE_DWORD, "D3DFMT_FORCE_DWORD"},
};

} // namespace

// Linear search of the table. Codes that are missing from it fall back to "D3DFMT_UNKNOWN", so
// A2R10G10B10 modes, which Enumerate does collect, are logged under that name.
const char* GetFormatName(uint32_t format) {
    for (const FormatName& f : kFormatNames)
        if (f.format == format) return f.name;
    return "D3DFMT_UNKNOWN";
}

// Gives the behaviour flag stored for an exact width, height and format match. Any other mode gets
// software vertex processing, so callers always get a usable create flag.
uint32_t FindModeVertexProcessing(const DeviceEntry& entry, uint32_t width, uint32_t height, D3DFORMAT format) {
    for (const ModeEntry& m : entry.modes)
        if (m.width == width && m.height == height && m.format == format) return m.behaviour;
    return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
}

// Returns null when the adapter index is out of range, or when selectedDevice does not index a
// stored device (for example on an adapter where neither device type kept any modes).
const DeviceEntry* CZPH_AdapterList::SelectedDevice(uint32_t adapter) const {
    if (adapter >= m_adapters.size()) return nullptr;
    const AdapterRecord& a = m_adapters[adapter];
    return a.selectedDevice < a.devices.size() ? &a.devices[a.selectedDevice] : nullptr;
}

// Clears the list first, so a failed call leaves it empty. The only failure return is for a
// missing interface or zero adapters; an adapter that ends up with no devices still gives success.
HRESULT CZPH_AdapterList::Enumerate(IDirect3D9* d3d) {
    m_adapters.clear();
    if (!d3d || d3d->GetAdapterCount() == 0) return E_FAIL;
    // These are the only display formats queried, so modes in any other format never enter the
    // catalogue.
    static constexpr D3DFORMAT kFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2R10G10B10,
                                             D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5};
    const UINT count = d3d->GetAdapterCount();
    m_adapters.resize(count);
    for (UINT a = 0; a < count; ++a) {
        AdapterRecord& rec = m_adapters[a];
        d3d->GetAdapterIdentifier(a, 0, &rec.identifier);
        std::vector<ModeEntry> modes;
        std::vector<D3DFORMAT> formats;
        for (D3DFORMAT f : kFormats) {
            const UINT n = d3d->GetAdapterModeCount(a, f);
            for (UINT i = 0; i < n; ++i) {
                D3DDISPLAYMODE m;
                // Skips modes that fail to enumerate and modes smaller than 640x400; a 640x350
                // mode, for example, is dropped.
                if (FAILED(d3d->EnumAdapterModes(a, f, i, &m)) || m.Width < 640 || m.Height < 400) continue;
                // The match ignores refresh rate, so 800x600 at 60 Hz and at 75 Hz collapse into
                // the first one seen.
                const bool known = std::any_of(modes.begin(), modes.end(), [&](const ModeEntry& e) {
                    return e.width == m.Width && e.height == m.Height && e.format == m.Format;
                });
                // Once kMaxAdapterModes is reached, every later mode is dropped, so the order of
                // kFormats decides which modes survive.
                if (known || modes.size() >= kMaxAdapterModes) continue;
                // Behaviour is 0 here and is filled in per device type below.
                modes.push_back({m.Width, m.Height, m.Format, 0});
                // Collects the distinct formats actually seen, so that CheckDeviceType runs once
                // per format rather than once per mode.
                if (std::find(formats.begin(), formats.end(), m.Format) == formats.end()) formats.push_back(m.Format);
            }
        }
        // Orders the modes by format value, highest first, and then by ascending width and height.
        // The default-mode search below depends on this order.
        std::stable_sort(modes.begin(), modes.end(), [](const ModeEntry& x, const ModeEntry& y) {
            if (x.format != y.format) return x.format > y.format;
            if (x.width != y.width) return x.width < y.width;
            return x.height < y.height;
        });
        for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
            DeviceEntry entry;
            entry.type = type;
            d3d->GetDeviceCaps(a, type, &entry.caps);
            entry.typeName = type == D3DDEVTYPE_HAL ? "HAL" : "REF";
            // Every mode of this device shares one vertex processing flag, chosen from the
            // hardware transform and lighting bit in the caps.
            const uint32_t behaviour = (entry.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
                                           ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                           : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
            // Keeps formats that this device type accepts as both display and back buffer format
            // in full screen (windowed FALSE).
            std::vector<D3DFORMAT> usable;
            for (D3DFORMAT f : formats)
                if (SUCCEEDED(d3d->CheckDeviceType(a, type, f, f, FALSE))) usable.push_back(f);
            for (const ModeEntry& m : modes) {
                if (entry.modes.size() >= kMaxDeviceModes) break;
                if (std::find(usable.begin(), usable.end(), m.format) != usable.end())
                    entry.modes.push_back({m.width, m.height, m.format, behaviour});
            }
            // Picks the default mode. If a 640x480 mode in a 16-bit format comes up, the loop
            // stops there; otherwise the last 640x480 mode in sorted order wins. With no 640x480
            // mode at all, selectedMode keeps its initial value.
            for (uint32_t i = 0; i < entry.modes.size(); ++i) {
                const ModeEntry& m = entry.modes[i];
                if (m.width != 640 || m.height != 480) continue;
                entry.selectedMode = i;
                if (m.format == D3DFMT_R5G6B5 || m.format == D3DFMT_X1R5G5B5 || m.format == D3DFMT_A1R5G5B5) break;
            }
            // Device types with no usable modes are not stored, so if HAL keeps no modes, REF sits
            // at index 0.
            if (!entry.modes.empty()) rec.devices.push_back(std::move(entry));
        }
    }
    return 0;
}

void CZPH_Renderer::LogAdapters() {
    for (const AdapterRecord& a : m_adapters.Adapters()) {
        const D3DADAPTER_IDENTIFIER9& id = a.identifier;
        const GUID& g = id.DeviceIdentifier;
        CZPH_LogWriter::Message(&g_RendererLog, 0, "Description : %s\n", id.Description);
        CZPH_LogWriter::Message(&g_RendererLog, 0, "Driver : %s\n", id.Driver);
        // Splits the 64-bit driver version into four 16-bit fields; a high part of 0x00060012, for
        // example, prints as 6.18.
        CZPH_LogWriter::Message(&g_RendererLog, 0, "Version : %u.%u.%u.%u\n", id.DriverVersionHighPart >> 16,
                                id.DriverVersionHighPart & 0xFFFF, id.DriverVersionLowPart >> 16, id.DriverVersionLowPart & 0xFFFF);
        CZPH_LogWriter::Message(&g_RendererLog, 0, "VendorId : %u\n", id.VendorId);
        CZPH_LogWriter::Message(&g_RendererLog, 0, "DeviceId : %u\n", id.DeviceId);
        CZPH_LogWriter::Message(&g_RendererLog, 0, "SubSysId : %u\n", id.SubSysId);
        CZPH_LogWriter::Message(&g_RendererLog, 0, "Revision : %u\n", id.Revision);
        // %X prints without zero padding, so GUID fields with leading zeros come out shorter than
        // their full width.
        CZPH_LogWriter::Message(&g_RendererLog, 0, "GUID : %X-%X-%X-%X%X-%X%X%X%X%X%X\n", g.Data1, g.Data2, g.Data3,
                                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
        CZPH_LogWriter::Message(&g_RendererLog, 0, "WHQL : %u\n\n", id.WHQLLevel);
        for (size_t d = 0; d < a.devices.size(); ++d) {
            CZPH_LogWriter::Message(&g_RendererLog, 0, "\tDevice %d : %s\n", static_cast<int>(d), a.devices[d].typeName);
            for (const ModeEntry& m : a.devices[d].modes)
                CZPH_LogWriter::Message(&g_RendererLog, 0, "\t\t%dx%d (%s)\n", static_cast<int>(m.width),
                                        static_cast<int>(m.height), GetFormatName(m.format));
        }
    }
}

void CZPH_Renderer::LogCaps() {
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\nDevice CAPS:\n\n");
    CZPH_LogWriter::Message(&g_RendererLog, 0, "Available video memory = %d\n", static_cast<int>(m_device->GetAvailableTextureMem()));
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\tDevice Type: ");
    const char* type = m_caps.DeviceType == D3DDEVTYPE_HAL ? "HAL\n" : m_caps.DeviceType == D3DDEVTYPE_REF ? "REF\n"
                       : m_caps.DeviceType == D3DDEVTYPE_SW ? "SW\n" : "NOT DEFINED\n";
    CZPH_LogWriter::Message(&g_RendererLog, 0, "%s", type);
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\tDevice Caps:\n");
    struct Bit { DWORD bit; const char* name; };
    static constexpr Bit kBits[] = {
        {D3DDEVCAPS_CANBLTSYSTONONLOCAL, "CANBLTSYSTONONLOCAL"}, {D3DDEVCAPS_CANRENDERAFTERFLIP, "CANRENDERAFTERFLIP"},
        {D3DDEVCAPS_DRAWPRIMTLVERTEX, "DRAWPRIMTLVERTEX"}, {D3DDEVCAPS_EXECUTESYSTEMMEMORY, "EXECUTESYSTEMMEMORY"},
        {D3DDEVCAPS_EXECUTEVIDEOMEMORY, "EXECUTEVIDEOMEMORY"}, {D3DDEVCAPS_HWRASTERIZATION, "HWRASTERIZATION"},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, "HWTRANSFORMANDLIGHT"}, {D3DDEVCAPS_NPATCHES, "NPATCHES"},
        {D3DDEVCAPS_PUREDEVICE, "PUREDEVICE"}, {D3DDEVCAPS_QUINTICRTPATCHES, "QUINTICRTPATCHES"},
        {D3DDEVCAPS_RTPATCHES, "RTPATCHES"}, {D3DDEVCAPS_RTPATCHHANDLEZERO, "RTPATCHHANDLEZERO"},
        {D3DDEVCAPS_SEPARATETEXTUREMEMORIES, "SEPARATETEXTUREMEMORIES"},
        {D3DDEVCAPS_TEXTURENONLOCALVIDMEM, "TEXTURENONLOCALVIDMEM"}, {D3DDEVCAPS_TEXTURESYSTEMMEMORY, "TEXTURESYSTEMMEMORY"},
        {D3DDEVCAPS_TEXTUREVIDEOMEMORY, "TEXTUREVIDEOMEMORY"}, {D3DDEVCAPS_TLVERTEXSYSTEMMEMORY, "TLVERTEXSYSTEMMEMORY"},
        {D3DDEVCAPS_TLVERTEXVIDEOMEMORY, "TLVERTEXVIDEOMEMORY"},
    };
    // Logs one line for each set bit that appears in kBits; set bits that are not in the table are
    // not reported.
    for (const Bit& b : kBits)
        if (m_caps.DevCaps & b.bit) CZPH_LogWriter::Message(&g_RendererLog, 0, "\t\tD3DDEVCAPS_%s\n", b.name);
    const DWORD vs = m_caps.VertexShaderVersion, ps = m_caps.PixelShaderVersion;
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\n");
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\tMax Texture Width x Height = (%dx%d)\n", static_cast<int>(m_caps.MaxTextureWidth),
                            static_cast<int>(m_caps.MaxTextureHeight));
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\tMax Texture Stages = %d\n", static_cast<int>(m_caps.MaxTextureBlendStages));
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\tMax Simultaneous Texture = %d\n", static_cast<int>(m_caps.MaxSimultaneousTextures));
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\tMax Lights = %d\n", static_cast<int>(m_caps.MaxActiveLights));
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\tMax Primitive Count = %d\n", static_cast<int>(m_caps.MaxPrimitiveCount));
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\tMax Blend Matrices = %d\n", static_cast<int>(m_caps.MaxVertexBlendMatrices));
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\tMax Blend Matrix Index = %d\n", static_cast<int>(m_caps.MaxVertexBlendMatrixIndex));
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\tVertex Shader Version = %d.%d\n", static_cast<int>(D3DSHADER_VERSION_MAJOR(vs)),
                            static_cast<int>(D3DSHADER_VERSION_MINOR(vs)));
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\tPixel Shader Version = %d.%d\n", static_cast<int>(D3DSHADER_VERSION_MAJOR(ps)),
                            static_cast<int>(D3DSHADER_VERSION_MINOR(ps)));
    CZPH_LogWriter::Message(&g_RendererLog, 0, "\n");
    // Stored as major plus minor times 0.1, so shader model 1.4 becomes 1.4f and 3.0 becomes 3.0f.
    m_vertexShaderVersion = static_cast<float>(D3DSHADER_VERSION_MAJOR(vs)) + static_cast<float>(D3DSHADER_VERSION_MINOR(vs)) * 0.1f;
    m_pixelShaderVersion = static_cast<float>(D3DSHADER_VERSION_MAJOR(ps)) + static_cast<float>(D3DSHADER_VERSION_MINOR(ps)) * 0.1f;
}

// Bit i stands for DXT(i+1). If only DXT1, DXT3 and DXT5 pass, m_dxtSupport is 0b10101 = 21.
void CZPH_Renderer::CheckCompressedFormats() {
    m_dxtSupport = 0;
    CZPH_LogWriter::Message(&g_RendererLog, 0, "Getting Compress Texture Support...\n");
    static constexpr D3DFORMAT kDxt[5] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
    for (int i = 0; i < 5; ++i) {
        const bool ok = SUCCEEDED(m_d3d->CheckDeviceFormat(static_cast<UINT>(m_settings.adapter),
                                                           static_cast<D3DDEVTYPE>(m_settings.deviceType),
                                                           m_presentParams.BackBufferFormat, 0, D3DRTYPE_TEXTURE, kDxt[i]));
        if (ok) m_dxtSupport |= 1u << i;
        CZPH_LogWriter::Message(&g_RendererLog, 0, ok ? "\tDXT%d supported\n" : "\tDXT%d not supported\n", i + 1);
    }
}
