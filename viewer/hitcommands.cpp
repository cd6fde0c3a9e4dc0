// The page viewer's Find menu: the words of the last search marked on the
// page, F3 / Shift+F3 from one to the next across the folder's pages, and
// the text read on the page, read now on request.
#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>

#include <atomic>
#include <climits>
#include <optional>
#include <thread>

#include "formats/pageimage.h"
#include "image/waitcursor.h"
#include "imageview/imagescrollbox.h"
#include "ocr/ocrengine.h"
#include "ocr/querymatch.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "store/dmcenter.h"
#include "store/pagereader.h"
#include "store/pagetext.h"
#include "viewer/hitboxes.h"
#include "viewer/pagetextform.h"
#include "viewer/viewform.h"

namespace {

// The page row the viewer stands on, when it is a stored page.
std::optional<std::pair<int, int>> CurrentPage()
{
    TdmCenter &dm = *dmCenter;
    const TIBQuery &pages = dm.ImageFileTable;
    // A closed or empty page table gives nothing, and so does a row being inserted, which is not
    // yet a stored page.
    if (!pages.Active() || pages.IsEmpty() || pages.State() == dsInsert)
        return std::nullopt;
    // Gives (DOCNO, PAGENO), the pair that ReadPageText and StorePageText take.
    return std::make_pair(int(dm.ImageFileTableDOCNO->AsInteger()), int(dm.ImageFileTablePAGENO->AsInteger()));
}

// Whether the words were read from the image the row holds now.
bool ReadFromStoredImage(const TPageText &text)
{
    // Words not marked Stale fit as they are. Stale ones still fit when the sum stored with them
    // equals PageImageSum of the image bytes in the current row.
    return !text.Stale || text.ImageSum == PageImageSum(dmCenter->ImageFileTableIMAGES->AsBytes());
}

QString Quoted(const QString &query) { return QStringLiteral("\"%1\"").arg(query); }

} // namespace

void TViewForm::BuildFindMenu()
{
    FindMenu = MainMenu->addMenu(QStringLiteral("&Search"));
    FindMenu->setObjectName(QStringLiteral("FindMenu"));
    // Builds one action with an object name and an optional shortcut (an empty key sequence sets
    // none), and calls the handler on this form through Guarded.
    auto add = [this](const char *name, const QString &text, void (TViewForm::*handler)(), const QKeySequence &key) {
        QAction *a = FindMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
        return a;
    };
    NextHitMenu = add("NextHitMenu", QStringLiteral("Find &Next"), &TViewForm::NextHitMenuClick,
                      QKeySequence(Qt::Key_F3));
    PriorHitMenu = add("PriorHitMenu", QStringLiteral("Find &Previous"), &TViewForm::PriorHitMenuClick,
                       QKeySequence(Qt::SHIFT | Qt::Key_F3));
    FindMenu->addSeparator();
    PageTextMenu = add("PageTextMenu", QStringLiteral("Page &Text ..."), &TViewForm::PageTextMenuClick,
                       QKeySequence(Qt::CTRL | Qt::Key_T));
}

void TViewForm::SetSearch(const QString &query, TMatchMode mode)
{
    // The query is kept trimmed, so a query of only spaces counts as no search. Old marks go at
    // once, and new ones are drawn only for a stored page that is not being edited.
    SearchQuery = query.trimmed();
    SearchMode = mode;
    DropPageHits();
    if (CurrentPage() && !Editing())
        ShowPageHits();
}

void TViewForm::DropPageHits()
{
    ImageScrollBox->SetMarkedBoxes({});
    HitLbl->clear();
}

