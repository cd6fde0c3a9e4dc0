#pragma once
// Readying the folder a run keeps its archive files in (ArchiveFolder in
// platform/db/archive.h) before anything opens the archive.
#include <QString>

// When folder is the user's data folder (dataFolder), makes it, and for a
// local archive makes a new, empty TAMBRA.GDB there from the schema the first
// time. Any other folder is left as it is: the program's folder or a folder
// the settings name holds its archive already, or the engine reports it
// missing (a folder on a disk that is not mounted must not get a new, empty
// archive). Returns true when it made a new archive. Raises EDatabaseError
// when the folder cannot be made, and the engine's error when the archive
// cannot.
bool PrepareArchiveFolder(const QString &folder, const QString &dataFolder, bool localArchive);
