// Effect element tracks by hand: the blend keys and fraction at times around the keys, and colour bytes.
#include "Engine/world/KeyFrameTrack.h"

#include "tools/datagen/VFXFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Kinds 1 and 5: flags, alpha, red, green, blue.
CZPH_VFXKeyFrame Key(float time, uint32_t flags, float alpha, float red, float green, float blue) {
    CZPH_VFXKeyFrame k;
    k.time = time;
    k.inverseSpan = 123.0f;                                    // Set works it out again
    k.data = {flags, datagen::VfxFloatWord(alpha), datagen::VfxFloatWord(red), datagen::VfxFloatWord(green), datagen::VfxFloatWord(blue), 0, 0};
    return k;
}

} // namespace

TEST(KeyFrameTrack, BlendsBetweenTheKeysAroundATime) {
    CZPH_KeyFrameTrack track;
    CZPH_KeyBlend blend;
    EXPECT_FALSE(track.Evaluate(0.0f, blend)) << "no keys: the element keeps its values";

    track.Set({Key(0.5f, 1, 1.0f, 1.0f, 0.0f, 0.0f)});
    for (const float t : {-1.0f, 0.0f, 0.5f, 7.0f}) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(track.Evaluate(t, blend));
        EXPECT_EQ(blend.Colour(1, 2), 0xFFFF0000u) << "one key gives its values at every time";
        EXPECT_EQ(blend.U(0), 1u);
    }

    track.Set({Key(0.0f, 1, 0.0f, 0.0f, 0.0f, 0.0f), Key(1.0f, 0, 1.0f, 1.0f, 0.5f, 0.0f),
               Key(3.0f, 2, 0.0f, 0.0f, 0.0f, 1.0f)});
    // Set works inverseSpan out from the key times. Key 2 follows key 1 by 3 - 1 = 2, which gives
    // 1 / 2 = 0.5 in place of the 123 that Key wrote.
    EXPECT_FLOAT_EQ(track.Keys()[2].inverseSpan, 0.5f);
    // At 1.5 the fraction from key 1 to key 2 is (1.5 - 1) * 0.5 = 0.25. Alpha and red going from
    // 1 to 0 give 0.75 * 255 = 191 (0xBF), green going from 0.5 to 0 gives 95 (0x5F), and blue
    // going from 0 to 1 gives 63 (0x3F).
    struct Case { const char* what; float t; float fraction; uint32_t flags; uint32_t colour; };
    const Case cases[] = {
        {"before the first key", -2.0f, 0.0f, 1, 0x00000000},
        {"at the first key", 0.0f, 0.0f, 1, 0x00000000},
        {"half way", 0.5f, 0.5f, 1, 0x7F7F3F00},
        {"at a key's own time: its values, the earlier key's flags", 1.0f, 1.0f, 1, 0xFFFF7F00},
        {"a quarter into the second span", 1.5f, 0.25f, 0, 0xBFBF5F3F},
        {"after the last key", 9.0f, 0.0f, 2, 0x000000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(track.Evaluate(c.t, blend));
        // Outside the keys the fraction is 0 and the nearest key's flags and colour come back.
        EXPECT_FLOAT_EQ(blend.fraction, c.fraction);
        EXPECT_EQ(blend.U(0), c.flags);
        EXPECT_EQ(blend.Colour(1, 2), c.colour);
    }
}

TEST(KeyFrameTrack, ColourBytesKeepTheLow8BitsWithoutUndefinedConversions) {
    struct Case { const char* what; float channel; uint8_t byte; };
    const Case cases[] = {
        {"0", 0.0f, 0},
        {"1", 1.0f, 255},
        {"truncated", 0.5f, 127},
        {"1.5 wraps to the low 8 bits of 382", 1.5f, 126},
        {"-0.5: the low 8 bits of -127", -0.5f, 0x81},
        {"NaN", NAN, 0},
        {"beyond the integer range", 1e30f, 0},
        {"infinite", -INFINITY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each channel is scaled by 255, cut toward zero and kept to its low 8 bits. 1.5 gives
        // 382, whose low byte is 126, and -0.5 gives -127, whose low byte is 0x81. Values with no
        // integer result give 0.
        EXPECT_EQ(ColourByte(c.channel), c.byte);
    }
}
