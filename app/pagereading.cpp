#include "app/pagereading.h"

#include "formats/pageimage.h"
#include "platform/db/database.h"
#include "store/dmcenter.h"
#include "store/pagereader.h"
#include "store/pagetext.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <pthread.h>
#include <sched.h>

namespace {

// The scheduler runs this thread only when nothing else wants the processor.
void LowestPriority()
{
    sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
}

} // namespace

TPageReading::TPageReading(const TdmCenter &dm, QMainWindow &window) : indicator_(new QLabel(&window))
{
    // A status bar made after the window was shown stays hidden unless shown.
    window.statusBar()->addPermanentWidget(indicator_);
    window.statusBar()->show();
    indicator_->hide();
    TIBDatabase probe; // the archive the data module connects to
    probe.Path = dm.DatabasePath;
    ApplyArchive(dm.Archive, probe);
    thread_ = std::thread(&TPageReading::Run, this, probe.Path, probe.Server, probe.UserName, probe.Password);
}

TPageReading::~TPageReading()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    delete indicator_.data();
}

void TPageReading::Show(int pagesLeft)
{
    QPointer<QLabel> label = indicator_;
    if (!label)
        return;
    QMetaObject::invokeMethod(
        label.data(),
        [label, pagesLeft] {
            if (!label)
                return;
            label->setText(QStringLiteral("อ่านข้อความในหน้า: เหลือ %1 หน้า").arg(pagesLeft));
            label->setVisible(pagesLeft > 0);
        },
        Qt::QueuedConnection);
}

void TPageReading::Run(QString path, QString server, QString user, QString password)
{
    LowestPriority();
    TIBDatabase db;
    db.Path = path;
    db.Server = server;
    db.UserName = user;
    db.Password = password;
    try {
        if (!HasPageTextTables(db))
            UpgradePageTextTables(db);
        try {
            RewriteEarlierKeys(db); // once an archive; a look at one number after that
        } catch (const std::exception &e) {
            // Another desk rewriting them at the same moment, or a server user
            // without the right to use the generator: reading goes on, and so
            // does the search, without those pages' newer keys.
            qWarning("Borvane: older index keys are not rewritten yet: %s", e.what());
        }
        TOcrEngine engine;
        TPageReader reader(db, engine, PageImageFromBytes, DeskName());
        while (!stop_) {
            Show(TPageReader::PagesLeft(db));
            TPageReader::TOutcome outcome = reader.ReadNext(&stop_);
            if (outcome == TPageReader::TOutcome::NoneLeft || outcome == TPageReader::TOutcome::Failed) {
                if (outcome == TPageReader::TOutcome::NoneLeft)
                    Show(0);
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait_for(lock, std::chrono::seconds(kRestSeconds), [this] { return stop_.load(); });
            }
        }
    } catch (const std::exception &e) {
        // No page text on this archive for this user (or no OCR data): the
        // windows work as before and search says it is unavailable.
        qWarning("Borvane: pages are not read: %s", e.what());
    }
    try {
        db.Disconnect();
    } catch (...) {
    }
}
