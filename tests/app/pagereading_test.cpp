// The program's background reading of pages, on a real embedded archive: the
// pages get their text while the window stays live, the status bar counts
// the pages left, and closing stops the reading at once; the rest is read
// at the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

#include "app/pagereading.h"
#include "formats/pageimage.h"
#include "store/addpages.h"
#include "store/dmcenter.h"
#include "store/pagereader.h"
#include "tests/support/textimage.h"
#include "tests/support/tempdb.h"

namespace {

QByteArray PageBytes(const QString &line)
{
    TDibGraphic page;
    page.Assign(RenderTextImage({line}, 900));
    return PageImageBytes(page);
}

int PagesLeft(const QString &path)
{
    TIBDatabase db;
    db.Path = path;
    int left = TPageReader::PagesLeft(db);
    db.Disconnect();
    return left;
}

// Runs the event loop until done() or a generous limit (a slow machine
// reads slowly; this is no speed check). Between two looks the loop rests,
// so that the worker, which runs only on an otherwise idle processor, is
// not kept from reading by the test itself.
template <class F> bool WaitFor(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 240000) {
        QEventLoop rest;
        QTimer::singleShot(50, &rest, &QEventLoop::quit);
        rest.exec();
    }
    return done();
}

// Whether the indicator was ever shown saying how many pages are left. Seen
// as it is shown, not by looking now and then: the window may get the count
// and the word that none is left in one go, and never be looked at between.
class TShownCount : public QObject {
public:
    bool Counted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *label = qobject_cast<QLabel *>(watched))
                Counted |= label->text().contains(QStringLiteral("เหลือ"));
        return false;
    }
};

TEST(PageReading, ReadsInTheBackgroundCountsAndStopsWhenClosed)
{
    TempProgramFolder folder;
    {
        TIBDatabase db;
        db.Path = folder.DatabasePath();
        int doc = FindOrCreateFolder(db, QStringLiteral("ตู้"), QStringLiteral("แฟ้ม"));
        for (const char *line : {"สงขลา one", "ระยอง two"})
            AddPageImage(db, doc, PageBytes(QString::fromUtf8(line)));
        db.Disconnect();
    }
    TdmCenter dm;
    dm.DatabasePath = folder.DatabasePath();
    QMainWindow window;
    window.show();
    {
        // Closed at once: the worker is stopped while it starts or reads.
        TPageReading reading(dm, window);
    }
    EXPECT_GT(PagesLeft(folder.DatabasePath()), 0);
    {
        TPageReading reading(dm, window); // the next start reads the rest
        QLabel *indicator = window.statusBar()->findChild<QLabel *>();
        ASSERT_TRUE(indicator);
        TShownCount shown; // every label of the program, whichever the indicator is
        qApp->installEventFilter(&shown);
        shown.Counted = indicator->isVisible() && indicator->text().contains(QStringLiteral("เหลือ"));
        EXPECT_TRUE(WaitFor([&] { return PagesLeft(folder.DatabasePath()) == 0; }));
        // The worker sends the count to the window before it reads a page, but
        // one look at the archive may take longer than reading both small
        // pages (a new connection to the engine now and then waits a second),
        // so the count may still be on its way: the window takes what it was
        // sent before the pages were read, then we judge what it showed.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(shown.Counted) << "the status bar never said how many pages were left";
        qApp->removeEventFilter(&shown);
        EXPECT_TRUE(WaitFor([&] { return !indicator->isVisible(); })) << "indicator still shown with no page left";
    }
}

} // namespace
