// Engine status vectors copied out of the engine and put back together from
// the pieces a service hands back, read through the engine's own messages.
#include <gtest/gtest.h>

#include <firebird/Interface.h>
#include <ibase.h>

#include <string>
#include <vector>

#include "platform/db/fbconnection.h"
#include "platform/db/fbstatus.h"

namespace {

// gfix's messages (facility 3), which the repair service reports with.
constexpr ISC_STATUS Gfix(int number) { return 335544320 + (3 << 16) + number; }
const ISC_STATUS kSummary = Gfix(24);       // "Summary of validation errors"
const ISC_STATUS kRecordErrors = Gfix(55);  // "Number of record level errors : @1"
const ISC_STATUS kPageWarnings = Gfix(129); // "Number of database page warnings : @1"

using Vector = std::vector<ISC_STATUS>;

// A real engine status holding v, copied out; the engine's status is gone
// before the copy is read.
fb::StatusCopy Copy(Vector v)
{
    v.push_back(isc_arg_end);
    Firebird::IStatus *status = fb::Master()->getStatus();
    status->setErrors(v.data());
    fb::StatusCopy copy(status);
    status->dispose();
    return copy;
}

TEST(StatusCopy, KeepsEveryCodeWithItsNumbersAndStrings)
{
    const Vector summary{isc_arg_gds, kSummary, isc_arg_gds, kPageWarnings, isc_arg_number, 3921};
    EXPECT_EQ(Copy(summary).Text(),
              QStringLiteral("Summary of validation errors\n-\tNumber of database page warnings\t: 3921"));

    // The formatted text is the engine's own for the same vector.
    Vector direct = summary;
    direct.push_back(isc_arg_end);
    Firebird::IStatus *status = fb::Master()->getStatus();
    status->setErrors(direct.data());
    EXPECT_EQ(Copy(summary).Text(), fb::StatusText(status));
    status->dispose();

    std::string name = "Repair Database";
    const fb::StatusCopy inUse =
        Copy({isc_arg_gds, isc_svc_in_use, isc_arg_string, reinterpret_cast<ISC_STATUS>(name.c_str())});
    name.assign(name.size(), 'x');
    EXPECT_TRUE(inUse.Text().contains(QLatin1String("Repair Database"))) << inUse.Text().toStdString();
    EXPECT_TRUE(Copy({}).Empty());
}

TEST(StatusCopy, AServicesStatusIsPutTogetherFromTheStartAndTheQueries)
{
    const Vector title{isc_arg_gds, kSummary};
    const Vector records{isc_arg_gds, kRecordErrors, isc_arg_number, 1};
    const Vector pages{isc_arg_gds, kPageWarnings, isc_arg_number, 2};
    const auto join = [](std::initializer_list<Vector> parts) {
        Vector v;
        for (const Vector &p : parts)
            v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    const std::string refusalName = "Repair Database";
    const Vector refusal{isc_arg_gds, isc_svc_in_use, isc_arg_string,
                         reinterpret_cast<ISC_STATUS>(refusalName.c_str())};
    const struct {
        const char *name;
        Vector start;
        std::vector<Vector> queries; // one a query that returned a status
        Vector whole;
    } cases[] = {
        // The start returned when the title was set; the counts came after,
        // and the first query repeats the title the start left in place.
        {"counts after the start", title, {join({title, records, pages})}, join({title, records, pages})},
        {"all at the start", join({title, pages}), {join({title, pages})}, join({title, pages})},
        {"counts in two queries", title, {join({title, records}), pages}, join({title, records, pages})},
        {"nothing at the start", {}, {title, join({records, pages})}, join({title, records, pages})},
        {"refused to start", refusal, {}, refusal},
        {"a start the queries do not repeat", title, {pages}, join({title, pages})},
        {"clean", {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fb::StatusCopy queries;
        for (const Vector &q : c.queries)
            queries.Append(Copy(q));
        const fb::StatusCopy whole = fb::StatusCopy::OfService(Copy(c.start), queries);
        EXPECT_EQ(whole.Text(), Copy(c.whole).Text());
        EXPECT_EQ(whole.Empty(), c.whole.empty());
    }
}

} // namespace
