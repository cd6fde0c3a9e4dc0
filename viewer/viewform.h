#pragma once
// TViewForm: the page viewer. It shows the pages of the folder that is
// current in dmCenter's DocumentTable one at a time, and is where pages are
// inserted, opened from files, scanned, pasted, stored as BMP data, deleted
// and printed. The main window creates one per opening and runs it modally:
//
//   TViewForm viewer(programFolder);     // shows the folder's first page
//   viewer.exec();
//
// A page shown from its row is read from the row's bytes in memory by the
// class registered for "temp.BMP", the file in the program's folder that
// the same bytes are written to meanwhile (on a thread of its own,
// viewer/temppagefile.h); the file lives until the window is destroyed.
// While the window exists it owns the application's idle slot, in which it
// enables its commands: opening, scanning, storing and the Image menu need
// the page row in editing or inserting; copy, paste and print work always.
#include <QDialog>
#include <QStringList>

#include <QRect>

#include <memory>
#include <vector>

#include "image/dibgraphic.h"
#include "ocr/normalise.h"
#include "platform/db/database.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QToolButton;
class TDBNavigator;
class TImageScrollBox;
class TImageTransform;
class TPrinter;
class TScanner;
class TPageCleaner;
class TTempPageFile;
class TUpDown;

// The message of a page the database refused to store: what happened and
// that the page is still on screen, in Thai, then the database's reason.
QString PageNotSavedText(const QString &reason);

class TViewForm : public QDialog {
public:
    // programFolder: where "temp.BMP" goes and the scanner's source manager
    // lies (with its trailing separator). arguments: the program's command
    // line; a first argument whose extension has a graphic class is opened.
    // printer: what Print and Print Setup use.
    explicit TViewForm(const QString &programFolder, QWidget *parent = nullptr,
                       const QStringList &arguments = DefaultArguments(), TPrinter *printer = nullptr);
    ~TViewForm() override; // FormDestroy

    static QStringList DefaultArguments();

    // ---- members
    QString TempFileName;
    QString PageFileName;
    std::unique_ptr<TDibGraphic> UndoGraphic;
    std::unique_ptr<TScanner> Scanner;
    TDataSource ImageFileDS;

    // ---- tool panel
    QWidget *Panel1;
    QToolButton *OpenBtn, *SaveBtn, *PrintBtn, *ScanBtn, *CopyBtn, *PasteBtn;
    QLabel *ZoomLbl;
    QLineEdit *ZoomEdit;
    TUpDown *ZoomUpDown;
    QLabel *PageLbl;
    QLineEdit *PageEdit;
    TUpDown *PageUpDown;
    QProgressBar *ProgressBar;
    QLabel *XLbl, *ByLbl, *YLbl;
    TDBNavigator *wwDBNavigator1;
    TImageScrollBox *ImageScrollBox;

    // ---- menu
    QMenuBar *MainMenu;
    QMenu *FileMenu, *EditMenu, *ViewMenu, *ImageMenu;
    QAction *OpenMenu, *SaveMenu, *ExportPdfMenu, *PrintMenu, *PrintSetupMenu, *ScanMenu, *SelectScannerMenu, *ExitMenu;
    QAction *UndoMenu, *CopyMenu, *PasteMenu;
    QAction *AntiAliasedMenu, *CenteredMenu, *DragMenu, *SelectMenu, *ActualSizeMenu, *FullPageMenu, *FitWidthMenu,
        *FitHeightMenu, *AnimatedMenu;
    QMenu *MouseModeMenu, *RotateMenu, *FlipMenu, *BrightnessMenu, *ContrastMenu;
    QAction *Rotate90Menu, *Rotate180Menu, *Rotate270Menu, *RotateArbitraryMenu;
    QAction *FlipHorizontalMenu, *FlipVerticalMenu, *NegativeMenu, *CropMenu, *SharpenMenu, *SmoothMenu;
    QAction *IncreaseBrightnessMenu, *DecreaseBrightnessMenu, *IncreaseContrastMenu, *DecreaseContrastMenu;
    QAction *EdgeDetectionMenu, *EmbossMenu, *GammaMenu, *ConvertToGrayMenu, *FormatConversionMenu, *ResizeMenu;
    // Page cleaning (viewer/cleancommands.cpp).
    QAction *ScanSettingsMenu, *StraightenMenu, *TurnUprightMenu;
    // The words a search found, and the text read on the page
    // (viewer/hitcommands.cpp).
    QMenu *FindMenu;
    QAction *NextHitMenu, *PriorHitMenu, *PageTextMenu;
    QLabel *HitLbl; // where the hits stand, on the tool panel

    // ---- pages
    void ShowPageImage();
    void StorePageImage();
    // Posts the page row. A refusal (the folder deleted by another desk, say)
    // is shown with PageNotSavedText and leaves the row in editing with the
    // page on screen; answers whether the page was stored.
    bool PostPage();
    void OpenImageFile(const QString &fileName);
    void ImageFileDSDataChange(TField *field);
    // Waits until the shown page's bytes are all in TempFileName; raises
    // what went wrong writing them. (The file is written while the page is
    // read from memory and painted; the idle handler finishes it.)
    void FinishTempFile();

    // ---- navigator handlers (run before the navigator's own action)
    void wwDBNavigator1InsertClick(bool &abort);
    void wwDBNavigator1DeleteClick(bool &abort);
    void wwDBNavigator1PostClick(bool &abort);

