/*
 * Implements the save-dialog hook and the helpers declared in the header. One builds a file name
 * from a folder name; the other runs a PDF export whose progress callback drives a modal progress
 * dialog. The callback keeps the dialog's maximum in step with the total it is given and pumps
 * events, so the dialog repaints and its Cancel button can be clicked during the export.
 */
#include "viewer/pdfexport.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QProgressDialog>
#include <QStandardPaths>

QString ProposedPdfFileName(const QString &folderName)
{
    QString name = folderName.trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // Example: " ../a/b " is trimmed to "../a/b", which becomes "..-a-b" and then loses its
    // leading dots to "-a-b", giving "-a-b.pdf".
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Borvane");
    return name + QStringLiteral(".pdf");
}

std::function<QString(QWidget *, const QString &, const QString &)> AskPdfFileName =
    [](QWidget *parent, const QString &caption, const QString &proposed) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return QFileDialog::getSaveFileName(parent, caption, QDir(documents).filePath(proposed),
                                            QStringLiteral("PDF (*.pdf)"));
    };

bool ExportFolderWithProgress(QWidget *parent, TIBDatabase &db, const TStoredFolder &folder, const QString &fileName,
                              const TPdfProgressTexts &texts)
{
    QProgressDialog progress(texts.Label, texts.Cancel, 0, 1, parent);
    progress.setWindowModality(Qt::WindowModal);
    // Folders of a few pages are done before the dialog would show.
    progress.setMinimumDuration(500);
    TFolderExport how;
    how.Author = DefaultPdfAuthor();
    how.Progress = [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    return ExportFolderPdf(db, folder, fileName, how);
}
