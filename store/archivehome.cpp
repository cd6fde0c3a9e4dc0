/*
 * Readies the archive folder. Only the user's data folder is made, and for a local archive it gets
 * a new, empty database from CreateFilingStore when none exists yet.
 */
#include "store/archivehome.h"

#include <QDir>
#include <QFileInfo>

#include "platform/db/database.h"
#include "store/createstore.h"
#include "store/maintenance.h"

bool PrepareArchiveFolder(const QString &folder, const QString &dataFolder, bool localArchive)
{
    // cleanPath makes "dir/" and "dir" compare equal.
    if (QDir::cleanPath(folder) != QDir::cleanPath(dataFolder))
        return false;
    if (!QDir().mkpath(folder))
        throw EDatabaseError("Cannot make the folder " + folder.toStdString());
    const QString path = QDir(folder).filePath(QLatin1String(kDatabaseFileName));
    if (!localArchive || QFileInfo::exists(path))
        return false;
    TIBDatabase db;
    db.Path = path;
    CreateFilingStore(db);
    // Disconnecting leaves the new file closed before the archive is opened.
    db.Disconnect();
    return true;
}
