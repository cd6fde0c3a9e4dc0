#pragma once
// The errors of an engine status, copied out of the engine's status object
// with their strings, so that a status the engine hands back in pieces can be
// put together again and read as one. Private to platform/db (the services
// hold it; nothing outside the folder uses it).
//
// A service reports through its status as well as its output: the validation
// of the repair service gives its whole summary there ("Summary of validation
// errors", then one count a kind). The engine hands that status back from
// whichever call of the client comes first: the start returns what is there
// when the action signals that it has started (the summary's title, and the
// counts only if they were quick enough) and leaves it in place; every query
// then returns what has gathered since and clears it.
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace fb {

class StatusCopy {
public:
    StatusCopy() = default;
    // The errors of a Firebird::IStatus (its warnings are not kept).
    explicit StatusCopy(const void *status);

    bool Empty() const { return items_.empty(); }
    // True when this status begins with every entry of head.
    bool StartsWith(const StatusCopy &head) const;
    void Append(const StatusCopy &tail);
    // The engine's own text, one message a line, as StatusText gives it.
    QString Text() const;

    // What a service said in all: the start's status and, gathered after it,
    // what the queries returned. The queries' first piece repeats the start's
    // status whole when the engine left it in place, and is then all of it.
    static StatusCopy OfService(const StatusCopy &start, const StatusCopy &queries);

private:
    struct Item {
        intptr_t kind;
        intptr_t number;  // the value of an entry that is not a string
        std::string text; // the value of a string entry
        bool operator==(const Item &) const = default;
    };
    std::vector<Item> items_;
};

} // namespace fb
