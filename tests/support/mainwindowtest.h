#pragma once
// Tests of the main window on a fresh archive: the window opens the
// archive's filing tables as it does when the program starts.
#include <memory>

#include "app/mainform.h"
#include "tests/support/archivetest.h"

class MainWindowTest : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        form = std::make_unique<TMainForm>(folder.Path());
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        ArchiveTest::TearDown();
    }

    std::unique_ptr<TMainForm> form;
};
