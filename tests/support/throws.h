#pragma once
// Checks that a call fails with exactly the given exception class (not a
// class derived from it) and exactly the given message:
//   EXPECT_TRUE(Throws<EInvalidGraphic>([&] { g.LoadFromStream(s); }, "Bitmap image is not valid"));
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

inline std::string ClassNameOf(const std::type_info &type)
{
    int status = 0;
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const std::string answer = status == 0 && name ? name : type.name();
    std::free(name);
    return answer;
}

template <class E, class F>::testing::AssertionResult Throws(F &&call, const std::string &message)
{
    const std::string wanted = ClassNameOf(typeid(E)) + " \"" + message + "\"";
    try {
        call();
    } catch (const std::exception &e) {
        const std::string got = ClassNameOf(typeid(e)) + " \"" + e.what() + "\"";
        if (typeid(e) == typeid(E) && message == e.what())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised " << got << ", expected " << wanted;
    }
    return ::testing::AssertionFailure() << "raised nothing, expected " << wanted;
}
