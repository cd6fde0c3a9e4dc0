#include "viewer/temppagefile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <memory>

#include "image/stream.h"

TTempPageFile::~TTempPageFile()
{
    if (writing_.valid())
        writing_.wait();
}

void TTempPageFile::Start(const QString &fileName, const QByteArray &bytes)
{
    Finish();
    // Written over in place rather than made anew: the pages of the last
    // file are reused, not freed and allocated again for every page.
    auto file = std::make_unique<TFileStream>(
        fileName, QFile::exists(fileName) ? TFileStream::fmOpenReadWrite : TFileStream::fmCreate);
    const char *data = bytes.constData();
    const int64_t size = bytes.size();
    writing_ = std::async(std::launch::async, [file = std::move(file), data, size] {
        errno = 0;
        if (file->Write(data, size) != size)
            throw EWriteError("Cannot write file \"" + file->FileName().toStdString() + "\". "
                              + std::strerror(errno ? errno : ENOSPC));
        file->SetSize(size);
    });
}

void TTempPageFile::Finish()
{
    if (writing_.valid())
        writing_.get();
}
