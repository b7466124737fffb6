/*
 * Dispatches engine events by their type number. Console-only types are dropped unless the console
 * sent them; each other type acts on an engine member, or prints the current value when it tests
 * the query mode. Weather, sky, water and decal types go on to EnvironmentEvent, sounds and
 * effects to PlaySoundEvent and PlayEffectEvent, and unknown types from 640 to 1535 to the owner.
 * The object pointer is either a sender marker or, above the marker values, a character, and
 * PlacementOf reads the third argument by it. PrintResourceReport gathers the member managers'
 * counts into console lines.
 */
#include "Engine/engine/Engine.h"

#include "Engine/character/CharBase.h"
#include "Engine/engine/DecalEvents.h"
#include "Engine/engine/EventSources.h"
#include "platform/core/SystemInfo.h"
#include "platform/window/MessageQueue.h"

namespace {

constexpr uint32_t kObjectBit = 0x10000;
constexpr uintptr_t kObjectIsThirdArgument = 1;
constexpr uintptr_t kHighestSenderFlags = 3;      // what effects and animations hand with their events
constexpr uint32_t kGameFirst = 640;
constexpr uint32_t kGameLast = 1535;
constexpr float kDegreesToRadians = 0.0174533f;

} // namespace

// Whatever the object argument holds, only an event the console states it sent may name files, show
// characters or quit.
bool CZPH_Engine::RefusedFromSender(const CZPH_EngineEvent& event) {
    // An event the console sent is never refused, nor is a type IsConsoleOnlyEvent does not flag;
    // each refusal is logged with its type.
    if (event.sender == CZPH_EventSender::Console || !IsConsoleOnlyEvent(event.type)) return false;
    m_log.WriteLine("WARNING:: Event %u not from the console dropped: only the console sends it\n", event.type);
    return true;
}

