#pragma once
// Checks that a call fails with exactly the given exception class (not a
// class derived from it) and exactly the given message:
//   EXPECT_TRUE(Throws<EInvalidGraphic>([&] { g.LoadFromStream(s); }, "Bitmap image is not valid"));
//   EXPECT_TRUE(ThrowsContaining<EDatabaseError>([&] { q.Post(); }, "PK_GROUPFILE"));
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>
#include <utility>

inline std::string ClassNameOf(const std::type_info &type)
{
    int status = 0;
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const std::string answer = status == 0 && name ? name : type.name();
    std::free(name);
    return answer;
}

// Checks that a call fails with exactly the exception class E and a message
// that `accepts` takes; `wanted` says in words what was expected.
template <class E, class F, class P>
::testing::AssertionResult ThrowsWhere(F &&call, const std::string &wanted, P &&accepts)
{
    const std::string expected = ClassNameOf(typeid(E)) + " " + wanted;
    try {
        call();
    } catch (const std::exception &e) {
        const std::string got = ClassNameOf(typeid(e)) + " \"" + e.what() + "\"";
        if (typeid(e) == typeid(E) && accepts(std::string(e.what())))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised " << got << ", expected " << expected;
    }
    return ::testing::AssertionFailure() << "raised nothing, expected " << expected;
}

template <class E, class F>::testing::AssertionResult Throws(F &&call, const std::string &message)
{
    return ThrowsWhere<E>(std::forward<F>(call), "\"" + message + "\"",
                          [&](const std::string &what) { return what == message; });
}

// The same for a message that only has to contain `part` (it also names a
// file, a server or a database engine's own words).
template <class E, class F>::testing::AssertionResult ThrowsContaining(F &&call, const std::string &part)
{
    return ThrowsWhere<E>(std::forward<F>(call), "containing \"" + part + "\"",
                          [&](const std::string &what) { return what.find(part) != std::string::npos; });
}
