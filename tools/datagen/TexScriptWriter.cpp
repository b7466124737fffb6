/*
 * Builds the text of .tex scripts: a header line, then one CRLF-ended line per frame, or one
 * texture line with an optional level count.
 */
#include "tools/datagen/TexScriptWriter.h"

namespace datagen {

std::string AnimationTexText(const std::vector<TexFrame>& frames) {
    std::string text = "zph_texture animation\r\n";
    for (const TexFrame& f : frames) text += f.texture + " " + f.seconds + "\r\n";
    return text;
}

std::string DetailTexText(const std::string& texture, std::optional<int> levels) {
    std::string text = "zph_texture detail\r\n" + texture;
    if (levels) text += " " + std::to_string(*levels);
    return text + "\r\n";
}

} // namespace datagen
