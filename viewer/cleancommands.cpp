// Page cleaning in the page viewer: the Image menu's Straighten and Turn
// upright (undone like the other Image commands), and the scan-time choices.
#include <QSettings>

#include "imageview/imagescrollbox.h"
#include "ocr/upright.h"
#include "platform/ui/dialogs.h"
#include "scan/pagecleaning.h"
#include "transforms/straighten.h"
#include "viewer/scansettingsform.h"
#include "viewer/viewform.h"

void TViewForm::StraightenMenuClick()
{
    TStraightenTransform transform;
    ApplyImageTransform(transform);
}

void TViewForm::TurnUprightMenuClick()
{
    TUprightTransform transform;
    ApplyImageTransform(transform);
}

void TViewForm::ScanSettingsMenuClick()
{
    QSettings settings;
    // The form opens on the stored choices, and they are written back only when it is accepted, so
    // Cancel leaves the settings unchanged.
    TScanSettingsForm form(ReadPageCleaning(settings), this);
    if (form.exec() == QDialog::Accepted)
        WritePageCleaning(settings, form.Cleaning());
}

bool TViewForm::StartScanCleaning()
{
    QSettings settings;
    const TPageCleaning cleaning = ReadPageCleaning(settings);
    // With no cleaning chosen, it returns false without creating a cleaner.
    if (!cleaning.Any())
        return false;
    ScanCleaner = std::make_unique<TPageCleaner>(cleaning);
    // The answer tells the caller whether blank pages are to be left out.
    return cleaning.LeaveOutBlank;
}

void TViewForm::EndScanCleaning()
{
    // The summary appears only when a cleaner exists and has counted at least one page, kept or
    // left out.
    if (ScanCleaner && ScanCleaner->Kept() + ScanCleaner->LeftOut() > 0)
        ShowMessage(LeftOutMessage(ScanCleaner->Kept(), ScanCleaner->LeftOut()));
}
