/*
 * Runs the text search window. Typing restarts a single-shot pause timer. SearchNow, reached from
 * that timer, Enter or the exact box, stamps the query with a new generation and makes it the one
 * pending request for the worker thread. The worker uses its own connection: it searches, joins
 * each hit to its folder's group and password flag, counts unread pages, and posts the answer to
 * the GUI thread. There Show drops any answer whose generation is no longer current. FillRows
 * draws the hits, hiding guarded folders' text until OpenHit has taken their password.
 */
#include "app/textsearchform.h"

#include "app/mainform.h"
#include "app/snippetmarks.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "store/dmcenter.h"
#include "store/pagereader.h"
#include "store/sqlrows.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Column indexes of the result grid; colColumns is the count, so it must stay last.
enum Column { colCabinet, colFolder, colPage, colCount, colSnippet, colColumns };
} // namespace

TTextSearchForm::TTextSearchForm(TMainForm &main)
    : QWidget(&main, Qt::Window), main_(main), pause_(new QTimer(this))
{
    setObjectName(QStringLiteral("TextSearchForm"));
    setWindowTitle(QStringLiteral("ค้นหาข้อความในหน้าเอกสาร"));
    resize(900, 480);

    QueryEdit = new QLineEdit(this);
    QueryEdit->setObjectName(QStringLiteral("QueryEdit"));
    QueryEdit->setPlaceholderText(QStringLiteral("พิมพ์คำที่ต้องการค้นหา"));
    QueryEdit->setClearButtonEnabled(true);
    ExactBox = new QCheckBox(QStringLiteral("ตรงตามวรรณยุกต์"), this);
    ExactBox->setObjectName(QStringLiteral("ExactBox"));
    ExactBox->setToolTip(QStringLiteral("ค้นหาโดยถือวรรณยุกต์และเครื่องหมายบนล่างตามที่พิมพ์"));

    ResultGrid = new QTableWidget(0, colColumns, this);
    ResultGrid->setObjectName(QStringLiteral("ResultGrid"));
    ResultGrid->setHorizontalHeaderLabels({QStringLiteral("ตู้เอกสาร"), QStringLiteral("แฟ้มเอกสาร"),
                                           QStringLiteral("หน้า"), QStringLiteral("พบ (ครั้ง)"),
                                           QStringLiteral("ข้อความ")});
    ResultGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ResultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultGrid->verticalHeader()->hide();
    ResultGrid->horizontalHeader()->setStretchLastSection(true);
    ResultGrid->setColumnWidth(colCabinet, 150);
    ResultGrid->setColumnWidth(colFolder, 170);
    ResultGrid->setColumnWidth(colPage, 50);
    ResultGrid->setColumnWidth(colCount, 70);

    StatusLbl = new QLabel(this);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    StatusLbl->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("คำค้นหา"), this));
    top->addWidget(QueryEdit, 1);
    top->addWidget(ExactBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ResultGrid, 1);
    layout->addWidget(StatusLbl);

    pause_->setSingleShot(true);
    pause_->setInterval(kPauseMs);
    connect(pause_, &QTimer::timeout, this, [this] { SearchNow(); });
    connect(QueryEdit, &QLineEdit::textEdited, this, [this] {
        StatusLbl->setText(QStringLiteral("กำลังค้นหา ..."));
        pause_->start();
    });
    connect(QueryEdit, &QLineEdit::returnPressed, this, [this] { SearchNow(); });
    connect(ExactBox, &QCheckBox::toggled, this, [this] { SearchNow(); });
    // Enter and a double-click (the view's activation) open the page.
    connect(ResultGrid, &QTableWidget::activated, this, [this](const QModelIndex &at) { OpenHit(at.row()); });

    // The connection details are copied into plain strings and passed by value, so the worker
    // opens a separate TIBDatabase from them rather than using the data module's.
    TIBDatabase probe; // the archive the data module connects to
    probe.Path = dmCenter->DatabasePath;
    ApplyArchive(dmCenter->Archive, probe);
    thread_ = std::thread(&TTextSearchForm::Run, this, probe.Path, probe.Server, probe.UserName, probe.Password);
}

