/*
 * Provides an Open dialog for pictures that previews whichever file is current. The constructor
 * switches to the Qt-drawn dialog so a preview label can be added to its grid layout, and it
 * connects currentChanged to ShowPreview. ShowPreview loads the file's first image through
 * LoadGraphicFile and shows it scaled. When there is nothing to show, it shows the text "(None)"
 * instead.
 */
#include "viewer/picturedialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include "formats/fileload.h"
#include "image/registry.h"
#include "platform/ui/filedialog.h"

namespace {
constexpr int kPreviewSize = 160;

// The first image of a file, scaled into the preview square; null when it
// cannot be read.
QImage PreviewImage(const QString &fileName)
{
    QImage picture;
    try {
        const std::unique_ptr<TDibGraphic> g = LoadGraphicFile(fileName, 1);
        if (g->Empty())
            return {};
        const QSize size = QSize(g->Width(), g->Height()).scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio);
        // expandedTo keeps both sides at least 1 pixel: an image of 2000 by 1 scaled into 160 by
        // 160 gives a height of 0.08, which rounds to 0.
        picture = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        g->Draw(painter, picture.rect());
    } catch (const std::exception &) {
        return {};
    }
    return picture;
}
} // namespace

TOpenPictureDialog::TOpenPictureDialog(QWidget *parent) : QFileDialog(parent), preview_(new QLabel)
{
    setObjectName(QStringLiteral("OpenPictureDialog"));
    // A native dialog has no Qt layout, so the preview label could not be added to it.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilter(GraphicFilter());
    setWindowTitle(QStringLiteral("Open"));

    preview_->setObjectName(QStringLiteral("Preview"));
    preview_->setFixedSize(kPreviewSize + 8, kPreviewSize + 8);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::StyledPanel);
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(preview_, 1, grid->columnCount(), 1, 1);
    connect(this, &QFileDialog::currentChanged, this, [this](const QString &path) { ShowPreview(path); });
    ShowAllFileColumns(*this);
}

void TOpenPictureDialog::ShowPreview(const QString &fileName)
{
    const QImage picture = QFileInfo(fileName).isFile() ? PreviewImage(fileName) : QImage();
    if (picture.isNull()) {
        preview_->setPixmap({});
        preview_->setText(QStringLiteral("(None)"));
    } else {
        preview_->setPixmap(QPixmap::fromImage(picture));
    }
}
