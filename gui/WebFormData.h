#pragma once
#include <string>
#include <utility>
#include <vector>

// The name and value pairs of an address's query, as a web panel reports them with an intercepted
// navigation: names as they are, values with "+" as a blank and "%" with two hexadecimal digits as that
// byte ("%00" stays "%"). An empty name ends the list.
using WebFormData = std::vector<std::pair<std::string, std::string>>;
WebFormData DecodeFormData(const char* address);
