#include "store/createstore.h"

#include "platform/db/create.h"
#include "platform/db/database.h"
#include "schema/tambraschema.h"

#include <QFile>

void CreateFilingStore(TIBDatabase &db)
{
    CreateDatabase(db);
    try {
        db.Connect();
        ExecuteScript(db, TambraSchema());
        ExecuteScript(db, PageTextSchema());
    } catch (...) {
        // The error that stopped the creation is the one to report.
        try {
            DropDatabase(db);
        } catch (...) {
            if (db.Server.isEmpty())
                QFile::remove(db.Path); // a local file no engine could open
        }
        throw;
    }
}
