#include "app/childwindows.h"

#include "app/mainform.h"
#include "app/otherfileform.h"
#include "viewer/viewform.h"

void WireChildWindows(TMainForm &form)
{
    TMainForm *main = &form;
    form.OpenPageViewer = [main] {
        TViewForm viewer(main->ProgramFolder(), main);
        viewer.exec();
    };
    form.OpenAttachedFiles = [main] {
        TOtherFileForm files(main->ProgramFolder(), main);
        files.exec();
    };
}
