#pragma once

// A value that eases towards its aim at a rate per second, with a different rate up and down. While the hold
// flag is set it aims at the second target instead, until the hold-until time has passed.
struct CZPH_SmoothedFloat {
    float value;
    float target;
    float secondTarget;
    float holdUntil;                                      // seconds, in the time Update is given
    float lastUpdate;
    float rateUp;
    float rateDown;
    bool hold = false;

    CZPH_SmoothedFloat(float start, float second, float up, float down)
        : value(start), target(start), secondTarget(second), holdUntil(0.0f), lastUpdate(0.0f), rateUp(up),
          rateDown(down) {}

    // Moves the value by (aim - value) x rate x elapsed time, never past the aim: the first update after a
    // long pause (or the very first, from time 0) covers the whole distance instead of overshooting.
    void Update(float now);
};
