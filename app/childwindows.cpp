#include "app/childwindows.h"

#include "app/mainform.h"
#include "app/otherfileform.h"
#include "platform/core/appdir.h"
#include "scan/scanner.h"
#include "viewer/viewform.h"

void WireChildWindows(TMainForm &form)
{
    TMainForm *main = &form;
    form.OpenPageViewer = [main] {
        TViewForm viewer(main->ProgramFolder(), main);
        viewer.SetSearch(main->LastSearchQuery, main->LastSearchMode);
        // The viewer's temporary files go beside the archive, but the TWAIN
        // source manager is installed beside the program: an installed
        // Borvane keeps its archive in the user's data folder.
        if (main->ProgramFolder() != ProgramFolder()) {
            viewer.Scanner.reset(); // only one scanner object may exist
            viewer.Scanner = std::make_unique<TScanner>(ProgramFolder());
        }
        viewer.exec();
    };
    form.OpenAttachedFiles = [main] {
        TOtherFileForm files(main->ProgramFolder(), main);
        files.exec();
    };
}
