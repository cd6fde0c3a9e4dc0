#include "platform/ui/filedialog.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace {
// The list opens with columns that cut a file's type ("Win...age") and date
// short; each gets room for the longest text it shows for the files Borvane
// opens and for a date in the locale's short format.
void FitColumnsToTheirTexts(QHeaderView &header)
{
    if (header.count() < 4)
        return;
    const QFontMetrics fm(header.font());
    const QMimeDatabase mime;
    int type = 0;
    for (const char *name : {"image/bmp", "image/tiff", "image/png", "image/jpeg", "image/x-pcx", "image/x-tga",
                             "image/x-wmf", "image/x-emf", "image/vnd.microsoft.icon", "application/pdf",
                             "application/msword", "application/vnd.ms-excel", "application/vnd.ms-powerpoint"})
        type = std::max(type, fm.horizontalAdvance(mime.mimeTypeForName(QLatin1String(name)).comment()));
    const QString date =
        QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
    const int wanted[] = {0, fm.horizontalAdvance(QStringLiteral("1023.99 KiB")), type, fm.horizontalAdvance(date)};
    // Room for the cell's margins and, in the header, the sort arrow.
    const int margin = 2 * fm.averageCharWidth() + 8;
    for (int i = 1; i < 4; ++i)
        if (wanted[i] > 0)
            header.resizeSection(i, std::max(header.sectionSize(i), wanted[i] + margin));
}

// Widens the dialog as it is shown, when its children have their sizes: the
// list's width then tells what is lacking.
class TColumnsFit : public QObject {
public:
    explicit TColumnsFit(QFileDialog &dialog) : QObject(&dialog), dialog_(dialog) {}

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == &dialog_ && e->type() == QEvent::Show)
            Widen();
        return QObject::eventFilter(watched, e);
    }

private:
    void Widen()
    {
        auto *list = dialog_.findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!list)
            return;
        QHeaderView *header = list->header();
        FitColumnsToTheirTexts(*header);
        int columns = 0;
        for (int i = 0; i < header->count(); ++i)
            if (!header->isSectionHidden(i))
                columns += header->sectionSize(i);
        // The list may also need room for its vertical scroll bar.
        const int wanted = columns + list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth();
        const int lacking = wanted - list->width();
        if (lacking <= 0)
            return;
        // Centred where it was placed, the dialog grows to both sides.
        int x = dialog_.x() - lacking / 2;
        if (const QScreen *screen = dialog_.screen())
            x = std::max(x, screen->availableGeometry().left());
        dialog_.setGeometry(x, dialog_.y(), dialog_.width() + lacking, dialog_.height());
    }

    QFileDialog &dialog_;
};
} // namespace

void ShowAllFileColumns(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.installEventFilter(new TColumnsFit(dialog));
}
