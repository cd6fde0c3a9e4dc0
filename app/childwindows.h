#pragma once
// Which window a folder opens in. The main window knows only that a folder
// opens somewhere (TMainForm::OpenPageViewer, TMainForm::OpenAttachedFiles);
// the program connects both here, in one place, so the main window needs no
// viewer and the tests can put their own windows in.
class TMainForm;

// A folder of page images opens in the page viewer, a folder of other files
// in the attached-files window; each is shown modally over the main window.
void WireChildWindows(TMainForm &form);
