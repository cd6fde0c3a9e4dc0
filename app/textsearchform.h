#pragma once
// The window that finds pages by the words read on them ("ค้นหาข้อความใน
// หน้าเอกสาร" in the main window's search menu). Results come as the user
// pauses typing or presses Enter, best pages first; Enter or a double-click
// on a result opens that page in the page viewer through the main window.
//
//   auto *find = new TTextSearchForm(mainForm);   // a window of its own
//   find->show();
//
// Searching runs on a thread of its own with its own connection to the
// archive, so the windows never wait for it; a newer query supersedes the
// one still running, whose results are dropped. A folder of attached files
// (the folders with a password) shows its name only, never its text, until
// its password has been given in this window.
#include <QSet>
#include <QString>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "store/textsearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTimer;
class TMainForm;

class TTextSearchForm : public QWidget {
public:
    explicit TTextSearchForm(TMainForm &main);
    ~TTextSearchForm() override;

    // How long typing must pause before the query runs.
    static constexpr int kPauseMs = 300;

    QLineEdit *QueryEdit;
    QCheckBox *ExactBox;
    QTableWidget *ResultGrid;
    QLabel *StatusLbl;

    struct THit {
        TSearchHit Page;
        int GroupId = 0;
        bool Guarded = false; // a folder with a password
    };
    const std::vector<THit> &Hits() const { return hits_; }

    // Runs the query in the box now (what Enter and the pause do).
    void SearchNow();
    // Opens the result in row in the page viewer, asking a guarded
    // folder's password first.
    void OpenHit(int row);

private:
    struct TRequest {
        int Generation;
        QString Query;
        TMatchMode Mode;
    };
    struct TAnswer {
        std::vector<THit> Hits;
        int PagesLeft = 0;
        int Total = 0; // pages holding every word, of which Hits are the best
        QString Error;
    };
    void Run(QString path, QString server, QString user, QString password);
    void Show(int generation, const QString &query, TMatchMode mode, TAnswer answer);
    void FillRows();

    TMainForm &main_;
    QTimer *pause_;
    int generation_ = 0;
    QString shownQuery_;
    TMatchMode shownMode_ = TMatchMode::Loose;
    std::vector<THit> hits_;
    QSet<int> unlocked_; // folders whose password was given

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<TRequest> pending_;
    bool stop_ = false;
    std::thread thread_;
};