void CZPH_Engine::ExecuteEvent(CZPH_EngineEvent* event, float mode, void* object) {
    // A null event is ignored, as is a refused one, before the mode is looked at.
    if (!event || RefusedFromSender(*event)) return;
    // Only the cases that test query print the value instead of setting it; the rest act the same
    // in either mode.
    const bool query = mode < kEventModeSet;
    CZPH_EngineEvent& e = *event;
    switch (e.type) {
    case 1: m_console.Clear(); break;
    case 2: m_console.Printf("->Zephine Engine Build %u", kBuild); break;
    case 3:
        // A null file argument does nothing; a negative result from Dump prints the failure line.
        if (const char* file = e.arg1.Ptr<const char>())
            m_console.Print(m_console.Dump(file) >= 0 ? "Console dump completed successfully!"
                                                      : "Failed to dump console outputs!");
        break;
    case 4: m_console.ListCommands(); break;
    case 5:
        if (const char* file = e.arg1.Ptr<const char>()) m_console.ExecFile(file);
        break;
    case 10: m_collisionDebug = e.arg1.I32(); break;
    case 11: m_statisticsLevel = e.arg1.I32(); break;
    case 12:
        m_wireframe = e.arg1.I32();
        // Turning wireframe off reapplies the projection, which sets solid fill back on the passes
        // RenderFrame switches to wireframe.
        if (m_wireframe == 0) ApplyProjection();
        break;
    case 13:
        if (query)
            m_console.Printf("->Current gamma value is = %f", static_cast<double>(m_gamma.Value()));
        else
            SetGamma(e.arg1.Float());
        break;
    case 30: TakeScreenshot(nullptr, 0); break;
    case 31:
        m_console.Printf("->No of Texture Loaded = %u", static_cast<unsigned>(m_renderer.TextureManager().HashedCount()));
        m_console.Printf("->Estimated Texture Memory Used = %u", m_renderer.TextureManager().GetMemoryUsage());
        // The available texture memory prints 0 when the renderer has no device.
        m_console.Printf("->Estimated Texture Memory Available return by D3D = %u",
                         m_renderer.Device() ? m_renderer.Device()->GetAvailableTextureMem() : 0u);
        break;
    case 32: m_console.Print("->Memory Information is only available in DEBUG version!"); break;
    case 34: {
        plat::MEMORYSTATUS memory;
        plat::GlobalMemoryStatus(&memory);
        m_console.Print("Memory Information...");
        m_console.Printf("..Physical Memory = %u/%u", memory.dwAvailPhys, memory.dwTotalPhys);
        m_console.Printf("..Virtual Memory = %u/%u", memory.dwAvailVirtual, memory.dwTotalVirtual);
        m_console.Printf("..Memory Load = %u", memory.dwMemoryLoad);
        break;
    }
    case 35: PrintResourceReport(); break;
    case 50: m_camera.StartShake(e.arg1.Float(), m_timer.Time(), e.arg2.Float()); break;
    case 58:
        m_dayClock.SetTimeOfDay(e.arg1.Float());
        UpdateDayClock();
        break;
    case 59:
        // The day clock is refreshed only when SetTimeSpeed reports that it took the new speed.
        if (m_dayClock.SetTimeSpeed(e.arg1.Float())) UpdateDayClock();
        break;
    case 61:
        if (query)
            m_console.Printf("->Sway Factor = %f", static_cast<double>(m_sway.Factor()));
        else
            m_sway.SetFactorTarget(e.arg1.Float());
        break;
    case 62: m_sway.HoldFactor(e.arg1.Float(), m_timer.Time(), e.arg2.Float()); break;
    case 63:
        if (query)
            m_console.Printf("->Sway Speed Factor = %f", static_cast<double>(m_sway.SpeedFactor()));
        else
            m_sway.SetSpeedTarget(e.arg1.Float());
        break;
    case 64: m_sway.HoldSpeed(e.arg1.Float(), m_timer.Time(), e.arg2.Float()); break;
    case 65:
        // Both holds share the third argument as their time, the factor coming from the first
        // argument and the speed from the second.
        m_sway.HoldFactor(e.arg1.Float(), m_timer.Time(), e.arg3.Float());
        m_sway.HoldSpeed(e.arg2.Float(), m_timer.Time(), e.arg3.Float());
        break;
    // Degrees become radians: an argument of 90 gives about 1.5708.
    case 66: m_lightAngle = e.arg1.Float() * kDegreesToRadians; break;
    case 80:
        if (query)
            m_console.Printf("->Character render cut-off distance = %f", static_cast<double>(m_charLod.CutOffDistance));
        else
            m_charLod.CutOffDistance = e.arg1.Float();
        break;
    case 81:
        if (query)
            m_console.Printf("->Maximum character on screen = %u", static_cast<unsigned>(m_charLod.MaxDrawn));
        else
            m_charLod.MaxDrawn = e.arg1.I32();
        break;
    case 82:
        if (query)
            m_console.Printf("->Character animation detail = %u", static_cast<unsigned>(m_charLod.AnimDetail));
        else
            m_charLod.AnimDetail = e.arg1.I32();
        break;
    case 83:
        if (query)
            m_console.Printf("->Shadow LOD = %u", static_cast<unsigned>(m_shadows.Mode()));
        else if (!m_shadows.SetMode(e.arg1.U32()))
            m_console.Print("->Parameter Range is (0-2)");
        break;
    case 85:
        if (query)
            m_console.Printf("->Billboard render distance = %f", static_cast<double>(m_billboardDistance));
        else
            m_billboardDistance = e.arg1.Float();
        break;
    case 86:
        if (query)
            m_console.Printf("->Objects render distance = %f", static_cast<double>(m_library.FarDistance()));
        else
            m_library.SetFarDistance(e.arg1.Float());
        break;
    case 87:
        if (query)
            m_console.Printf("->View render distance = %f", static_cast<double>(m_viewDistance));
        else
            SetViewDistance(e.arg1.Float());
        break;
    case 89:
        // A value above 2 is clamped inside the event itself, so the caller's event also ends
        // holding it; 5 becomes 2.
        if (e.arg1.U32() > 2) e.arg1 = CZPH_EventArg::FromU32(2);
        m_sceneDetail = e.arg1.U32();
        break;
    case 100:
    case 101:
        // The second argument points to three floats, the x, y and z of the world translation; a
        // null pointer loads nothing.
        if (const auto* at = e.arg2.Ptr<const float>()) {
            Matrix4 world(true);
            world.MakeTranslationXYZ(at[0], at[1], at[2]);
            if (e.type == 100)
                m_characters.LoadPC(e.arg1.U32(), world, 1);
            else
                m_characters.LoadNPC(e.arg1.U32(), world, 1);
        }
        break;
    case 110:
        // Only a character passes itself; null and the senders' flag values are no character.
        if (reinterpret_cast<uintptr_t>(object) > kHighestSenderFlags) {
            auto* character = static_cast<CZPH_CharBase*>(object);
            // Bit 0 of the argument sets DontRenderChar and bit 1 goes to EnableMotionBlur: an
            // argument of 3 gives 1 and 2.
            character->DontRenderChar = static_cast<int32_t>(e.arg1.U32() & 1);
            character->EnableMotionBlur(static_cast<int32_t>(e.arg1.U32() & 2));
        }
        break;
    case 127:
        m_console.Print("->Exitting Program!");
        plat::PostQuitMessage(0);
        break;
    case 55:
    case 56:
    case 57:
    case 84:
    case 88:
    case kEventRandomDecal:
    // The environment and decal types are listed here so they reach EnvironmentEvent with the
    // query flag instead of the owner's range check in default.
    case kEventPlacedDecal: EnvironmentEvent(e, query, object); break;
    case 128: PlaySoundEvent(e, object); break;
    case 256: PlayEffectEvent(e, object); break;
    default:
        // Types 640 to 1535 go to the owner with the original mode and object; any other unknown
        // type, or any type when there is no owner, is ignored.
        if (e.type >= kGameFirst && e.type <= kGameLast && m_owner) m_owner->OnConsoleCommand(event, mode, object);
        break;
    }
}

