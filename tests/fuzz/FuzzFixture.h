#pragma once
#include <cstdlib>
#include <memory>

// A target's one fixture, made at the first input and kept for the run; an exit routine registered then
// destroys it before the program's static objects it may use.
template <class T>
T& FuzzFixture()
{
    static std::unique_ptr<T> fixture;
    if (!fixture) {
        fixture = std::make_unique<T>();
        static const bool endsFirst = std::atexit([] { fixture.reset(); }) == 0;
        (void)endsFirst;
    }
    return *fixture;
}