    // ---- idle, zoom, pages, sizes, progress, closing
    void ApplicationIdle(bool &done);
    void ZoomEditChange();
    void ImageScrollBoxZoomChange(float zoom);
    void PageEditChange();
    void ImageScrollBoxRedraw(TDibGraphic *graphic);
    void TransformProgress(TImageTransform *sender, uint8_t percentDone);
    // True when the window may close (asks while the page is being edited).
    bool FormCloseQuery();

    // ---- File, Edit and View commands
    void OpenMenuClick();
    void SaveMenuClick();
    void PrintMenuClick();
    void PrintSetupMenuClick();
    // The printer selection; false when it was cancelled.
    bool ChoosePrinter();
    void ExportPdfMenuClick(); // exportpdfmenu.cpp
    void ScanMenuClick();
    void ScannerImage(HGLOBAL hDib, uint16_t xResolution, void *userData, uint16_t yResolution);
    void SelectScannerMenuClick();
    void ExitMenuClick();
    void UndoMenuClick();
    void CopyMenuClick();
    void PasteMenuClick();
    void AntiAliasedMenuClick();
    void CenteredMenuClick();
    void DragMenuClick();
    void SelectMenuClick();
    void ActualSizeMenuClick();
    void FullPageMenuClick();
    void FitWidthMenuClick();
    void FitHeightMenuClick();
    void AnimatedMenuClick();

    // ---- page cleaning (viewer/cleancommands.cpp): the scan-time choices
    // (kept per user, scan/pagecleaning.h) and the Image entries
    void ScanSettingsMenuClick();
    void StraightenMenuClick();
    void TurnUprightMenuClick();
    // While a scan runs with cleaning chosen: cleans each page and counts
    // the pages left out; null otherwise.
    std::unique_ptr<TPageCleaner> ScanCleaner;
    // Before a scan: makes ScanCleaner when the user chose any cleaning;
    // answers whether blank pages are to be left out. After it: says how
    // many pages were kept and left out.
    bool StartScanCleaning();
    void EndScanCleaning();

    // ---- Image commands (viewer/imagecommands.cpp)
    void Rotate90MenuClick();
    void Rotate180MenuClick();
    void Rotate270MenuClick();
    void RotateArbitraryMenuClick();
    void FlipHorizontalMenuClick();
    void FlipVerticalMenuClick();
    void NegativeMenuClick();
    void CropMenuClick();
    void SharpenMenuClick();
    void SmoothMenuClick();
    void IncreassBrightnessMenuClick();
    void DecreaseBrightnessMenuClick();
    void IncreaseContrastMenuClick();
    void DecreaseContrastMenuClick();
    void EdgeDetectionMenuClick();
    void EmbossMenuClick();
    void GammaMenuClick();
    void ConvertToGrayMenuClick();
    void FormatConversionMenuClick();
    void ResizeMenuClick();
    // What every Image command does once its dialog, if any, has been
    // answered: keep the shown image as the undo copy, run transform from
    // that copy into the shown image with the wait cursor on and the
    // progress bar following, and show the result.
    void ApplyImageTransform(TImageTransform &transform);

    // ---- search hits and page text (viewer/hitcommands.cpp)
    // The query whose words are marked on the pages (the main window's last
    // search); empty: nothing is marked.
    QString SearchQuery;
    TMatchMode SearchMode = TMatchMode::Loose;
    void SetSearch(const QString &query, TMatchMode mode);
    // F3 and Shift+F3: the next or previous word found, on this page and
    // then on the folder's other pages, going round at either end.
    void NextHitMenuClick();
    void PriorHitMenuClick();
    // Shows the text read on the current page in a window it can be copied
    // from, or offers to read the page now.
    void PageTextMenuClick();
    // Marks the search's words on the page just shown from its row, from the
    // words stored for it, when they were read from the image shown.
    void ShowPageHits();
    // The shown image was replaced by one the marks do not belong to.
    void DropPageHits();
    // The shown image was of size before when transform changed it: the
    // marks follow the change (hitboxes.h) or are dropped.
    void FollowPageHits(const TImageTransform &transform, QSize before);
    // Reads the words of the current page's stored image now, with a
    // window that shows it is busy and can stop it, and stores them as the
    // background reading does. False when stopped or failed (said).
    bool ReadPageNow();
    // The marks as they were before the last change Undo takes back.
    std::vector<QRect> UndoMarks;

    // Whether the page row is being edited or inserted into.
    bool Editing() const;
    // Keeps the shown image as what Undo brings back; an empty view counts
    // too, so Undo after pasting onto a new page empties it again.
    void KeepUndo();
    // Whether Undo has something to bring back.
    bool CanUndo() const;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildPanel();
    void BuildMenu();
    void FormCreate(const QStringList &arguments);
    // OpenImageFile, reading the file's bytes from memory when given.
    void OpenImage(const QString &fileName, const QByteArray *bytes);
    void BuildFindMenu();
    void MoveToHit(int step);

    QString programFolder_;
    QByteArray pageBytes_; // the shown page's row, as stored
    std::unique_ptr<TTempPageFile> tempFile_;
    TPrinter *printer_;
    bool undoKept_ = false; // KeepUndo ran since the last Undo
    bool zoomEditAttached_ = true;
    bool pageEditAttached_ = true;
};
