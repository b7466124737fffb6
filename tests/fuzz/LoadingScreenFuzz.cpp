// Random loading-screen rectangles, placement kinds, screen sizes and picture counts: the placement of every
// kind and the loading screen switched on and off without a renderer. Nothing may overflow; any kind but 1-3
// covers the screen; a centred picture that fits the screen lies inside it; the picture shown is one of those
// counted and never the one shown before while there are two or more.
#include "client/app/MVL_Game.h"
#include "platform/core/ByteIO.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr size_t kRecord = 1 + 16 + 4 + 2;

} // namespace

// Input: records {kind, left, top, right, bottom (int32), screen width, height (uint16), picture count,
// picture shown before (int8)}.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CMVL_Game& game = *new CMVL_Game;
    plat::ByteReader in(data, size);
    while (in.Remaining() >= kRecord) {
        const int32_t kind = static_cast<int8_t>(in.U8());
        MVL_Rect rect;
        rect.left = in.I32();
        rect.top = in.I32();
        rect.right = in.I32();
        rect.bottom = in.I32();
        const int32_t width = in.U16() % 4096, height = in.U16() % 4096;
        const uint32_t count = in.U8() % 16;
        const int32_t before = in.I8();
        CMVL_Game::ScreenView view = game.GetScreenView();
        view.screenWidth = width;
        view.screenHeight = height;
        game.SetScreenView(view);

        const CMVL_Game::ScreenPlacement at = game.PlaceByDisplayType(kind, rect);
        if (kind < 1 || kind > 3) Check(at.x == 0 && at.y == 0 && at.width == width && at.height == height);
        if (kind == 3 && rect.left == 0 && rect.top == 0 && rect.right >= 0 && rect.right <= width &&
            rect.bottom >= 0 && rect.bottom <= height)
            Check(at.x >= -1 && at.y >= -1 && at.x + at.width <= width && at.y + at.height <= height);

        MVL_ProgressBar& bar = game.m_data.m_progressBar;
        bar.imageCount = count;
        bar.displayType = kind;
        bar.barRect = rect;
        bar.shownImage = before;
        for (MVL_ProgressBarImage& image : bar.images) {
            image.displayType = kind;
            image.rect = rect;
        }
        game.ShowLoadingScreen(1);
        const uint32_t pictures = count < kProgressBarImages ? count : kProgressBarImages;
        if (pictures == 0) {
            Check(game.m_loadingScreen.active == 0 && bar.shownImage == before);
        } else {
            Check(game.m_loadingScreen.active == 1);
            Check(bar.shownImage >= 0 && static_cast<uint32_t>(bar.shownImage) < pictures);
            if (pictures >= 2) Check(bar.shownImage != before);
        }
        game.ShowLoadingScreen(0);
        Check(game.m_loadingScreen.active == 0);
    }
    return 0;
}

// The placements of the loading-screen table: percent, pixel and centred rectangles on 800 x 600 and
// 1024 x 768, a picture far wider than the screen, and counts of none, one and three pictures.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    struct Seed { int8_t kind; int32_t l, t, r, b; uint16_t w, h; uint8_t count; int8_t before; };
    const Seed seeds[] = {
        {1, 10, 10, 55, 33, 800, 600, 3, 0},      {2, 100, 50, 300, 150, 800, 600, 1, -1},
        {3, 0, 0, 400, 300, 800, 600, 3, 2},      {3, 1, 1, 512, 512, 1024, 768, 0, -1},
        {3, 0, 0, 2147483647, 600, 800, 600, 2, 1}, {1, 2147483647, 0, 2147483647, 100, 1024, 768, 10, 9},
        {7, 5, 5, 5, 5, 800, 600, 12, 3},
    };
    std::vector<std::vector<uint8_t>> out;
    plat::ByteWriter all;
    for (const Seed& s : seeds) {
        plat::ByteWriter w;
        for (plat::ByteWriter* to : {&w, &all}) {
            to->U8(static_cast<uint8_t>(s.kind));
            to->I32(s.l);
            to->I32(s.t);
            to->I32(s.r);
            to->I32(s.b);
            to->U16(s.w);
            to->U16(s.h);
            to->U8(s.count);
            to->U8(static_cast<uint8_t>(s.before));
        }
        out.push_back(w.Data());
    }
    out.push_back(all.Data());
    return out;
}
