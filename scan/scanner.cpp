/*
 * Drives a TWAIN source manager that is loaded from the program folder at run time.
 * OpenSourceManager loads the library, finds its entry point and opens the manager on a hidden
 * window; every later request goes through TwainCall. Acquire opens the default source, sets its
 * capabilities, enables it and runs a nested Qt event loop whose filter hands each event to the
 * source. A transfer-ready message makes TransferImages pass each native image to the caller's
 * callback. Exceptions are held until the source is disabled and closed, then raised again, and
 * only one TScanner may exist at a time.
 */
#include "scan/scanner.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QObject>

#include <cstring>
#include <exception>

namespace {

// The constructor sets this flag and the owning destructor clears it, so a second TScanner is
// refused while one exists.
bool g_scannerExists = false;

// Pixel type and bit depth asked of the source for each image format.
struct TPixelRequest {
    TImageFormat format;
    TW_UINT16 pixelType, bitDepth;
};
// Used only when the source shows no interface of its own; a format missing from this table raises
// Invalid image type.
constexpr TPixelRequest kPixelRequests[] = {
    {ifBlackWhite, TWPT_BW, 1},   {ifGray16, TWPT_GRAY, 4},      {ifGray256, TWPT_GRAY, 8},
    {ifColor16, TWPT_PALETTE, 4}, {ifColor256, TWPT_PALETTE, 8}, {ifRgb24, TWPT_RGB, 24},
};

const TPixelRequest *PixelRequestFor(TImageFormat format)
{
    for (const TPixelRequest &r : kPixelRequests)
        if (r.format == format)
            return &r;
    return nullptr;
}

// Sees every event of the user-interface thread while an acquisition's loop runs.
class TMessageFilter : public QObject {
public:
    explicit TMessageFilter(std::function<bool(QObject *, QEvent *)> handler) : handler_(std::move(handler)) {}
    // Returning true swallows the event; returning false lets Qt deliver it as usual.
    bool eventFilter(QObject *watched, QEvent *event) override { return handler_(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> handler_;
};

} // namespace

// The hidden window that parents the source manager and receives the source's
// messages; it is never shown, only enabled and disabled.
class TTwainWindow : public QObject {
public:
    // Acquire clears this while the source is enabled and restores it afterwards, on exceptions
    // too.
    bool enabled = true;
};

TScanner::TScanner(const QString &programFolder) : programFolder_(programFolder)
{
    if (g_scannerExists)
        throw EScannerError("Only one scanner object is permitted");
    appIdentity_.Id = 0;
    appIdentity_.Version.MajorNum = 1;
    appIdentity_.Version.MinorNum = 0;
    appIdentity_.Version.Language = TWLG_ENGLISH;
    appIdentity_.Version.Country = TWCY_USA;
    appIdentity_.ProtocolMajor = 1;
    appIdentity_.ProtocolMinor = 5;
    appIdentity_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    g_scannerExists = true;
    // Only an object that set the flag clears it; when the throw above fires, no object exists to
    // be destroyed.
    ownsInstance_ = true;
}

TScanner::~TScanner()
{
    // Closing releases the window and the library before the single-instance flag is lowered.
    CloseSourceManager();
    if (ownsInstance_)
        g_scannerExists = false;
}

bool TScanner::TwainCall(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data,
                         TW_UINT16 *returnCode)
{
    // Never call through a source manager that is not (or no longer) there.
    if (!entry_) {
        if (returnCode)
            *returnCode = TWRC_FAILURE;
        return false;
    }
    const TW_UINT16 rc = entry_(&appIdentity_, dest, dg, dat, msg, data);
    if (returnCode)
        *returnCode = rc;
    if (rc == TWRC_SUCCESS)
        return true;
    // On any result but success the source's condition code is fetched. TWRC_CHECKSTATUS counts as
    // success only when that code is TWCC_SUCCESS, and every other return code is a failure.
    TW_STATUS status{};
    entry_(&appIdentity_, dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return rc == TWRC_CHECKSTATUS && status.ConditionCode == TWCC_SUCCESS;
}

void TScanner::UndoOpenSourceManager()
{
    // A half-done open is taken back entirely, so the next call starts again
    // from loading the library and never meets a missing entry point.
    delete window_;
    window_ = nullptr;
    entry_ = nullptr;
    if (library_)
        dlclose(library_);
    library_ = nullptr;
}

void TScanner::OpenSourceManager()
{
    // A loaded library means the manager is already open, so later calls return without loading it
    // again.
    if (library_)
        return;
    if (programFolder_.isEmpty())
        throw EScannerError("GetWindowsDirectory failed");
    QString path = programFolder_;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += QLatin1String(kTwainLibraryName);
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails here
    // rather than during a later call.
    library_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library_)
        throw EScannerError("LoadLibrary(" + path.toStdString() + ") failed");
    entry_ = reinterpret_cast<DSMENTRYPROC>(dlsym(library_, "DSM_Entry"));
    if (!entry_) {
        UndoOpenSourceManager();
        throw EScannerError(std::string("GetProcAddress failed: ") + "DSM_Entry");
    }
    // Messages reach the window only through an application's event queue.
    if (!QCoreApplication::instance()) {
        UndoOpenSourceManager();
        throw EScannerError("CreateWindow failed");
    }
    window_ = new TTwainWindow;
    // The hidden window goes to the manager as its parent; if the manager fails to open, the load
    // is undone.
    if (!TwainCall(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, window_)) {
        UndoOpenSourceManager();
        throw EScannerError("Unable to open TWAIN source manager");
    }
}

void TScanner::CloseSourceManager()
{
    if (window_) {
        // The result of the close is ignored: the window and the library are released whatever the
        // manager answers.
        TwainCall(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, window_);
        delete window_;
        window_ = nullptr;
    }
    if (library_) {
        dlclose(library_);
        library_ = nullptr;
        entry_ = nullptr;
    }
}

bool TScanner::ScannerAvailable()
{
    // Only a loaded library counts as available. Otherwise an open is attempted and any failure
    // becomes false; OpenSourceManager undoes every partial open before it throws.
    if (library_)
        return true;
    try {
        OpenSourceManager();
        return true;
    } catch (...) {
        return false;
    }
}

bool TScanner::SelectSource()
{
    OpenSourceManager();
    // A zeroed identity lets the user's choice fill it in; the result is whether the selection
    // call succeeded.
    std::memset(&sourceIdentity_, 0, sizeof sourceIdentity_);
    return TwainCall(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &sourceIdentity_);
}

void TScanner::SetOneValueCapability(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 item)
{
    // The value goes into a TW_ONEVALUE block in global memory, which becomes the capability's
    // container: the 2-byte item type at offset 0, then the 4-byte item at offset 2.
    TGlobalMemory memory(BorvaneGlobalAlloc(sizeof(TW_ONEVALUE)));
    if (!memory.get())
        throw EOutOfResources("Out of resources");
    auto *bytes = static_cast<unsigned char *>(BorvaneGlobalLock(memory.get()));
    std::memcpy(bytes, &itemType, 2);
    std::memcpy(bytes + 2, &item, 4);
    BorvaneGlobalUnlock(memory.get());
    TW_CAPABILITY capability{};
    capability.Cap = cap;
    capability.ConType = TWON_ONEVALUE;
    capability.hContainer = memory.get();
    // The result is not checked, so a source that refuses a capability keeps its own value and the
    // acquisition goes on.
    TwainCall(&sourceIdentity_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
}

void TScanner::Acquire(void *userData, const TAcquireImageEvent &onImage)
{
    OpenSourceManager();
    // A zeroed identity asks the manager for the default source. MSG_OPENDS fills in its Id, which
    // later decides whether the source must be closed.
    std::memset(&sourceIdentity_, 0, sizeof sourceIdentity_);
    if (!TwainCall(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sourceIdentity_))
        throw ETwainError("Unable to open TWAIN data source");

    // Any failure between opening the source and closing it is held here, so the source is closed
    // before the failure is raised.
    std::exception_ptr failure;
    try {
        const bool wasEnabled = window_->enabled;
        window_->enabled = false;
        try {
            SetOneValueCapability(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE);
            SetOneValueCapability(CAP_XFERCOUNT, TWTY_INT16, 0xFFFFFFFFu); // -1: as many as the user scans
            SetOneValueCapability(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES);
            // When the source's own interface is shown, resolution, pixel type and bit depth are
            // left to the user.
            if (!ShowUI) {
                const TPixelRequest *request = PixelRequestFor(ImageType);
                if (!request)
                    throw ETwainError("Invalid image type");
                SetOneValueCapability(ICAP_XRESOLUTION, TWTY_FIX32, XResolution); // Whole, Frac 0
                SetOneValueCapability(ICAP_YRESOLUTION, TWTY_FIX32, YResolution);
                SetOneValueCapability(ICAP_PIXELTYPE, TWTY_UINT16, request->pixelType);
                SetOneValueCapability(ICAP_BITDEPTH, TWTY_UINT16, request->bitDepth);
            }
            TW_USERINTERFACE ui{};
            ui.ShowUI = ShowUI ? 0xFFFF : 0;
            ui.ModalUI = 0;
            ui.hParent = window_;
            if (!TwainCall(&sourceIdentity_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui))
                throw ETwainError("Unable to enable twain source.");
            try {
                // Returns when the source asks to close, the transfers end, the application quits
                // or a failure is caught; the source is disabled on every way out.
                RunMessageLoop(userData, onImage);
            } catch (...) {
                TwainCall(&sourceIdentity_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
                throw;
            }
            TwainCall(&sourceIdentity_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        } catch (...) {
            window_->enabled = wasEnabled;
            throw;
        }
        window_->enabled = wasEnabled;
    } catch (...) {
        failure = std::current_exception();
    }
    // Id is nonzero only if the source was opened. A failure to close is raised in place of any
    // failure held from before.
    if (sourceIdentity_.Id != 0) {
        if (!TwainCall(&sourceIdentity_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &sourceIdentity_))
            throw ETwainError("Unable to close TWAIN data source");
        std::memset(&sourceIdentity_, 0, sizeof sourceIdentity_);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TScanner::RunMessageLoop(void *userData, const TAcquireImageEvent &onImage)
{
    bool done = false;
    std::exception_ptr failure;
    QEventLoop loop;
    QCoreApplication *app = QCoreApplication::instance();
    // While the loop runs, the filter sees events for every object of the thread; once done or
    // failure is set, later events pass through untouched.
    TMessageFilter filter([&](QObject *target, QEvent *message) -> bool {
        if (done || failure)
            return false;
        if (message->type() == QEvent::Quit && target == app) {
            // The quit message ends this loop and still reaches the application,
            // so the program's own loop ends too.
            done = true;
            loop.exit();
            return false;
        }
        bool handled = false;
        try {
            handled = ProcessTwainEvent(message, done, userData, onImage);
        } catch (...) {
            // Exceptions must not cross Qt's dispatch; Acquire raises it after the loop.
            failure = std::current_exception();
            handled = true;
        }
        // Exiting from inside the filter makes exec return once this event's dispatch is over.
        if (done || failure)
            loop.exit();
        return handled;
    });
    app->installEventFilter(&filter);
    loop.exec();
    // The filter is removed before any rethrow, so it never outlives the locals its lambda
    // captures.
    app->removeEventFilter(&filter);
    if (failure)
        std::rethrow_exception(failure);
}

bool TScanner::ProcessTwainEvent(QEvent *message, bool &done, void *userData, const TAcquireImageEvent &onImage)
{
    // done is reset for each event, so only this event's message can end the loop.
    done = false;
    TW_EVENT event{};
    event.pEvent = message;
    event.TWMessage = MSG_NULL;
    TW_UINT16 rc = TWRC_NOTDSEVENT;
    TwainCall(&sourceIdentity_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event, &rc);
    // handled is true only for TWRC_DSEVENT, so the filter swallows just the events the source
    // claims as its own.
    const bool handled = rc == TWRC_DSEVENT;
    switch (event.TWMessage) {
    // A transfer-ready message runs every transfer synchronously, inside the filtering of this one
    // event.
    case MSG_XFERREADY: TransferImages(done, userData, onImage); break;
    case MSG_CLOSEDSREQ: done = true; break;
    default: break;
    }
    return handled;
}

void TScanner::TransferImages(bool &done, void *userData, const TAcquireImageEvent &onImage)
{
    // 0xFFFF means some transfers are still pending, with the exact count unknown; EndTransfer
    // sets it back to that marker or to 0.
    TW_UINT16 pending = 0xFFFF;
    while (pending != 0) {
        TW_IMAGEINFO info;
        std::memset(&info, 0, sizeof info);
        TW_UINT16 rc = TWRC_FAILURE;
        TwainCall(&sourceIdentity_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info, &rc);
        if (rc != TWRC_SUCCESS) {
            // Asking again would see the same refusal for ever: give up on the
            // remaining images as for a failed transfer.
            EndTransfer(pending);
            ResetTransfers();
            pending = 0;
            done = true;
            break;
        }
        TW_HANDLE handle = nullptr;
        TwainCall(&sourceIdentity_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle, &rc);
        // The image block is held by TGlobalMemory only when the handle is non-null and has a
        // nonzero size.
        TGlobalMemory image(handle && BorvaneGlobalSize(handle) != 0 ? handle : nullptr);
        switch (rc) {
        case TWRC_XFERDONE:
            try {
                // The callback receives the native handle and the whole parts of both resolutions,
                // X before userData and Y after it.
                onImage(handle, static_cast<uint16_t>(info.XResolution.Whole), userData,
                        static_cast<uint16_t>(info.YResolution.Whole));
            } catch (...) {
                // Leave the source in a state it can be disabled and closed from.
                EndTransfer(pending);
                if (pending != 0)
                    ResetTransfers();
                done = true;
                throw;
            }
            EndTransfer(pending);
            // When more images are pending, the loop goes on with a request for the next image's
            // info.
            if (pending == 0)
                done = true;
            break;
        case TWRC_CANCEL:
            // A cancelled transfer is ended, any remaining ones are reset, and the acquisition
            // counts as finished.
            EndTransfer(pending);
            if (pending != 0) {
                ResetTransfers();
                pending = 0;
            }
            done = true;
            break;
        default:
            // Any other result, failure included, drops every remaining transfer and ends the
            // acquisition.
            EndTransfer(pending);
            ResetTransfers();
            pending = 0;
            done = true;
            break;
        }
    }
}

void TScanner::EndTransfer(TW_UINT16 &pending)
{
    TW_PENDINGXFERS transfers{};
    // A nonzero count becomes the 0xFFFF marker; when ending fails, the remaining transfers are
    // reset and none are counted.
    if (TwainCall(&sourceIdentity_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &transfers)) {
        pending = transfers.Count != 0 ? 0xFFFF : 0;
    } else {
        pending = 0;
        ResetTransfers();
    }
}

void TScanner::ResetTransfers()
{
    TW_PENDINGXFERS transfers{};
    // The result of the reset is ignored: it is called only on paths that have already stopped
    // transferring.
    TwainCall(&sourceIdentity_, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &transfers);
}
