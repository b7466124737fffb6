/*
 * Renders a LodModelDesc as CRLF-terminated text. It writes the magic with a comment line, a count
 * line and one "m" line per level with its distance, then an optional "t" line with the imposter
 * texture and four values, and finally the raw lines as given.
 */
#include "tools/datagen/LodModelWriter.h"

#include <cstdio>

namespace datagen {

namespace {

std::string Number(float v) {
    char text[64];
    // Nine significant digits are enough for a float to read back to the same value.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

} // namespace

std::string WriteLodModelFile(const LodModelDesc& desc) {
    std::string out = desc.magic + "\r\n// levels nearest first\r\n";
    // A given count overrides the level count, so the file can claim more or fewer levels than it
    // lists.
    out += "count " + std::to_string(desc.count ? *desc.count : static_cast<int>(desc.levels.size())) + "\r\n";
    for (const LodModelLevel& level : desc.levels) out += "m " + level.model + " " + Number(level.distance) + "\r\n";
    if (desc.imposter) {
        const LodModelImposter& t = *desc.imposter;
        out += "t " + t.texture + " " + Number(t.a) + " " + Number(t.b) + " " + Number(t.c) + " " + Number(t.d) + "\r\n";
    }
    for (const std::string& line : desc.rawLines) out += line + "\r\n";
    return out;
}

} // namespace datagen
