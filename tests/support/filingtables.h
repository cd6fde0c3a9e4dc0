#pragma once
#include <QString>

class TdmCenter;

// Opens the cabinet, folder and page tables of the data module's archive, as
// the main window does when it starts.
void OpenFilingTables(TdmCenter &dm);
// The same on the embedded archive at databasePath.
void OpenFilingTables(TdmCenter &dm, const QString &databasePath);
