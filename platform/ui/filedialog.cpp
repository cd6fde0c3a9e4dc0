#include "platform/ui/filedialog.h"

#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace {
// Widens the dialog as it is shown, when its children have their sizes: the
// list's width then tells what is lacking.
class TColumnsFit : public QObject {
public:
    explicit TColumnsFit(QFileDialog &dialog) : QObject(&dialog), dialog_(dialog) {}

    bool eventFilter(QObject *watched, QEvent *e) override {
        if (watched == &dialog_ && e->type() == QEvent::Show) Widen();
        return QObject::eventFilter(watched, e);
    }

private:
    void Widen() {
        auto *list = dialog_.findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!list) return;
        const QHeaderView *header = list->header();
        int columns = 0;
        for (int i = 0; i < header->count(); ++i)
            if (!header->isSectionHidden(i)) columns += header->sectionSize(i);
        // The list may also need room for its vertical scroll bar.
        const int wanted = columns + list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth();
        const int lacking = wanted - list->width();
        if (lacking <= 0) return;
        // Centred where it was placed, the dialog grows to both sides.
        int x = dialog_.x() - lacking / 2;
        if (const QScreen *screen = dialog_.screen()) x = std::max(x, screen->availableGeometry().left());
        dialog_.setGeometry(x, dialog_.y(), dialog_.width() + lacking, dialog_.height());
    }

    QFileDialog &dialog_;
};
}  // namespace

void ShowAllFileColumns(QFileDialog &dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.installEventFilter(new TColumnsFit(dialog));
}
