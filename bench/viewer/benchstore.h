#pragma once
// The filing store the viewer benchmarks work on: a new one in a temporary
// folder (the program's folder of the viewer under test), with the cabinet,
// folder and page lists open and one cabinet, "Bench", current.
#include <QTemporaryDir>

#include <memory>

#include "platform/db/database.h"
#include "store/createstore.h"
#include "store/dmcenter.h"

class TBenchStore {
public:
    TBenchStore() : folder_(dir_.path() + QLatin1Char('/'))
    {
        {
            TIBDatabase db;
            db.Path = folder_ + QStringLiteral("TAMBRA.GDB");
            CreateFilingStore(db);
            db.Disconnect();
        }
        dm_ = std::make_unique<TdmCenter>();
        dm_->DatabasePath = folder_ + QStringLiteral("TAMBRA.GDB");
        dm_->GroupFileTable.Open();
        dm_->DocumentTable.Open();
        dm_->ImageFileTable.Open();
        dm_->GroupFileTable.Insert();
        dm_->GroupFileTableDESCRIPT->SetAsString(QStringLiteral("Bench"));
        dm_->GroupFileTable.Post();
    }

    const QString &Folder() const { return folder_; }
    TdmCenter &Dm() { return *dm_; }

private:
    QTemporaryDir dir_;
    QString folder_;
    std::unique_ptr<TdmCenter> dm_;
};
