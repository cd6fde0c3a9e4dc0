/*
 * Opens the data module's cabinet, folder and page tables, first pointing it at an archive when a
 * path is given.
 */
#include "tests/support/filingtables.h"

#include "store/dmcenter.h"

void OpenFilingTables(TdmCenter &dm)
{
    dm.GroupFileTable.Open();
    dm.DocumentTable.Open();
    dm.ImageFileTable.Open();
}

void OpenFilingTables(TdmCenter &dm, const QString &databasePath)
{
    dm.DatabasePath = databasePath;
    OpenFilingTables(dm);
}
