#pragma once
// Checks that a call fails with exactly the given exception class (not a
// class derived from it) and exactly the given message:
//   EXPECT_TRUE(Throws<EInvalidGraphic>([&] { g.LoadFromStream(s); }, "Bitmap image is not valid"));
//   EXPECT_TRUE(ThrowsContaining<EDatabaseError>([&] { q.Post(); }, "PK_GROUPFILE"));
// A table of cases that raise different classes names each by its type_info:
//   EXPECT_TRUE(Throws(typeid(ETiffError), [&] { Load(c.file); }, c.message));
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

// Checks that a call fails with exactly the exception class `type` and a
// message that `accepts` takes; `wanted` says in words what was expected.
template <class F, class P>
::testing::AssertionResult ThrowsWhere(const std::type_info &type, F &&call, const std::string &wanted, P &&accepts)
{
    const std::string expected = ClassNameOf(type) + " " + wanted;
    try {
        call();
    } catch (const std::exception &e) {
        const std::string got = ClassNameOf(typeid(e)) + " \"" + e.what() + "\"";
        if (typeid(e) == type && accepts(std::string(e.what())))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised " << got << ", expected " << expected;
    }
    return ::testing::AssertionFailure() << "raised nothing, expected " << expected;
}

template <class E, class F, class P>
::testing::AssertionResult ThrowsWhere(F &&call, const std::string &wanted, P &&accepts)
{
    return ThrowsWhere(typeid(E), std::forward<F>(call), wanted, std::forward<P>(accepts));
}

template <class F>::testing::AssertionResult Throws(const std::type_info &type, F &&call, const std::string &message)
{
    return ThrowsWhere(type, std::forward<F>(call), "\"" + message + "\"",
                       [&](const std::string &what) { return what == message; });
}

template <class E, class F>::testing::AssertionResult Throws(F &&call, const std::string &message)
{
    return Throws(typeid(E), std::forward<F>(call), message);
}

// The same for a message that only has to contain `part` (it also names a
// file, a server or a database engine's own words).
template <class E, class F>::testing::AssertionResult ThrowsContaining(F &&call, const std::string &part)
{
    return ThrowsWhere<E>(std::forward<F>(call), "containing \"" + part + "\"",
                          [&](const std::string &what) { return what.find(part) != std::string::npos; });
}
