#pragma once

// The crash handler: one object, built by a static initialiser before the program's entry so start-up is
// covered too. It takes the fault signals over (keeping the actions it replaces), writes a crash report
// into the working folder on a fault and calls the game's callback; at exit the replaced actions return.
class GEN_EXCEPTION {
public:
    GEN_EXCEPTION();
    ~GEN_EXCEPTION();
    GEN_EXCEPTION(const GEN_EXCEPTION&) = delete;
    GEN_EXCEPTION& operator=(const GEN_EXCEPTION&) = delete;

    static void SetCallback(void (*callback)());
    // The report's name in the working folder; "" when the executable's name gives none.
    static const char* ReportName();
};
