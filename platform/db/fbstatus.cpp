/*
 * Copies the error entries of a Firebird status into items this object owns, so they outlive the
 * status object. These copies can then be compared and joined. They are turned back into an engine
 * status only so the engine can format the text.
 */
#include "platform/db/fbstatus.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>

#include "platform/db/fbconnection.h"

using namespace Firebird;

namespace fb {

StatusCopy::StatusCopy(const void *status)
{
    IStatus *s = const_cast<IStatus *>(static_cast<const IStatus *>(status));
    // Only error entries are read, so a status holding just warnings gives an empty copy.
    if (!(s->getState() & IStatus::STATE_ERRORS))
        return; // a clean status reads {isc_arg_gds, 0}: nothing to keep
    const ISC_STATUS *v = s->getErrors();
    while (v && *v != isc_arg_end) {
        const ISC_STATUS kind = *v++;
        switch (kind) {
        case isc_arg_string:
        case isc_arg_interpreted:
        case isc_arg_sql_state: {
            // The text pointer belongs to the status, so the characters themselves are stored.
            const char *text = reinterpret_cast<const char *>(*v++);
            items_.push_back({kind, 0, text ? text : ""});
            break;
        }
        case isc_arg_cstring: {
            // Length and address: kept as the plain string it stands for.
            const auto length = static_cast<size_t>(*v++);
            const char *text = reinterpret_cast<const char *>(*v++);
            items_.push_back({isc_arg_string, 0, text ? std::string(text, length) : std::string()});
            break;
        }
        // Every other kind carries one number after it.
        default: items_.push_back({kind, *v++, {}}); break;
        }
    }
}

bool StatusCopy::StartsWith(const StatusCopy &head) const
{
    // Entries are compared by kind, number and text, one by one; an empty head always matches.
    return head.items_.size() <= items_.size() && std::equal(head.items_.begin(), head.items_.end(), items_.begin());
}

void StatusCopy::Append(const StatusCopy &tail) { items_.insert(items_.end(), tail.items_.begin(), tail.items_.end()); }

QString StatusCopy::Text() const
{
    std::vector<ISC_STATUS> v;
    v.reserve(2 * items_.size() + 1);
    for (const Item &item : items_) {
        v.push_back(item.kind);
        if (item.kind == isc_arg_string || item.kind == isc_arg_interpreted || item.kind == isc_arg_sql_state)
            v.push_back(reinterpret_cast<ISC_STATUS>(item.text.c_str()));
        else
            v.push_back(item.number);
    }
    v.push_back(isc_arg_end);
    IStatus *status = Master()->getStatus();
    status->setErrors(v.data()); // copies the strings
    QString text = StatusText(status);
    status->dispose();
    return text;
}

StatusCopy StatusCopy::OfService(const StatusCopy &start, const StatusCopy &queries)
{
    // Example: start holds the title and queries hold the title and two counts, so queries are
    // returned as they are. If queries hold only the counts, the result is the title followed by
    // the counts. An empty start matches any queries.
    if (queries.StartsWith(start))
        return queries;
    StatusCopy all = start;
    all.Append(queries);
    return all;
}

} // namespace fb
