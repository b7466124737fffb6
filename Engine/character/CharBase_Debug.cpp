/*
 * Writes a plain-text report of one character's state to an open file. The report covers timers,
 * which references are held, list counts, the bounding box, the matrix rows, the integer and float
 * fields and the vectors, framed by a header and a footer line carrying the serial. Every line
 * goes through one bounded formatter with CRLF endings, and small helpers give each value kind its
 * format.
 */
#include "Engine/character/CharBase.h"

#include <algorithm>
#include <cstdarg>
#include <utility>

namespace {

// One line of at most 1024 characters.
__attribute__((format(printf, 2, 3))) void Line(std::FILE* file, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text would have had. Capping that length to 1023
    // writes only what fits: a 1500-character result writes 1023 bytes. An error or empty result
    // writes nothing.
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n > 0) std::fwrite(text, 1, std::min(static_cast<size_t>(n), sizeof text - 1), file);
}

void Int(std::FILE* file, const char* label, int32_t value) { Line(file, "\t %s = %d\r\n", label, value); }
void Real(std::FILE* file, const char* label, float value) {
    // The float is widened explicitly to match %f in the variadic call.
    Line(file, "\t %s = %f\r\n", label, static_cast<double>(value));
}
// The report is mailed: a reference says only whether it is held, never where it lies.
void Held(std::FILE* file, const char* label, const void* p) { Int(file, label, p ? 1 : 0); }
void Vector(std::FILE* file, const char* label, const Vector3& v) {
    Line(file, "\t %s = %f, %f, %f\r\n", label, static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
}

} // namespace

void CZPH_CharBase::DumpDebugInfo(std::FILE* file) const {
    // A null file makes the dump a silent no-op.
    if (!file) return;
    Line(file, "---------- Debug Info for %u -----------\r\n", m_serial);
    Real(file, "AnimTimer.Time", AnimTimer.time);
    Real(file, "AnimTimer.Elapsed", AnimTimer.elapsed);
    Real(file, "AnimTimer.Rate", AnimTimer.rate);
    Held(file, "Model", Model);
    Held(file, "Skeleton", Skeleton);
    Held(file, "MeshManager", MeshManager);
    Held(file, "VFXManager", VFXManager);
    Held(file, "MessManager", MessManager);
    // MotionBlur is a unique_ptr, so its raw pointer decides held or not.
    Held(file, "MotionBlur", MotionBlur.get());
    Held(file, "AlphaShader", AlphaShader);
    Int(file, "AttachmentList", AttachmentList.GetCount());
    Int(file, "VFXList", VFXList.GetCount());
    Int(file, "VFXDurationList", VFXDurationList.GetCount());
    Line(file, "\t BBox C= %f, %f, %f, S=%f, %f, %f \r\n", static_cast<double>(BBox.centre[0]),
         static_cast<double>(BBox.centre[1]), static_cast<double>(BBox.centre[2]), static_cast<double>(BBox.size[0]),
         static_cast<double>(BBox.size[1]), static_cast<double>(BBox.size[2]));
    Line(file, "\t Matrix = { \r\n");
    for (const auto& row : Matrix.m)
        Line(file, "\t\t %f %f %f %f \r\n", static_cast<double>(row[0]), static_cast<double>(row[1]),
             static_cast<double>(row[2]), static_cast<double>(row[3]));
    Line(file, "}\r\n");
    // An empty vector counts as not held, since data() of an empty vector need not be null.
    Held(file, "AnimInfo", AnimInfo.empty() ? nullptr : AnimInfo.data());
    Held(file, "ActionTable", ActionTable.empty() ? nullptr : ActionTable.data());
    // Each pair is printed by the loop below as an integer line in this order, so a new integer
    // field needs only a new pair here.
    const std::pair<const char*, int32_t> numbers[] = {
        {"DefaultVFX", DefaultVFX}, {"AnimCount", AnimCount}, {"ModeCount", ModeCount},
        {"CurrentMode", CurrentMode}, {"CurrentAction", CurrentAction}, {"iPreferedAction", iPreferedAction},
        {"ModBlendAction", ModBlendAction}, {"CurrentActionAnimIdx", CurrentActionAnimIdx},
        {"CurrentAnimation", CurrentAnimation}, {"DesiredAnimation", DesiredAnimation},
        {"PrevAnimation", PrevAnimation}, {"Blending", Blending}, {"Lod", Lod}, {"RandTemp", RandTemp},
        {"ModeChange", ModeChange}, {"DoNotReturnToIdle", DoNotReturnToIdle}, {"DontRenderChar", DontRenderChar},
        {"CastShadow", CastShadow}, {"EnableMotionBlur", MotionBlurOn},
    };
    for (const auto& [label, value] : numbers) Int(file, label, value);
    Real(file, "FadeInAlpha", FadeInAlpha);
    Real(file, "Alpha", Alpha);
    Real(file, "TempValue", TempValue);
    Real(file, "LastMotionBlur", LastMotionBlur);
    Int(file, "UpdateStatus", UpdateStatus);
    Int(file, "Sliding", Sliding);
    Int(file, "Jumping", Jumping);
    Int(file, "Falling", Falling);
    Int(file, "m_iJumping", Jumping);
    Vector(file, "Velocity", Velocity);
    Vector(file, "Jump Velocity", JumpVelocity);
    Vector(file, "TempValue", RipplePosition);
    Vector(file, "PrevPos", PrevPos);
    // The footer repeats the header, so several reports appended to one file can be told apart.
    Line(file, "---------- Debug Info for %u -----------\r\n", m_serial);
}