TTextSearchForm::~TTextSearchForm()
{
    {
        // stop_ is set under the mutex, so the worker cannot test its predicate, miss the change
        // and then sleep. The join then waits for any search in progress to post its answer before
        // the widgets go.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TTextSearchForm::SearchNow()
{
    pause_->stop();
    QString query = QueryEdit->text().trimmed();
    TMatchMode mode = ExactBox->isChecked() ? TMatchMode::Exact : TMatchMode::Loose;
    // The generation is bumped even for an empty query, so an answer still coming for an older
    // query is discarded when it arrives.
    ++generation_;
    if (query.isEmpty()) {
        hits_.clear();
        shownQuery_.clear();
        FillRows();
        StatusLbl->clear();
        return;
    }
    StatusLbl->setText(QStringLiteral("กำลังค้นหา ..."));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = TRequest{generation_, query, mode}; // replaces one not yet started
    }
    wake_.notify_all();
}

void TTextSearchForm::Run(QString path, QString server, QString user, QString password)
{
    TIBDatabase db;
    db.Path = path;
    db.Server = server;
    db.UserName = user;
    db.Password = password;
    for (;;) {
        TRequest request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Sleeps until a request is pending or the form is closing. A stop wins over a pending
            // request, so the loop ends without running it.
            wake_.wait(lock, [this] { return stop_ || pending_; });
            if (stop_)
                break;
            // The request is taken and pending_ cleared under the lock, so SearchNow can queue the
            // next one while this one runs.
            request = *pending_;
            pending_.reset();
        }
        TAnswer answer;
        try {
            // A common word may be on thousands of pages: the best ones are
            // listed, and the status says how many there are in all.
            constexpr int kListedPages = 200;
            std::vector<TSearchHit> pages =
                SearchPageText(db, request.Query, request.Mode, kListedPages, &answer.Total);
            // Folder data comes from one query over all documents, run only when there are hits. A
            // hit whose DOCNO is absent gets QMap::value's default: group 0, not guarded.
            QMap<int, std::pair<int, bool>> folders; // DOCNO: GROUPID, guarded
            if (!pages.empty())
                for (const fb::Values &r :
                     SelectRows(db, QStringLiteral("SELECT DOCNO, GROUPID, ISPASSWD FROM DOCUMENT")))
                    folders.insert(r[0].toInt(), {r[1].toInt(), r[2].toString() == QLatin1String("Y")});
            for (TSearchHit &page : pages) {
                auto folder = folders.value(page.DocNo);
                answer.Hits.push_back(THit{std::move(page), folder.first, folder.second});
            }
            // The unread page count lets the status warn that results may be incomplete.
            answer.PagesLeft = TPageReader::PagesLeft(db);
        } catch (const std::exception &e) {
            answer.Error = QString::fromUtf8(e.what());
        }
        // The answer is moved into a queued call, so Show and every widget change happen on the
        // form's own thread.
        QMetaObject::invokeMethod(
            this,
            [this, request, answer = std::move(answer)]() mutable {
                Show(request.Generation, request.Query, request.Mode, std::move(answer));
            },
            Qt::QueuedConnection);
    }
    try {
        db.Disconnect();
    } catch (...) {
    }
}

void TTextSearchForm::Show(int generation, const QString &query, TMatchMode mode, TAnswer answer)
{
    if (generation != generation_)
        return; // a newer query is on its way
    // Hits and the shown query and mode are replaced together, so FillRows marks each snippet with
    // the query that produced it.
    hits_ = std::move(answer.Hits);
    shownQuery_ = query;
    shownMode_ = mode;
    // Only a search that succeeded is stored in the main form as the last query.
    if (answer.Error.isEmpty()) {
        main_.LastSearchQuery = query;
        main_.LastSearchMode = mode;
    }
    FillRows();
    if (!answer.Error.isEmpty()) {
        StatusLbl->setText(QStringLiteral("ค้นหาไม่ได้: %1").arg(answer.Error));
        return;
    }
    QString status = hits_.empty() ? QStringLiteral("ไม่พบ \"%1\" ในหน้าเอกสารใด").arg(query)
                                   : QStringLiteral("พบใน %1 หน้า").arg(answer.Total);
    // Total counts every matching page, while hits_ holds at most the 200 listed. For example, 350
    // matching pages give a count of 350 plus a note that 200 are shown.
    if (answer.Total > int(hits_.size()))
        status += QStringLiteral(" (แสดง %1 หน้าที่พบมากที่สุด)").arg(hits_.size());
    if (answer.PagesLeft > 0)
        status += QStringLiteral(" (ผลอาจยังไม่ครบ: ยังมี %1 หน้ารออ่านข้อความ)").arg(answer.PagesLeft);
    StatusLbl->setText(status);
}

