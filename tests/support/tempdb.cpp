/*
 * Makes a temporary program folder and, unless told not to, creates the filing store's archive at
 * its database path.
 */
#include "tests/support/tempdb.h"
#include "store/createstore.h"

#include <stdexcept>

#include "platform/db/database.h"

TempProgramFolder::TempProgramFolder(bool withDatabase)
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    if (!withDatabase)
        return;
    TIBDatabase db;
    db.Path = DatabasePath();
    CreateFilingStore(db);
    db.Disconnect();
}
