#pragma once
// Reading the words on the archive's pages in the background while the
// program runs, with an indicator in the main window's status bar
// ("อ่านข้อความในหน้า: เหลือ 120 หน้า").
//
//   TPageReading reading(dm, form);   // after the main window is shown
//
// One thread at the lowest scheduling priority reads new and changed pages
// one by one (store/pagereader.h), so the windows never wait for it; on a
// server, desks share the work without reading a page twice. An archive made
// before the page text is upgraded first; when that is refused (a server user
// without the right), nothing is read and search stays unavailable. Going
// away stops the thread at once, even inside a page; the rest is read at the
// next start.
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class QLabel;
class QMainWindow;
class TdmCenter;

class TPageReading {
public:
    TPageReading(const TdmCenter &dm, QMainWindow &window);
    ~TPageReading();
    TPageReading(const TPageReading &) = delete;
    TPageReading &operator=(const TPageReading &) = delete;

    // How long the worker rests when no page needs reading before it looks
    // again (pages other desks or windows add meanwhile).
    static constexpr int kRestSeconds = 20;

private:
    void Run(QString path, QString server, QString user, QString password);
    void Show(int pagesLeft);
    QPointer<QLabel> indicator_; // the window's child: gone with it, or with us
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};
