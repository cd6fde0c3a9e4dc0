#pragma once
// The engine's validation of a whole archive (what `gfix -v -full -n` does:
// it reads and changes nothing), read into what an administrator needs: the
// errors, and how much space orphan pages hold. A process killed while it
// stored a large page leaves pages the engine had taken but never linked in;
// they hold space until a backup and restore rebuilds the archive
// (docs/administration.md).
#include <QString>
#include <QStringList>

#include "store/maintenance.h"

struct TValidationResult {
    QStringList Report;        // the service's own lines
    QStringList Errors;        // "Number of record level errors : 2", one a kind found
    qint64 PageWarnings = 0;   // orphan pages (the engine's page warnings)
    qint64 PageSize = 0;       // bytes
    qint64 OrphanBytes() const { return PageWarnings * PageSize; }
    bool Clean() const { return Errors.isEmpty(); }
};

// Reads the validation summary out of the service's report lines.
TValidationResult ValidationFromReport(const QStringList &lines);

// Validates db's database (db.Path on db.Server) through the validation
// service; loginParams log in to the service. The database must not be in
// use by anyone else. Raises EDatabaseError when the engine cannot run it.
TValidationResult ValidateArchive(const TIBDatabase &db, const QStringList &loginParams, const TServiceReport &report);