void TViewForm::ShowPageHits()
{
    // Clears first, so every early return below leaves the page unmarked with at most one message.
    DropPageHits();
    const auto page = CurrentPage();
    if (SearchQuery.isEmpty() || !page)
        return;
    // Marking is a help: a store that cannot say where the words are leaves
    // the page shown without them.
    try {
        const std::optional<TPageText> text = ReadPageText(dmCenter->dbTambra, page->first, page->second);
        // No stored text means the page has not been read, so the label says so and nothing is
        // marked.
        if (!text) {
            HitLbl->setText(QStringLiteral("หน้านี้ยังไม่ได้อ่านข้อความ"));
            return;
        }
        std::vector<QRect> boxes = MatchingWordBoxes(text->Words, SearchQuery, SearchMode);
        if (boxes.empty()) {
            HitLbl->setText(QStringLiteral("ไม่พบ %1 ในหน้านี้").arg(Quoted(SearchQuery)));
            return;
        }
        // Checked after matching, so a page without matches reports none even if its image
        // changed, but matches are never drawn over an image other than the one read.
        if (!ReadFromStoredImage(*text)) {
            HitLbl->setText(QStringLiteral("ภาพหน้านี้เปลี่ยนไปหลังอ่านข้อความ จึงไม่แสดงคำที่พบ"));
            return;
        }
        const int count = int(boxes.size());
        ImageScrollBox->SetMarkedBoxes(std::move(boxes));
        HitLbl->setText(QStringLiteral("พบ %1 %2 แห่งในหน้านี้").arg(Quoted(SearchQuery)).arg(count));
    } catch (const std::exception &e) {
        HitLbl->setText(QStringLiteral("แสดงคำที่พบไม่ได้: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TViewForm::FollowPageHits(const TImageTransform &transform, QSize before)
{
    const std::vector<QRect> &marks = ImageScrollBox->MarkedBoxes();
    // With nothing marked there is nothing to move, and the label is left as it is.
    if (marks.empty())
        return;
    const TDibGraphic *shown = ImageScrollBox->Graphic();
    // The current mark index is handed back with the moved boxes.
    const int current = ImageScrollBox->CurrentMark();
    // The shown graphic already holds the command's result, so its size is the size after, while
    // before is passed in by the caller.
    if (auto moved = BoxesAfter(transform, before, QSize(shown->Width(), shown->Height()), marks)) {
        ImageScrollBox->SetMarkedBoxes(std::move(*moved), current);
        return;
    }
    // Clears the marks and label, then explains in the label why the marks are gone.
    DropPageHits();
    HitLbl->setText(QStringLiteral("ภาพเปลี่ยนไปจนบอกตำแหน่งคำที่พบไม่ได้ จึงไม่แสดง"));
}

void TViewForm::NextHitMenuClick() { MoveToHit(+1); }
void TViewForm::PriorHitMenuClick() { MoveToHit(-1); }

void TViewForm::MoveToHit(int step)
{
    if (SearchQuery.isEmpty()) {
        HitLbl->setText(QStringLiteral("ยังไม่ได้ค้นหาข้อความ: ค้นหาได้ที่ \"ค้นหาข้อความในหน้าเอกสาร ...\" ในหน้าต่างหลัก"));
        return;
    }
    // The next word on this page, if any.
    const int marks = int(ImageScrollBox->MarkedBoxes().size());
    const int current = ImageScrollBox->CurrentMark();
    // With no current mark, Next starts at the first word and Previous at the last. Otherwise it
    // moves by step. With 3 marks, current 2 and step +1, next is 3, which is outside 0..2, so the
    // search moves on to other pages. With no marks at all, next is 0 or -1, also outside.
    const int next = current < 0 ? (step > 0 ? 0 : marks - 1) : current + step;
    // Makes the mark current, scrolls it into view and writes its 1-based position out of the
    // page's count.
    auto select = [this](int index) {
        ImageScrollBox->SetCurrentMark(index);
        ImageScrollBox->ScrollToImageRect(ImageScrollBox->MarkedBoxes()[index]);
        HitLbl->setText(QStringLiteral("คำที่พบ %1 จาก %2 แห่งในหน้านี้")
                            .arg(index + 1)
                            .arg(ImageScrollBox->MarkedBoxes().size()));
    };
    if (next >= 0 && next < marks) {
        select(next);
        return;
    }
    // Then the folder's other pages with the words, in page order.
    if (Editing()) {
        HitLbl->setText(QStringLiteral("หน้านี้ยังแก้ไขอยู่: บันทึกหรือยกเลิกก่อนไปหน้าอื่น"));
        return;
    }
    TdmCenter &dm = *dmCenter;
    const int docNo = int(dm.DocumentTableDOCNO->AsInteger());
    std::vector<int> pages;
    // Keeps the pages whose stored words match; every step rereads the words of the whole folder.
    for (const TPageText &text : ReadFolderPageText(dm.dbTambra, docNo))
        if (!MatchingWordBoxes(text.Words, SearchQuery, SearchMode).empty())
            pages.push_back(text.PageNo);
    if (pages.empty()) {
        HitLbl->setText(QStringLiteral("ไม่พบ %1 ในหน้าใดของแฟ้มนี้").arg(Quoted(SearchQuery)));
        return;
    }
    const auto here = CurrentPage();
    // Off a stored page, Next measures from 0 and Previous from INT_MAX, so the loops pick from
    // the ends.
    const int at = here ? here->second : (step > 0 ? 0 : INT_MAX);
    std::optional<int> target;
    // Next takes the first matching page above this one, Previous the last below it. From page 5
    // on pages {2, 5, 9}, Next gives 9 and Previous gives 2.
    if (step > 0) {
        for (int p : pages)
            if (p > at) {
                target = p;
                break;
            }
    } else {
        for (auto p = pages.rbegin(); p != pages.rend(); ++p)
            if (*p < at) {
                target = *p;
                break;
            }
    }
    QString wrapped;
    // Past either end it wraps to the other end and keeps a prefix for the label. From page 9 on
    // {2, 5, 9}, Next finds nothing above and goes to 2.
    if (!target) {
        target = step > 0 ? pages.front() : pages.back();
        wrapped = step > 0 ? QStringLiteral("ถึงหน้าสุดท้ายที่พบแล้ว กลับไปเริ่มที่หน้าแรกที่พบ: ")
                           : QStringLiteral("ถึงหน้าแรกที่พบแล้ว กลับไปเริ่มที่หน้าสุดท้ายที่พบ: ");
    }
    // When the target is this page, as when it is the only matching page, nothing moves and the
    // first or last mark is selected again.
    if (!here || *target != here->second) {
        // A page gone from the table since its words were read fails to locate, and the label says
        // so.
        if (!dm.ImageFileTable.Locate(QStringLiteral("PAGENO"), *target)) {
            HitLbl->setText(QStringLiteral("ไม่พบหน้านี้แล้ว"));
            return;
        }
        // Becoming current has shown the page and its marks.
    }
    const int count = int(ImageScrollBox->MarkedBoxes().size());
    // With no marks, select would index an empty list.
    if (count == 0)
        return; // the page's image changed since it was read: said by ShowPageHits
    select(step > 0 ? 0 : count - 1);
    // select has just written the position label, and the wrap note, empty unless the search
    // wrapped, goes in front of it.
    HitLbl->setText(wrapped + HitLbl->text());
}

// ---------------------------------------------------------------- page text

void TViewForm::PageTextMenuClick()
{
    const auto page = CurrentPage();
    if (!page) {
        ShowMessage(QStringLiteral("ยังไม่มีหน้าเอกสารที่จัดเก็บไว้"));
        return;
    }
    TdmCenter &dm = *dmCenter;
    std::optional<TPageText> text = ReadPageText(dm.dbTambra, page->first, page->second);
    // Text is only ever read for the stored image, so an unread page is offered a read after the
    // edit check.
    if (!text) {
        // What is read is stored for the stored image: an image being
        // changed is stored (or dropped) first.
        if (Editing()) {
            ShowMessage(QStringLiteral("หน้านี้ยังไม่ได้อ่านข้อความ\rบันทึกหรือยกเลิกการแก้ไขก่อน จึงจะอ่านได้"));
            return;
        }
        if (MessageDlg(QStringLiteral("หน้านี้ยังไม่ได้อ่านข้อความ\rต้องการให้อ่านเดี๋ยวนี้หรือไม่"), mtConfirmation,
                       {mrYes, mrNo})
            != mrYes)
            return;
        // ReadPageNow has already reported a failure, and a stop needs no message, so either ends
        // here without the dialog.
        if (!ReadPageNow())
            return;
        // Reads back from the store, so the dialog shows what was stored, with its engine,
        // languages and sum.
        text = ReadPageText(dm.dbTambra, page->first, page->second);
        if (!text)
            return;
        // The new words may hold matches for the current search, so the marks are redrawn unless
        // the page is being edited.
        if (!Editing())
            ShowPageHits();
    }
    QString note = QStringLiteral("อ่านด้วย %1 (%2)").arg(text->Engine, text->Languages);
    // The stale-image note takes precedence over the empty-text note.
    if (!ReadFromStoredImage(*text))
        note = QStringLiteral("ภาพหน้านี้เปลี่ยนไปหลังอ่านข้อความ ข้อความอาจไม่ตรงกับภาพ จะอ่านใหม่ภายหลัง");
    else if (text->Text.trimmed().isEmpty())
        note = QStringLiteral("อ่านหน้านี้แล้ว แต่ไม่พบข้อความ");
    TPageTextForm form(dm.DocumentTableDESCRIPT->AsString(), text->Text, note, this);
    form.exec();
}

bool TViewForm::ReadPageNow()
{
    const auto page = CurrentPage();
    if (!page)
        return false;
    TdmCenter &dm = *dmCenter;
    // The bytes are kept because their sum is stored with the words, tying the text to this image.
    const QByteArray bytes = dm.ImageFileTableIMAGES->AsBytes();
    std::unique_ptr<TDibGraphic> image;
    {
        TWaitCursor wait;
        // Decoded on this thread under a wait cursor, before the worker starts.
        image = PageImageFromBytes(bytes);
    }

    // The engine runs on a thread of its own (loading it alone takes a
    // second), while a busy window keeps the viewer answering and can stop it.
    QProgressDialog busy(QStringLiteral("กำลังอ่านข้อความในหน้านี้ ..."), QStringLiteral("หยุด"), 0, 0, this);
    busy.setObjectName(QStringLiteral("ReadingPageDlg"));
    busy.setWindowTitle(QStringLiteral("อ่านข้อความ"));
    busy.setWindowModality(Qt::WindowModal);
    busy.setMinimumDuration(0);
    // stop, result and error are shared with the worker by reference. The worker writes result or
    // error, and this thread reads them only after join.
    std::atomic<bool> stop{false};
    std::optional<TOcrResult> result;
    QString error;
    QEventLoop loop;
    // Stop only raises the flag. The engine receives &stop, and the loop runs on until the worker
    // ends.
    connect(&busy, &QProgressDialog::canceled, &loop, [&] { stop = true; });
    std::thread worker([&] {
        try {
            TOcrEngine engine;
            // EOcrCancelled is swallowed, leaving both result and error empty; below, that is how
            // a stop is told apart from a failure.
            result = engine.Read(*image, &stop);
        } catch (const EOcrCancelled &) {
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        // A queued call is delivered by the loop itself, so a worker that finishes before exec
        // starts still ends the loop.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    busy.show();
    loop.exec();
    // Joined after the loop, so the worker's references to these locals stay valid until it has
    // finished.
    worker.join();
    busy.hide();

    if (!error.isEmpty()) {
        MessageDlg(QStringLiteral("อ่านข้อความในหน้านี้ไม่ได้\r%1").arg(error), mtWarning, {mrOk});
        return false;
    }
    if (!result)
        return false; // stopped
    // Stores the words with this desk's name and the sum of the bytes that were read. A false
    // answer is reported as the page no longer being found.
    if (!StorePageText(dm.dbTambra, page->first, page->second, DeskName(), PageImageSum(bytes), *result)) {
        ShowMessage(QStringLiteral("ไม่พบหน้านี้แล้ว"));
        return false;
    }
    return true;
}
