#pragma once
// TTempPageFile: the viewer's temporary page file ("temp.BMP" beside the
// program), written on a thread of its own.
//
// Every page the viewer shows is also written to this file, which lives until
// the window closes. The page itself is read from the same bytes in memory,
// so the write need not be done before the page is on screen: Start opens
// (or makes) the file at once, so a file that cannot be made is refused before
// anything is shown, and leaves the bytes to a second thread; Finish waits
// for them and raises what went wrong while writing.
//
//   tempFile.Start(name, bytes);   // bytes unchanged until Finish
//   view.LoadFromStream(...);      // meanwhile
//   ...
//   tempFile.Finish();             // before bytes change or the file is read
#include <QByteArray>
#include <QString>

#include <future>

class TTempPageFile {
public:
    TTempPageFile() = default;
    TTempPageFile(const TTempPageFile &) = delete;
    TTempPageFile &operator=(const TTempPageFile &) = delete;
    // Waits for a write still running; its error is not raised.
    ~TTempPageFile();

    // Waits for the last write (raising its error), opens fileName for
    // writing, made when missing (EFCreateError, EFOpenError), and writes
    // bytes into it in place on a thread of its own, the file cut to their
    // length afterwards. bytes must stay unchanged until Finish.
    void Start(const QString &fileName, const QByteArray &bytes);
    // Waits for the write started last, if any; raises EWriteError "Cannot
    // write file ..." with the system's reason when it failed.
    void Finish();

private:
    std::future<void> writing_;
};
