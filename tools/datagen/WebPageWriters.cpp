/*
 * Produces HTML strings of absolutely placed coloured blocks, and writes the help-link fixture
 * from them. For each entry of HelpLanguages, the fixture gets a folder under root/help holding a
 * contents page and a main page. It also writes root/outside.htm. Every page write is attempted,
 * and the results are combined so a single failure makes the whole call return false.
 */
#include "tools/datagen/WebPageWriters.h"

#include "platform/core/Files.h"

#include <cstdio>
#include <filesystem>

namespace datagen {

std::string HtmlColour(uint32_t rgb) {
    char text[8];
    // Only the low 24 bits are kept: 0x12345678 gives "#345678". The 8-byte buffer fits "#", six
    // digits and the terminator.
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFFu);
    return text;
}

std::string BlockPage(uint32_t background, const std::vector<PageBlock>& blocks, int32_t height,
                      const std::string& extra) {
    // A height of 0 leaves the body's CSS height unset.
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head>\n<body style=\"margin:0;background:" +
                       HtmlColour(background) + (height ? ";height:" + std::to_string(height) + "px" : std::string()) +
                       "\">\n";
    for (const PageBlock& b : blocks) {
        const std::string style = "position:absolute;display:block;left:" + std::to_string(b.x) +
                                  "px;top:" + std::to_string(b.y) + "px;width:" + std::to_string(b.w) +
                                  "px;height:" + std::to_string(b.h) + "px;background:" + HtmlColour(b.rgb);
        // A block without a link is an empty div. Otherwise it is an anchor, and the link and
        // label go into the HTML exactly as given.
        if (b.link.empty())
            page += "<div style=\"" + style + "\"></div>\n";
        else
            page += "<a href=\"" + b.link + "\"" + (b.newWindow ? " target=\"_blank\"" : "") + " style=\"" + style +
                    ";color:#ffffff\">" + b.label + "</a>\n";
    }
    return page + extra + "</body></html>\n";
}

const std::vector<HelpLanguage>& HelpLanguages() {
    // Both Chinese folders use the same page names, toc_cht.htm and mainhelp_cht.htm.
    static const std::vector<HelpLanguage> languages = {
        {"eng", "toc.htm", "mainhelp.htm", 0xE0F0FF},
        {"tradchin", "toc_cht.htm", "mainhelp_cht.htm", 0xFFF0E0},
        {"simpchin", "toc_cht.htm", "mainhelp_cht.htm", 0xF0FFE0},
        {"BM", "toc.htm", "mainhelp.htm", 0xFFE0F0},
    };
    return languages;
}

bool WriteHelpLinkFixture(const std::string& root) {
    const std::string help = root + "/help/";
    bool ok = true;
    for (const HelpLanguage& lang : HelpLanguages()) {
        std::error_code error;
        // A failure to create the folder is not checked here; only the page writes decide the
        // result.
        std::filesystem::create_directories(help + lang.folder, error);
        std::vector<PageBlock> contents, main;
        int32_t i = 0;
        // i runs over all four languages, so contents links sit at y 10, 60, 110, 160 and main
        // links at y 60 to 210. Each target climbs one level from help/<folder>/ into a sibling
        // folder.
        for (const HelpLanguage& other : HelpLanguages()) {
            const std::string target = std::string("../") + other.folder + "/" + other.main;
            const std::string label = std::string("Help: ") + other.folder;
            contents.push_back({4, 10 + 50 * i, 120, 40, kHelpLinkColour, target, false, label});
            main.push_back({10, 60 + 50 * i, 200, 40, kHelpLinkColour, target, false, label});
            ++i;
        }
        // i continues from 4, putting the remote link at y 210 and the outside link at y 260. Two
        // levels up from help/<folder>/ is root, where outside.htm is written.
        contents.push_back({4, 10 + 50 * i++, 120, 40, kHelpLinkColour, "http://example.invalid/help.htm", false, "Remote"});
        contents.push_back({4, 10 + 50 * i++, 120, 40, kHelpLinkColour, "../../outside.htm", false, "Outside"});
        const std::string heading = std::string("<h2 style=\"margin:10px\">") + lang.folder + " help</h2>\n";
        const std::string tocPage = BlockPage(lang.colour, contents);
        const std::string mainPage = BlockPage(lang.colour, main, 0, heading);
        // The call comes before && ok, so every file is written even after an earlier failure.
        ok = plat::WriteFileReplacing((help + lang.folder + "/" + lang.contents).c_str(), tocPage.data(), tocPage.size()) && ok;
        ok = plat::WriteFileReplacing((help + lang.folder + "/" + lang.main).c_str(), mainPage.data(), mainPage.size()) && ok;
    }
    // A black page with no blocks, only a line of white text.
    const std::string outside = BlockPage(0x000000, {}, 0, "<p style=\"color:#ffffff\">Outside the help.</p>\n");
    return plat::WriteFileReplacing((root + "/outside.htm").c_str(), outside.data(), outside.size()) && ok;
}

} // namespace datagen
