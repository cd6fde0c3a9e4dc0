#pragma once
// Tests on a fresh archive: a temporary program folder whose TAMBRA.GDB is
// made from the schema, and the filing windows' data module (dmCenter) on it.
#include <gtest/gtest.h>

#include <QString>

#include <memory>

#include "store/dmcenter.h"
#include "tests/support/filingtables.h"
#include "tests/support/tempdb.h"

// The data module is made in SetUp (a fixture's own SetUp calls this one
// first) and destroyed in TearDown; the main window, when a test makes one,
// opens the tables itself, other tests call OpenFilingTables().
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { dm = std::make_unique<TdmCenter>(); }
    void TearDown() override { dm.reset(); }

    void OpenFilingTables() { ::OpenFilingTables(*dm, folder.DatabasePath()); }
    // A cabinet, made the current one.
    void AddCabinet(const QString &name)
    {
        dm->GroupFileTable.Insert();
        dm->GroupFileTableDESCRIPT->SetAsString(name);
        dm->GroupFileTable.Post();
    }

    TempProgramFolder folder;
    std::unique_ptr<TdmCenter> dm;
};