void TTextSearchForm::FillRows()
{
    // clearContents drops the old items and cell widgets. The rows are rebuilt from hits_ every
    // time, which is how unlocking a folder redraws its snippet.
    ResultGrid->clearContents();
    ResultGrid->setRowCount(int(hits_.size()));
    for (int row = 0; row < int(hits_.size()); ++row) {
        const THit &hit = hits_[row];
        auto cell = [&](int column, const QString &text) {
            auto *item = new QTableWidgetItem(text);
            if (column == colPage || column == colCount)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ResultGrid->setItem(row, column, item);
        };
        cell(colCabinet, hit.Page.Cabinet);
        cell(colFolder, hit.Page.Folder);
        cell(colPage, QString::number(hit.Page.PageInFolder));
        cell(colCount, QString::number(hit.Page.Score));
        auto *snippet = new QLabel;
        // A guarded folder's snippet stays hidden until its DOCNO is in unlocked_, which only
        // OpenHit fills.
        if (hit.Guarded && !unlocked_.contains(hit.Page.DocNo)) {
            snippet->setText(QStringLiteral("<i>แฟ้มนี้มีรหัสผ่าน: ใส่รหัสผ่านเพื่อดูข้อความ</i>"));
        } else {
            snippet->setText(MarkedSnippet(hit.Page.Snippet, shownQuery_, shownMode_));
        }
        snippet->setTextFormat(Qt::RichText);
        snippet->setContentsMargins(4, 0, 4, 0);
        ResultGrid->setCellWidget(row, colSnippet, snippet);
    }
    if (!hits_.empty())
        ResultGrid->selectRow(0);
}

void TTextSearchForm::OpenHit(int row)
{
    if (row < 0 || row >= int(hits_.size()))
        return;
    Guarded([&] {
        const THit hit = hits_[row];
        TdmCenter &dm = *dmCenter;
        // The group and the document are located before any password is asked, so a folder that
        // has since gone is reported without asking for it.
        if (!dm.GroupFileTable.Locate(QStringLiteral("GROUPID"), hit.GroupId)
            || !dm.DocumentTable.Locate(QStringLiteral("DOCNO"), hit.Page.DocNo)) {
            ShowMessage(QStringLiteral("ไม่พบแฟ้มเอกสารนี้แล้ว"));
            return;
        }
        if (hit.Guarded && !unlocked_.contains(hit.Page.DocNo)) {
            // If the password is not given, nothing opens and the folder stays locked.
            if (!main_.FolderPasswordGiven())
                return;
            unlocked_.insert(hit.Page.DocNo);
            // Redrawing reveals the unlocked snippet. FillRows selects row 0, so the clicked row
            // is selected again afterwards.
            FillRows();
            ResultGrid->selectRow(row);
        }
        if (!dm.ImageFileTable.Locate(QStringLiteral("PAGENO"), hit.Page.PageNo)) {
            ShowMessage(QStringLiteral("ไม่พบหน้านี้แล้ว"));
            return;
        }
        // The viewer callback runs only when set; the Refresh after it runs either way.
        if (main_.OpenPageViewer)
            main_.OpenPageViewer();
        dm.DocumentTable.Refresh();
    });
}

// ---------------------------------------------------------------- main window

void TMainForm::mnuFindTextClick()
{
    TTextSearchForm *form = nullptr; // one window for the run: it keeps the passwords given
    // The window is looked for among the main form's children, since it is created with the main
    // form as parent; the last match wins.
    for (QObject *child : children())
        if (auto *f = dynamic_cast<TTextSearchForm *>(child))
            form = f;
    if (!form)
        form = new TTextSearchForm(*this);
    form->show();
    form->raise();
    form->activateWindow();
    form->QueryEdit->setFocus();
}
