/*
 * Builds the page viewer dialog: a fixed-height tool panel, a menu bar and an image scroll box,
 * then binds the page dataset to the navigator and installs an idle handler. The idle handler
 * enables or disables commands from the clipboard, the shown image and whether the page row is
 * being edited or inserted. The zoom and page edits and the scroll box update each other, and the
 * attached flags stop a value the code writes from being handled again as user input. The
 * navigator's insert, delete and post clicks pass through handlers first, and every way of closing
 * goes through reject and FormCloseQuery.
 */
#include "viewer/viewform.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "formats/formats.h"
#include "image/registry.h"
#include "image/waitcursor.h"
#include "imageview/imagescrollbox.h"
#include "platform/core/convert.h"
#include "platform/core/finally.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/idleslot.h"
#include "print/printer.h"
#include "platform/ui/updown.h"
#include "scan/pagecleaning.h"
#include "scan/scanner.h"
#include "store/dmcenter.h"
#include "viewer/temppagefile.h"

namespace {

// Shown when Post is pressed with no image in the view; the bytes are UTF-8 and are read with
// QString::fromUtf8.
const char *const kNoPage = "ไม่มีเอกสารใดให้จัดเก็บ";

// Makes a flat tool button that takes no keyboard focus. The icon comes from the viewer resources,
// so "document-open" loads ":/viewer/document-open-symbolic.svg"; Q_INIT_RESOURCE must run before
// the first call.
QToolButton *ToolButton(QWidget *parent, const char *name, const char *hint, const char *icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true); // flat
    b->setToolTip(QString::fromLatin1(hint));
    b->setIcon(QIcon(QStringLiteral(":/viewer/%1-symbolic.svg").arg(QString::fromLatin1(icon))));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel *Label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

QStringList TViewForm::DefaultArguments()
{
    // QCoreApplication::arguments needs an application object, so without one the list is empty
    // and no file is opened at start.
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

// A null printer falls back to the shared Printer(). tempFile_ exists from construction on, so
// every handler can use it without checking.
TViewForm::TViewForm(const QString &programFolder, QWidget *parent, const QStringList &arguments, TPrinter *printer)
    : QDialog(parent), programFolder_(programFolder), tempFile_(std::make_unique<TTempPageFile>()),
      printer_(printer ? printer : &Printer())
{
    // Must come before BuildPanel, because the tool button icons are loaded from these resources.
    Q_INIT_RESOURCE(viewer);
    setObjectName(QStringLiteral("ViewForm"));
    setWindowTitle(QStringLiteral("Image Viewer"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // On desktops without a window manager this state alone has no effect; showEvent then sets the
    // geometry.
    setWindowState(Qt::WindowMaximized);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(13);
    setFont(f);

    ImageScrollBox = new TImageScrollBox(this);
    ImageScrollBox->setObjectName(QStringLiteral("ImageScrollBox"));
    // Percent mode at 100 matches the "100" that BuildPanel puts in ZoomEdit.
    ImageScrollBox->SetZoomMode(zmPercent); // at 100 %
    ImageScrollBox->setToolTip(QStringLiteral("เพิ่มเอกสารก่อนการ Scan ภาพ หรือก่อนเปิดไฟล์รูปภาพ"));
    // Zoom changes made inside the scroll box are written back to ZoomEdit.
    // ImageScrollBoxZoomChange detaches the edit first, so the text it writes does not set the
    // zoom again.
    ImageScrollBox->OnZoomChange = [this](TImageScrollBox *, float zoom) { ImageScrollBoxZoomChange(zoom); };
    ImageScrollBox->OnRedraw = [this](TDibGraphic *g) { ImageScrollBoxRedraw(g); };

    // Panel and menu must exist before FormCreate, which gives wwDBNavigator1 its data source,
    // reads the View menu actions and may open a file into the view.
    BuildPanel();
    BuildMenu();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(Panel1);
    // Stretch 1 gives the scroll box all the height left over by the menu bar and the 25-pixel
    // panel.
    layout->addWidget(ImageScrollBox, 1);

    FormCreate(arguments);
}

void TViewForm::BuildPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(25);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(2);

    OpenBtn = ToolButton(Panel1, "OpenBtn", "Open", "document-open");
    SaveBtn = ToolButton(Panel1, "SaveBtn", "Save", "document-save");
    PrintBtn = ToolButton(Panel1, "PrintBtn", "Print", "document-print");
    ScanBtn = ToolButton(Panel1, "ScanBtn", "Scan", "scanner");
    CopyBtn = ToolButton(Panel1, "CopyBtn", "Copy", "edit-copy");
    PasteBtn = ToolButton(Panel1, "PasteBtn", "Paste", "edit-paste");
    // Each button calls the same member function as its menu entry, so a button and its menu entry
    // always do the same thing.
    const std::pair<QToolButton *, void (TViewForm::*)()> buttons[] = {
        {OpenBtn, &TViewForm::OpenMenuClick},   {SaveBtn, &TViewForm::SaveMenuClick},
        {PrintBtn, &TViewForm::PrintMenuClick}, {ScanBtn, &TViewForm::ScanMenuClick},
        {CopyBtn, &TViewForm::CopyMenuClick},   {PasteBtn, &TViewForm::PasteMenuClick},
    };
    for (const auto &[button, handler] : buttons) {
        row->addWidget(button);
        // The handler is copied into the lambda because buttons is a local array, and the
        // connection outlives BuildPanel.
        connect(button, &QToolButton::clicked, this, [this, h = handler] { Guarded([&] { (this->*h)(); }); });
    }
    row->addSpacing(8);

    ZoomLbl = Label(Panel1, "ZoomLbl", QStringLiteral("&Zoom"));
    ZoomLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ZoomEdit = new QLineEdit(QStringLiteral("100"), Panel1);
    ZoomEdit->setObjectName(QStringLiteral("ZoomEdit"));
    // Three characters are enough for the updown's top value of 999.
    ZoomEdit->setMaxLength(3);
    ZoomEdit->setFixedWidth(36);
    ZoomLbl->setBuddy(ZoomEdit);
    ZoomUpDown = new TUpDown(Panel1);
    ZoomUpDown->setObjectName(QStringLiteral("ZoomUpDown"));
    ZoomUpDown->SetRange(5, 999);
    ZoomUpDown->SetAssociate(ZoomEdit);
    ZoomUpDown->SetPosition(100);
    // textChanged fires for programmatic setText as well as for typing; zoomEditAttached_ turns
    // off the programmatic case.
    connect(ZoomEdit, &QLineEdit::textChanged, this, [this] {
        if (zoomEditAttached_)
            Guarded([this] { ZoomEditChange(); });
    });

    PageLbl = Label(Panel1, "PageLbl", QStringLiteral("&Page"));
    PageLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PageEdit = new QLineEdit(QStringLiteral("1"), Panel1);
    PageEdit->setObjectName(QStringLiteral("PageEdit"));
    // Five characters allow up to 99999, or a grouped value such as "1,234", which PageEditChange
    // strips back to 1234.
    PageEdit->setMaxLength(5);
    PageEdit->setFixedWidth(44);
    PageLbl->setBuddy(PageEdit);
    PageUpDown = new TUpDown(Panel1);
    PageUpDown->setObjectName(QStringLiteral("PageUpDown"));
    // The range starts at one page, so PageEditChange accepts only page 1 until a larger maximum
    // is set.
    PageUpDown->SetRange(1, 1);
    PageUpDown->Wrap = true;
    PageUpDown->SetAssociate(PageEdit);
    PageUpDown->SetPosition(1);
    // pageEditAttached_ works like zoomEditAttached_: code that writes PageEdit itself can clear
    // it so PageEditChange does not load the page a second time.
    connect(PageEdit, &QLineEdit::textChanged, this, [this] {
        if (pageEditAttached_)
            Guarded([this] { PageEditChange(); });
    });

    // The casts give the initializer list one element type, QWidget *, because the three widgets
    // have different classes.
    for (QWidget *w :
         {static_cast<QWidget *>(ZoomLbl), static_cast<QWidget *>(ZoomEdit), static_cast<QWidget *>(ZoomUpDown)})
        row->addWidget(w);
    row->addSpacing(8);
    for (QWidget *w :
         {static_cast<QWidget *>(PageLbl), static_cast<QWidget *>(PageEdit), static_cast<QWidget *>(PageUpDown)})
        row->addWidget(w);
    row->addSpacing(12);

    // XLbl and YLbl show the shown image's width and height; ImageScrollBoxRedraw keeps them
    // current.
    XLbl = Label(Panel1, "XLbl", QStringLiteral("0"));
    ByLbl = Label(Panel1, "ByLbl", QStringLiteral("x"));
    YLbl = Label(Panel1, "YLbl", QStringLiteral("0"));
    row->addWidget(XLbl);
    row->addWidget(ByLbl);
    row->addWidget(YLbl);
    row->addSpacing(12);
    HitLbl = Label(Panel1, "HitLbl", QString());
    row->addWidget(HitLbl);
    row->addStretch(1);

    // Hidden until TransformProgress reports a value below 100.
    ProgressBar = new QProgressBar(Panel1);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFixedWidth(87);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->hide();
    row->addWidget(ProgressBar);

    wwDBNavigator1 = new TDBNavigator(QStringLiteral("wwDBNavigator1"), Panel1);
    // The navigator shows these nine buttons in this order.
    wwDBNavigator1->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbEdit, nbDelete, nbPost, nbCancel});
    const struct {
        TNavigateBtn kind;
        const char *caption, *hint;
    } captions[] = {
        {nbFirst, "แรก", "เอกสารแผ่นแรก"},     {nbPrior, "ก่อนหน้า", "เอกสารแผ่นก่อนหน้า"},
        {nbNext, "ถัดไป", "เอกสารแผ่นถัดไป"},    {nbLast, "ท้าย", "เอกสารแผ่นสุดท้าย"},
        {nbInsert, "เพิ่มเอกสาร", "เพิ่มเอกสาร"}, {nbEdit, "แก้ไขเอกสาร", "แก้ไขเอกสาร"},
        {nbDelete, "ลบเอกสาร", "ลบเอกสาร"},   {nbPost, "บันทึกเอกสาร", "บันทึกการเปลี่ยนแปลง"},
        {nbCancel, "ไม่บันทึก", "ไม่บันทึก"},
    };
    // Each button gets the Thai caption and hint from the table but keeps the icon it already had.
    for (const auto &c : captions) {
        QToolButton *b = wwDBNavigator1->Button(c.kind);
        wwDBNavigator1->SetButton(c.kind, QString::fromUtf8(c.caption), QString::fromUtf8(c.hint), b->icon());
    }
    wwDBNavigator1->SetShowCaptions(false);
    wwDBNavigator1->ConfirmDelete = true;
    // Each handler receives abort by reference; setting it to true stops the navigator's own
    // action for that button.
    wwDBNavigator1->SetOnClick(nbInsert, [this](bool &abort) { wwDBNavigator1InsertClick(abort); });
    wwDBNavigator1->SetOnClick(nbDelete, [this](bool &abort) { wwDBNavigator1DeleteClick(abort); });
    wwDBNavigator1->SetOnClick(nbPost, [this](bool &abort) { wwDBNavigator1PostClick(abort); });
    row->addWidget(wwDBNavigator1);
}

void TViewForm::BuildMenu()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // Builds one menu entry. The handler and the shortcut are optional; an entry with no handler
    // only shows and does nothing.
    auto add = [this](QMenu *menu, const char *name, const char *text, void (TViewForm::*handler)() = nullptr,
                      const QKeySequence &shortcut = {}) {
        QAction *a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
        return a;
    };
    auto submenu = [](QMenu *parent, const char *name, const char *text) {
        QMenu *m = parent->addMenu(QString::fromUtf8(text));
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto top = [this](const char *name, const char *text) {
        QMenu *m = MainMenu->addMenu(QString::fromUtf8(text));
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    FileMenu = top("FileMenu", "&File");
    OpenMenu = add(FileMenu, "OpenMenu", "&Open ...", &TViewForm::OpenMenuClick, QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveMenu = add(FileMenu, "SaveMenu", "&Save", &TViewForm::SaveMenuClick, QKeySequence(Qt::CTRL | Qt::Key_S));
    ExportPdfMenu = add(FileMenu, "ExportPdfMenu", "Export PDF ...", &TViewForm::ExportPdfMenuClick);
    FileMenu->addSeparator();
    PrintMenu = add(FileMenu, "PrintMenu", "&Print ...", &TViewForm::PrintMenuClick);
    PrintSetupMenu = add(FileMenu, "PrintSetupMenu", "P&rint Setup ...", &TViewForm::PrintSetupMenuClick);
    FileMenu->addSeparator();
    ScanMenu = add(FileMenu, "ScanMenu", "S&can ...", &TViewForm::ScanMenuClick);
    SelectScannerMenu = add(FileMenu, "SelectScannerMenu", "Se&lect Scanner ...", &TViewForm::SelectScannerMenuClick);
    ScanSettingsMenu = add(FileMenu, "ScanSettingsMenu", "Scan Se&ttings ...", &TViewForm::ScanSettingsMenuClick);
    FileMenu->addSeparator();
    ExitMenu = add(FileMenu, "ExitMenu", "E&xit", &TViewForm::ExitMenuClick);

    EditMenu = top("EditMenu", "&Edit");
    UndoMenu = add(EditMenu, "UndoMenu", "&Undo", &TViewForm::UndoMenuClick, QKeySequence(Qt::CTRL | Qt::Key_Z));
    EditMenu->addSeparator();
    CopyMenu = add(EditMenu, "CopyMenu", "&Copy", &TViewForm::CopyMenuClick, QKeySequence(Qt::CTRL | Qt::Key_C));
    // Copy and Paste start disabled; ApplicationIdle enables them once there is an image to copy
    // or one on the clipboard.
    CopyMenu->setEnabled(false);
    PasteMenu =
        add(EditMenu, "PasteMenu", "Paste New Image", &TViewForm::PasteMenuClick, QKeySequence(Qt::CTRL | Qt::Key_V));
    PasteMenu->setEnabled(false);

    ViewMenu = top("ViewMenu", "&View");
    AntiAliasedMenu = add(ViewMenu, "AntiAliasedMenu", "Ant&i aliased", &TViewForm::AntiAliasedMenuClick);
    CenteredMenu = add(ViewMenu, "CenteredMenu", "&Centered", &TViewForm::CenteredMenuClick);
    MouseModeMenu = submenu(ViewMenu, "MouseModeMenu", "&Mouse Mode");
    DragMenu = add(MouseModeMenu, "DragMenu", "&Drag", &TViewForm::DragMenuClick);
    SelectMenu = add(MouseModeMenu, "SelectMenu", "&Select", &TViewForm::SelectMenuClick);
    ViewMenu->addSeparator();
    ActualSizeMenu = add(ViewMenu, "ActualSizeMenu", "&Actual Size", &TViewForm::ActualSizeMenuClick);
    FullPageMenu = add(ViewMenu, "FullPageMenu", "&Full Page", &TViewForm::FullPageMenuClick);
    FitWidthMenu = add(ViewMenu, "FitWidthMenu", "Fit &Width", &TViewForm::FitWidthMenuClick);
    FitHeightMenu = add(ViewMenu, "FitHeightMenu", "Fit &Height", &TViewForm::FitHeightMenuClick);
    ViewMenu->addSeparator();
    AnimatedMenu = add(ViewMenu, "AnimatedMenu", "A&nimated", &TViewForm::AnimatedMenuClick);
    // These five entries show a check mark; FormCreate sets their starting state from the scroll
    // box.
    for (QAction *a : {AntiAliasedMenu, CenteredMenu, DragMenu, SelectMenu, AnimatedMenu})
        a->setCheckable(true);

    ImageMenu = top("ImageMenu", "&Image");
    RotateMenu = submenu(ImageMenu, "RotateMenu", "&Rotate");
    Rotate90Menu = add(RotateMenu, "Rotate90Menu", "&90  Degrees", &TViewForm::Rotate90MenuClick);
    Rotate180Menu = add(RotateMenu, "Rotate180Menu", "&180 Degrees", &TViewForm::Rotate180MenuClick);
    Rotate270Menu = add(RotateMenu, "Rotate270Menu", "270 Degrees", &TViewForm::Rotate270MenuClick);
    RotateArbitraryMenu = add(RotateMenu, "RotateArbitraryMenu", "&Arbitrary", &TViewForm::RotateArbitraryMenuClick);
    FlipMenu = submenu(ImageMenu, "FlipMenu", "&Flip");
    FlipHorizontalMenu = add(FlipMenu, "FlipHorizontalMenu", "&Horizontal", &TViewForm::FlipHorizontalMenuClick);
    FlipVerticalMenu = add(FlipMenu, "FlipVerticalMenu", "&Vertical", &TViewForm::FlipVerticalMenuClick);
    NegativeMenu = add(ImageMenu, "NegativeMenu", "&Negative", &TViewForm::NegativeMenuClick);
    CropMenu = add(ImageMenu, "CropMenu", "&Crop ...", &TViewForm::CropMenuClick);
    SharpenMenu = add(ImageMenu, "SharpenMenu", "&Sharpen", &TViewForm::SharpenMenuClick);
    SmoothMenu = add(ImageMenu, "SmoothMenu", "S&mooth", &TViewForm::SmoothMenuClick);
    BrightnessMenu = submenu(ImageMenu, "BrightnessMenu", "&Brightness");
    IncreaseBrightnessMenu =
        add(BrightnessMenu, "IncreaseBrightnessMenu", "&Increase", &TViewForm::IncreassBrightnessMenuClick);
    DecreaseBrightnessMenu =
        add(BrightnessMenu, "DecreaseBrightnessMenu", "&Decrease", &TViewForm::DecreaseBrightnessMenuClick);
    ContrastMenu = submenu(ImageMenu, "ContrastMenu", "&Contrast");
    IncreaseContrastMenu =
        add(ContrastMenu, "IncreaseContrastMenu", "&Increase", &TViewForm::IncreaseContrastMenuClick);
    DecreaseContrastMenu =
        add(ContrastMenu, "DecreaseContrastMenu", "&Decrease", &TViewForm::DecreaseContrastMenuClick);
    EdgeDetectionMenu = add(ImageMenu, "EdgeDetectionMenu", "E&dge Detection", &TViewForm::EdgeDetectionMenuClick);
    EmbossMenu = add(ImageMenu, "EmbossMenu", "&Emboss", &TViewForm::EmbossMenuClick);
    GammaMenu = add(ImageMenu, "GammaMenu", "&Gamma ...", &TViewForm::GammaMenuClick);
    ConvertToGrayMenu = add(ImageMenu, "ConvertToGrayMenu", "Convert to Gra&y", &TViewForm::ConvertToGrayMenuClick);
    FormatConversionMenu =
        add(ImageMenu, "FormatConversionMenu", "F&ormat Conversion ...", &TViewForm::FormatConversionMenuClick);
    ResizeMenu = add(ImageMenu, "ResizeMenu", "Resi&ze ...", &TViewForm::ResizeMenuClick);
    ImageMenu->addSeparator();
    StraightenMenu = add(ImageMenu, "StraightenMenu", "Straighten", &TViewForm::StraightenMenuClick);
    TurnUprightMenu = add(ImageMenu, "TurnUprightMenu", "Turn upright", &TViewForm::TurnUprightMenuClick);
    BuildFindMenu();
}

void TViewForm::FormCreate(const QStringList &arguments)
{
    // Installed first so the commands get their enabled state on the first idle pass; the
    // destructor removes it.
    SetApplicationIdle([this](bool &done) { ApplicationIdle(done); });
    // An empty undo copy to begin with.
    UndoGraphic = std::make_unique<TDibGraphic>();
    Scanner = std::make_unique<TScanner>(programFolder_);
    RegisterViewerFormats();

    // Binding to the page dataset shows the folder's first page.
    ImageFileDS.Name = QStringLiteral("ImageFileDS");
    ImageFileDS.OnDataChange = [this](TField *field) { ImageFileDSDataChange(field); };
    ImageFileDS.SetDataSet(&dmCenter->ImageFileTable);
    wwDBNavigator1->SetDataSource(&ImageFileDS);
    // Called once directly so the view and the page controls reflect the current row as soon as
    // the window is built.
    ImageFileDSDataChange(nullptr);

    // The second command-line argument is opened only if a graphic class is registered for it.
    // That is why RegisterViewerFormats must run earlier in this function.
    if (arguments.size() > 1 && GraphicClassForFile(arguments.at(1)))
        OpenImageFile(arguments.at(1));

    // The check marks copy the scroll box's actual settings instead of assuming defaults.
    AntiAliasedMenu->setChecked(ImageScrollBox->AntiAliased());
    CenteredMenu->setChecked(ImageScrollBox->Centered());
    DragMenu->setChecked(ImageScrollBox->MouseMode() == mmDrag);
    SelectMenu->setChecked(ImageScrollBox->MouseMode() == mmQuickSelect);
}

TViewForm::~TViewForm()
{
    // Reset before the remove below, so the file is not deleted while it is still being written.
    tempFile_.reset(); // waits for the file's last write
    if (!TempFileName.isEmpty())
        QFile::remove(TempFileName);
    // Remove the idle handler first, so it cannot run against the widgets and dataset being torn
    // down.
    ClearApplicationIdle();
    // The callback is detached before the data source is unbound, so unbinding cannot call back
    // into this half-destroyed form.
    ImageFileDS.OnDataChange = nullptr;
    wwDBNavigator1->SetDataSource(nullptr);
    ImageFileDS.SetDataSet(nullptr);
    Scanner.reset();
    UndoGraphic.reset();
}

// Any other state, such as browsing or inactive, counts as not editing, so editing commands and
// the Open, Save and Scan buttons stay disabled.
bool TViewForm::Editing() const
{
    const TDataSetState s = dmCenter->ImageFileTable.State();
    return s == dsEdit || s == dsInsert;
}

// ---------------------------------------------------------------- navigator

void TViewForm::wwDBNavigator1InsertClick(bool &)
{
    // A new row starts with an empty view. abort is left alone, so the navigator goes on to
    // insert.
    if (!ImageScrollBox->Graphic()->Empty())
        ImageScrollBox->Clear();
    DropPageHits();
}

void TViewForm::wwDBNavigator1DeleteClick(bool &abort)
{
    // On an empty table there is no question and nothing to stop. Otherwise any answer other than
    // Yes cancels the delete.
    if (!dmCenter->ImageFileTable.IsEmpty()
        && MessageDlg(QStringLiteral("ตอบ Yes ถ้าต้องการลบ"), mtConfirmation, {mrYes, mrNo}) != mrYes)
        abort = true;
}

void TViewForm::wwDBNavigator1PostClick(bool &abort)
{
    if (ImageScrollBox->Graphic()->Empty()) {
        ShowMessage(QString::fromUtf8(kNoPage));
        return;
    }
    // Setting abort keeps the navigator from posting again after this handler has posted the row
    // or refused it.
    abort = true; // posted here, or refused with its message
    try {
        // If storing the image throws, the row's edits are cancelled and no post is attempted.
        StorePageImage();
    } catch (const std::exception &) {
        // Nothing is said; with the changes cancelled there is nothing left
        // to post either.
        dmCenter->ImageFileTable.Cancel();
        return;
    }
    // The result is not needed here: PostPage shows its own message on refusal and leaves the row
    // in editing.
    PostPage();
}

// ---------------------------------------------------------------- idle

void TViewForm::ApplicationIdle(bool &done)
{
    // The page is on screen: a failed write of its file is said now.
    Guarded([this] { tempFile_->Finish(); });
    // mimeData can be null, for example when the clipboard is unavailable, so it is checked before
    // hasImage.
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    const bool canPaste = clip && clip->hasImage();
    const bool shown = !ImageScrollBox->Graphic()->Empty();
    const bool editing = Editing();
    PasteMenu->setEnabled(canPaste);
    PasteBtn->setEnabled(canPaste);
    CopyMenu->setEnabled(shown);
    CopyBtn->setEnabled(shown);
    PrintBtn->setEnabled(shown);
    PrintMenu->setEnabled(shown);
    // Open, Save and Scan work only while the page row is being edited or inserted.
    for (QToolButton *b : {SaveBtn, OpenBtn, ScanBtn})
        b->setEnabled(editing);
    for (QAction *a : {OpenMenu,
                       ScanMenu,
                       SaveMenu,
                       Rotate90Menu,
                       Rotate180Menu,
                       Rotate270Menu,
                       RotateArbitraryMenu,
                       FlipHorizontalMenu,
                       FlipVerticalMenu,
                       SharpenMenu,
                       SmoothMenu,
                       CropMenu,
                       IncreaseBrightnessMenu,
                       DecreaseBrightnessMenu,
                       IncreaseContrastMenu,
                       DecreaseContrastMenu,
                       GammaMenu,
                       ConvertToGrayMenu,
                       FormatConversionMenu,
                       EdgeDetectionMenu,
                       EmbossMenu,
                       NegativeMenu,
                       ResizeMenu,
                       StraightenMenu,
                       TurnUprightMenu})
        a->setEnabled(editing);
    // Disabling the menuAction greys out the whole submenu, so its entries cannot be reached.
    for (QMenu *m : {RotateMenu, FlipMenu, BrightnessMenu, ContrastMenu})
        m->menuAction()->setEnabled(editing);
    UndoMenu->setEnabled(CanUndo());
    const TIBQuery &pages = dmCenter->ImageFileTable;
    // Page text needs an open table with rows, and is disabled while a row is being inserted.
    PageTextMenu->setEnabled(pages.Active() && !pages.IsEmpty() && pages.State() != dsInsert);
    // Animation is offered only when the loaded file has more than one image.
    AnimatedMenu->setEnabled(ImageScrollBox->ImageCount() > 1);
    done = true;
}

// ---------------------------------------------------------------- zoom, pages, sizes

void TViewForm::ZoomEditChange()
{
    // Text that is not a number, such as an empty edit, sets the zoom to 100 percent.
    bool ok = false;
    const int percent = ZoomEdit->text().toInt(&ok);
    ImageScrollBox->SetZoomPercent(ok ? float(percent) : 100.0f);
}

void TViewForm::ImageScrollBoxZoomChange(float zoom)
{
    zoomEditAttached_ = false;
    // Finally puts the flag back even if setText throws, so the edit is never left detached.
    Finally attach([this] { zoomEditAttached_ = true; });
    // The zoom is rounded to a whole percent for display, so 66.6 shows as "67"; with the default
    // rounding mode, 62.5 shows as "62".
    ZoomEdit->setText(QString::number(static_cast<long>(std::nearbyint(zoom))));
}

void TViewForm::PageEditChange()
{
    // Nothing to page through until a page file is known.
    if (PageFileName.isEmpty())
        return;
    QString text = PageEdit->text();
    text.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    // Commas and spaces are removed first, so "1 024" or "1,024" becomes 1024. Numbers outside 1
    // to the updown's maximum are ignored.
    const int n = StrToInt(text);
    if (n < 1 || n > PageUpDown->Max)
        return;
    // A single-image view is reloaded from the file at page n. A multi-image view already holds
    // every page and only switches index.
    if (ImageScrollBox->ImageCount() < 2) {
        // The temp file is still being written on its own thread, so it is finished before being
        // read back from disk.
        if (PageFileName == TempFileName)
            tempFile_->Finish();
        ImageScrollBox->LoadFromFile(PageFileName, n);
    }
    else
        ImageScrollBox->SetImageIndex(n);
    // Any search marks belonged to the previous page, so they are dropped.
    DropPageHits();
}

void TViewForm::ImageScrollBoxRedraw(TDibGraphic *graphic)
{
    XLbl->setText(QString::number(graphic->Width()));
    YLbl->setText(QString::number(graphic->Height()));
}

void TViewForm::TransformProgress(TImageTransform *, uint8_t percentDone)
{
    // 100 or more means the transform is done: the bar is hidden and not updated.
    if (percentDone >= 100) {
        ProgressBar->hide();
        return;
    }
    ProgressBar->setValue(percentDone);
    if (ProgressBar->isHidden()) {
        ProgressBar->show();
        // The transform holds the event loop, so the paint that show() asks
        // for would wait until it ends: paint the bar now. Later values are
        // painted by setValue itself.
        ProgressBar->repaint();
    }
}

// ---------------------------------------------------------------- closing

bool TViewForm::FormCloseQuery()
{
    // Only an edit or insert in progress needs a question; otherwise the window closes.
    if (!Editing())
        return true;
    if (MessageDlg(QStringLiteral("ข้อมูลยังไม่ได้บันทึก\rตอบ Yes ถ้าต้องจบการทำงาน"), mtConfirmation, {mrYes, mrNo}) != mrYes)
        return false;
    // After Yes, the row's pending changes are cancelled so the window closes with the table not
    // in editing.
    dmCenter->ImageFileTable.Cancel();
    return true;
}

void TViewForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Without a window manager nobody maximizes the window: fill the screen's
    // work area ourselves.
    if ((windowState() & Qt::WindowMaximized) && screen())
        setGeometry(screen()->availableGeometry());
}

void TViewForm::reject()
{
    // Escape, the close button and close() all come here and ask first.
    bool canClose = false;
    // canClose starts false, so the window stays open unless FormCloseQuery actually returns true.
    Guarded([&] { canClose = FormCloseQuery(); });
    if (canClose)
        QDialog::reject();
}
