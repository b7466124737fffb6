#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Web pages for the web panels: pages of coloured blocks whose texels are known, and the help folders the
// link rules are tried on.
namespace datagen {

// A colour 0xRRGGBB as HTML writes it ("#rrggbb").
std::string HtmlColour(uint32_t rgb);

// A block at (x, y) of w by h page pixels in colour 0xRRGGBB; with an address it is a link there, opened
// in a new window when newWindow is set, showing its label.
struct PageBlock {
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint32_t rgb = 0;
    std::string link;
    bool newWindow = false;
    std::string label;
};

// A page of the given background and size (height 0: no taller than the view) holding the blocks, and
// extra HTML after them (form fields).
std::string BlockPage(uint32_t background, const std::vector<PageBlock>& blocks, int32_t height = 0,
                      const std::string& extra = "");

// The link rules' fixture: the help folders of the four languages under root/help ("eng", "tradchin",
// "simpchin" and "BM"), each with its contents page and its main page in the language's colour, and
// root/outside.htm. The contents page's links are blocks of 120 x 40 at (4, 10 + 50 i): the main pages of
// the four languages in order, then a remote page, then the page outside the help folder. The main page links
// the main pages of every language with blocks of 200 x 40 at (10, 60 + 50 i).
bool WriteHelpLinkFixture(const std::string& root);

inline constexpr uint32_t kHelpLinkColour = 0x304878;

// The languages' folders and page names, in the order of the language types 0 (English) to 3.
struct HelpLanguage {
    const char* folder;
    const char* contents;
    const char* main;
    uint32_t colour;   // the background of the fixture's pages
};
const std::vector<HelpLanguage>& HelpLanguages();

} // namespace datagen
