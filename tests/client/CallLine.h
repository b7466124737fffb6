#pragma once
#include <string>

// A recorded call as one line: the name, then its values joined by commas ("ShowMessage 153,1").
template <class... Args>
std::string CallLine(const char* name, Args... args)
{
    std::string values;
    ((values += (values.empty() ? "" : ",") + std::to_string(args)), ...);
    return values.empty() ? std::string(name) : std::string(name) + " " + values;
}
