#pragma once
// A filing store with one cabinet and one folder of pages, the formats
// registered, and helpers to put pages in and look at what the viewer shows.
#include <QFile>

#include <memory>

#include "formats/bitmapgraphic.h"
#include "formats/formats.h"
#include "imageview/imagescrollbox.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/idleslot.h"
#include "scan/scanner.h"
#include "store/dmcenter.h"
#include "tests/imageview/multibmp.h"
#include "tests/support/archivetest.h"
#include "tests/ui/uitest.h"
#include "viewer/viewform.h"

class ViewerTest : public ArchiveTest {
protected:
    void SetUp() override
    {
        RegisterStartupFormats();
        RegisterMultiBmp();
        ArchiveTest::SetUp();
        OpenFilingTables();
        AddCabinet(QStringLiteral("Cabinet"));
        dm->DocumentTable.Insert();
        dm->DocumentTableDESCRIPT->SetAsString(QStringLiteral("Letters"));
        dm->DocumentTableISPASSWD->SetAsString(QStringLiteral("N"));
        dm->DocumentTable.Post();
    }
    void TearDown() override
    {
        viewer.reset();
        ArchiveTest::TearDown();
        UnregisterFormats();
    }

    // Stores `page` straight into the folder, as a BMP as pages are kept.
    void StorePage(const TDibGraphic &page)
    {
        TMemoryStream bmp;
        WriteBmp(page, bmp);
        dm->ImageFileTable.Append();
        dm->ImageFileTableIMAGES->SetAsBytes(QByteArray(reinterpret_cast<const char *>(bmp.Memory()), bmp.Size()));
        dm->ImageFileTable.Post();
    }
    // Stores a page with the given mark straight into the folder.
    void AddPage(int mark, int w = 40, int h = 30)
    {
        TDibGraphic page;
        MakeMarkedPage(page, w, h, mark);
        StorePage(page);
    }
    // The folder holds `page`; the viewer shows it with the row in editing.
    TViewForm &EditPage(const TDibGraphic &page)
    {
        StorePage(page);
        TViewForm &v = Open();
        v.wwDBNavigator1->BtnClick(nbEdit);
        Idle();
        return v;
    }
    // The viewer on a new page of the folder, the scanner library beside the
    // program, set to scan a small grey page without the scanner's window.
    TViewForm &OpenNewPageToScan()
    {
        EXPECT_TRUE(QFile::copy(QStringLiteral(BORVANE_BIN_DIR "/") + QString::fromLatin1(TScanner::kTwainLibraryName),
                                folder.Path() + QString::fromLatin1(TScanner::kTwainLibraryName)));
        TViewForm &v = Open();
        v.wwDBNavigator1->BtnClick(nbInsert);
        v.Scanner->ShowUI = false;
        v.Scanner->ImageType = ifGray256;
        v.Scanner->XResolution = 100;
        v.Scanner->YResolution = 100;
        return v;
    }
    TViewForm &Open(const QStringList &arguments = {QStringLiteral("borvane")})
    {
        viewer = std::make_unique<TViewForm>(folder.Path(), nullptr, arguments);
        return *viewer;
    }
    TDibGraphic &Shown() { return *viewer->ImageScrollBox->Graphic(); }
    void Idle()
    {
        bool done = false;
        viewer->ApplicationIdle(done);
    }
    int Pages() { return CountRows(dm->dbTambra, QStringLiteral("SELECT COUNT(*) FROM IMAGEFILE")); }
    QString TempBmp() const { return folder.Path() + QStringLiteral("temp.BMP"); }
    QString Write(const char *name, std::vector<int> marks)
    {
        std::vector<TDibGraphic> pages(marks.size());
        std::vector<const TDibGraphic *> ptrs;
        for (size_t i = 0; i < marks.size(); ++i) {
            MakeMarkedPage(pages[i], 40, 30, marks[i]);
            ptrs.push_back(&pages[i]);
        }
        const QString path = folder.Path() + QString::fromLatin1(name);
        WriteMultiBmp(path, ptrs);
        return path;
    }
    QString WriteBmpFile(const char *name, int mark, int w = 40, int h = 30)
    {
        TDibGraphic page;
        MakeMarkedPage(page, w, h, mark);
        TMemoryStream bmp;
        WriteBmp(page, bmp);
        const QString path = folder.Path() + QString::fromLatin1(name);
        bmp.SaveToFile(path);
        return path;
    }

    BoxRecorder boxes;
    std::unique_ptr<TViewForm> viewer;
};
