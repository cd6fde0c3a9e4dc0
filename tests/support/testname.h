#pragma once
// A file name as part of a parameterised test's name, which may hold only
// letters, digits and '_': every other character becomes '_'.
#include <cctype>
#include <string>

inline std::string TestNameOf(std::string file)
{
    for (char &ch : file)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return file;
}
