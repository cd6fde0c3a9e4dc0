#pragma once
// Backup and restore through Firebird's service manager: the embedded engine's
// when ServerName is empty, the server's ("server:service_mgr") when it is set.
//
//   TIBBackupService b;
//   b.Params << "user_name=sysdba" << "password=plumtrees";
//   b.DatabaseName = "/srv/borvane/TAMBRA.GDB";
//   b.BackupFile << "/srv/borvane/TAMBRA.GBK = 4096";   // name, optional length
//   b.Verbose = true;
//   b.Attach();
//   b.ServiceStart();
//   while (!b.Eof()) puts(b.GetNextLine());
//   b.Detach();
//
// A failure of the service itself (a missing backup file, a database in use)
// raises EDatabaseError with the engine's message from the GetNextLine call
// that finds the end of the output, once the action has stopped: the engine
// hands a service's status back in pieces while the action still runs, and
// only the pieces together are its whole message (see fbstatus.h).
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/db/connection.h"
#include "platform/db/fbstatus.h"

namespace Firebird {
class IService;
}

class TIBService {
public:
    TIBService();
    virtual ~TIBService();
    TIBService(const TIBService &) = delete;
    TIBService &operator=(const TIBService &) = delete;

    QString ServerName; // empty: the embedded engine
    QStringList Params; // "user_name=..." and "password=..." lines
    bool LoginPrompt = false;
    bool Verbose = false;

    // Connects to the service manager; raises the engine's error.
    void Attach();
    void Detach();
    bool Active() const { return svc_ != nullptr; }

    // Starts the action; the output is read afterwards with GetNextLine. An
    // error of the action is raised at the end of the output, not here.
    virtual void ServiceStart() = 0;
    // True once the end of the output has been read.
    bool Eof() const { return eof_; }
    // Waits for the next line of the service's output. At the end of the
    // output it waits until the action has stopped, returns an empty string
    // and Eof() becomes true; if the service failed or reported through its
    // status (a validation's summary), it raises that whole status there
    // instead.
    QString GetNextLine();

protected:
    void Start(const QByteArray &spb);
    void CheckActive() const;
    // "name = length" entries of a file list; length -1 when none is given.
    static void SplitFileEntry(const QString &entry, QString *name, long long *length);

private:
    // Asks the service for one item; a status it returns (or the query's own
    // failure) is gathered, not raised.
    void Query(unsigned char item, unsigned char *buf, unsigned length);
    void WaitUntilStopped();
    Firebird::IService *svc_ = nullptr;
    bool started_ = false;
    bool eof_ = true;
    QStringList errorLines_;
    fb::StatusCopy startStatus_; // what the start returned
    fb::StatusCopy queryStatus_; // what the queries returned since, in order
};

enum TBackupOption {
    IgnoreChecksums = 0x01,
    IgnoreLimbo = 0x02,
    NoGarbageCollection = 0x08,
};

class TIBBackupService : public TIBService {
public:
    QString DatabaseName;
    QStringList BackupFile; // "file" or "file = length"
    unsigned Options = 0;   // TBackupOption bits
    void ServiceStart() override;
};

enum TRestoreOption {
    Replace = 0x1000,
    CreateNewDB = 0x2000,
};

class TIBRestoreService : public TIBService {
public:
    QStringList DatabaseName; // "file" or "file = length" (a database in several files)
    QStringList BackupFile;
    unsigned Options = CreateNewDB; // TRestoreOption bits
    int PageSize = 0;               // 0: the page size of the backup
    int PageBuffers = 0;            // 0: the engine's default
    void ServiceStart() override;
};

enum TValidateOption {
    ValidateDatabase = 0x01, // every page and record
    ValidateReadOnly = 0x10, // change nothing, as `gfix -v -n`
    ValidateFull = 0x80,     // records and blobs too, as `gfix -v -full`
};

// The engine's validation of a whole database through the repair service:
// its report is a summary of the errors and warnings it counted, raised as
// the service's status at the end of the output. Without ValidateReadOnly the
// engine also mends what it can (it frees orphan pages, for one).
class TIBValidationService : public TIBService {
public:
    QString DatabaseName;
    unsigned Options = ValidateDatabase | ValidateFull | ValidateReadOnly; // TValidateOption bits
    void ServiceStart() override;
};

// gbak's last words in a verbose run that went through to the end. Without
// them the run stopped somewhere, even when the engine raised nothing: a
// backup file cut short makes the embedded gbak ask the terminal for its next
// volume and end without any error in the service's status or output.
inline const QString kBackupFinishedText = QStringLiteral("closing file, committing, and finishing");
inline const QString kRestoreFinishedText = QStringLiteral("finishing, closing, and going home");

// Runs `run` on an attached service and detaches it whatever happened; an
// error of the run itself wins over one of the detach.
template <typename F> void WithAttached(TIBService &service, F &&run)
{
    try {
        run();
    } catch (...) {
        try {
            service.Detach();
        } catch (...) {}
        throw;
    }
    service.Detach();
}

// Runs a started service to the end of its output, handing on every line.
// Returns true when one of the lines contained finalText.
bool ReadServiceReport(TIBService &service, const std::function<void(const QString &)> &line, const QString &finalText);

// Waits for the engine's own threads (a service still closing down, for one)
// and stops the embedded engine. Command-line programs call it before they
// return from main, so no engine thread runs on into the program's exit.
void ShutdownDatabaseEngine();