namespace {

// An object value of exactly 1 is the marker that the third argument holds the sending object
// rather than a matrix.
bool ThirdIsTheObject(void* object) { return reinterpret_cast<uintptr_t>(object) == kObjectIsThirdArgument; }

// The matrix the third argument places a sound or effect at: the object's world matrix when the marker says
// the argument holds the object (a character is never read as a matrix), else the matrix it points to.
const Matrix4* PlacementOf(const CZPH_EngineEvent& event, void* object) {
    if (!ThirdIsTheObject(object)) return event.arg3.Ptr<const Matrix4>();
    const auto* character = event.arg3.Ptr<const CZPH_CharBase>();
    return character ? &character->Matrix : nullptr;
}

} // namespace

void CZPH_Engine::PlaySoundEvent(const CZPH_EngineEvent& event, void* object) {
    // The sound id is the low 16 bits of the first argument: 0x10005 plays sound 5 with the object
    // bit set.
    const uint32_t id = event.arg1.U32() & 0xFFFF;
    const Matrix4* placement = PlacementOf(event, object);
    if (!placement) return;
    Vector3 position = TranslationOf(*placement);
    // With the object bit and a plain matrix, the position comes from the product of the camera's
    // world matrix and the given matrix; with the marker, the character's own translation stands.
    if ((event.arg1.U32() & kObjectBit) && !ThirdIsTheObject(object)) {
        Matrix4 placed;
        MatrixMultiply(placed, m_camera.WorldMatrix(), *placement);
        position = TranslationOf(placed);
    }
    m_audio.QueueSound(id, m_timer.Time(), position, 2);
}

// An effect on the object the event came from, or at the event's own matrix; a matrix given for another
// object is not one the effect can follow, so nothing is played.
void CZPH_Engine::PlayEffectEvent(const CZPH_EngineEvent& event, void* object) {
    const uint32_t id = event.arg1.U32() & 0xFFFF;
    // With the object bit the effect must follow its sender: without the marker nothing plays, and
    // with it the character's matrix and the character itself are handed to the effect.
    if (event.arg1.U32() & kObjectBit) {
        if (!ThirdIsTheObject(object)) return;
        if (CZPH_CharBase* owner = event.arg3.Ptr<CZPH_CharBase>()) m_vfx.PlayById(id, owner->Matrix, owner, m_timer.Time());
        return;
    }
    // Without the object bit the effect plays at the placement with no owner, whether the matrix
    // came from the argument or from a marked character.
    if (const Matrix4* placement = PlacementOf(event, object)) m_vfx.PlayById(id, *placement, nullptr, m_timer.Time());
}

// The counts of the managers that are engine members; a manager that is not has no lines.
void CZPH_Engine::PrintResourceReport() {
    // Every count starts at zero, so a value a manager leaves unset prints as 0.
    int32_t models = 0, idle = 0, instances = 0, animations = 0, paths = 0;
    m_models.GetCounts(models, idle, instances, animations, paths);
    int32_t sounds = 0, durations = 0, cached = 0;
    m_audio.GetStats(&sounds, &durations, &cached);
    m_console.Print("->Resource Information...");
    m_console.Print("...Low Level...");
    // The lines follow their own order, not the GetCounts order: Mesh is the models, Model the
    // instances and Mesh Cache the idle count.
    m_console.Printf("......Mesh = %u", static_cast<unsigned>(models));
    m_console.Printf("......Model = %u", static_cast<unsigned>(instances));
    m_console.Printf("......Mesh Cache = %u", static_cast<unsigned>(idle));
    m_console.Printf("......Animation = %u", static_cast<unsigned>(animations));
    m_console.Printf("......Path = %u", static_cast<unsigned>(paths));
    m_console.Print("......");
    int32_t pcs = 0, pcCache = 0, npcs = 0, npcCache = 0;
    m_characters.CountCharacters(pcs, pcCache, npcs, npcCache);
    m_console.Print("...High Level...");
    m_console.Printf("......PC = %u", static_cast<unsigned>(pcs));
    m_console.Printf("......PC Cache = %u", static_cast<unsigned>(pcCache));
    m_console.Printf("......NPC = %u", static_cast<unsigned>(npcs));
    m_console.Printf("......NPC Cache = %u", static_cast<unsigned>(npcCache));
    m_console.Print("......");
    int32_t untagged = 0, tagged = 0;
    m_objects.GetCounts(untagged, tagged);
    m_console.Printf("......MeshObject = %u", static_cast<unsigned>(untagged));
    m_console.Printf("......Scripted MeshObject = %u", static_cast<unsigned>(tagged));
    m_console.Print("......");
    int32_t attached = 0, oneShot = 0, effectCache = 0;
    m_vfx.GetCounts(attached, oneShot, effectCache);
    m_console.Printf("......VFX = %u", static_cast<unsigned>(attached));
    m_console.Printf("......VFX Duration = %u", static_cast<unsigned>(oneShot));
    m_console.Printf("......VFX Cache = %u", static_cast<unsigned>(effectCache));
    m_console.Print("......");
    // The sound lines come last although the audio stats were read before any line was printed.
    m_console.Printf("......Sound = %u", static_cast<unsigned>(sounds));
    m_console.Printf("......Sound Duration = %u", static_cast<unsigned>(durations));
    m_console.Printf("......Sound Cache = %u", static_cast<unsigned>(cached));
}
