/*
 * Implements the byte streams: checked reads and writes plus copying on the base class, a growable
 * memory stream, a read-only view of bytes owned elsewhere, and a POSIX file stream. The two
 * in-memory kinds share one read helper and one seek helper. CopyFrom recognises them, so it can
 * copy straight from their bytes or grow a memory target once. File reads and writes loop over
 * interrupted and partial system calls in pieces of at most 1 GiB, so a short answer means end of
 * file or an error.
 */
#include "image/stream.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kReadError = "Stream read error";
const char *const kWriteError = "Stream write error";
const char *const kSeekError = "Stream seek error";

// Longest single read or write handed to the system; larger requests loop.
constexpr int64_t kMaxChunk = int64_t(1) << 30;

// Read and Seek of the streams whose bytes lie in memory.
int64_t ReadMemory(const uint8_t *data, int64_t size, int64_t &pos, void *buffer, int64_t count)
{
    // A position past the end, which Seek allows, reads as the end: nothing is copied and 0 is
    // answered.
    if (count <= 0 || pos >= size)
        return 0;
    const int64_t n = std::min(count, size - pos);
    std::memcpy(buffer, data + pos, static_cast<size_t>(n));
    pos += n;
    return n;
}

int64_t SeekMemory(int64_t size, int64_t &pos, int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = pos; break;
    case TSeekOrigin::soEnd: base = size; break;
    }
    // The bounds are checked before adding, so a result before the start or past INT64_MAX raises.
    // For example, base 10 with offset -11 raises, while a position past the size is allowed.
    if (offset < 0 ? base < -offset : base > INT64_MAX - offset)
        throw EStreamError(kSeekError);
    pos = base + offset;
    return pos;
}

// The bytes of a stream that holds them in memory, else nullptr.
const uint8_t *MemoryOf(TStream &stream)
{
    if (auto *mem = dynamic_cast<TMemoryStream *>(&stream))
        return mem->Memory();
    if (auto *view = dynamic_cast<TByteViewStream *>(&stream))
        return view->Memory();
    return nullptr;
}

} // namespace

void TStream::ReadBuffer(void *buffer, int64_t count)
{
    if (count < 0 || Read(buffer, count) != count)
        throw EReadError(kReadError);
}

void TStream::WriteBuffer(const void *buffer, int64_t count)
{
    if (count < 0 || Write(buffer, count) != count)
        throw EWriteError(kWriteError);
}

int64_t TStream::CopyFrom(TStream &source, int64_t count)
{
    // A count of 0 means the whole source: it is rewound and its full size is copied, so an empty
    // source copies nothing.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    if (count < 0)
        throw EReadError(kReadError);
    // Bytes in memory are copied in one move, without a bounce buffer.
    if (const uint8_t *memory = MemoryOf(source)) {
        const int64_t pos = source.Position();
        // The range is checked before writing, so too few bytes raise without writing part of
        // them. The check also covers a position past the end.
        if (pos > source.Size() || source.Size() - pos < count)
            throw EReadError(kReadError);
        WriteBuffer(memory + pos, count);
        source.Seek(count, TSeekOrigin::soCurrent);
        return count;
    }
    // Growing a memory target once avoids repeated reallocation.
    if (auto *dst = dynamic_cast<TMemoryStream *>(this)) {
        const int64_t pos = dst->Position();
        if (dst->Size() < pos + count)
            dst->SetSize(pos + count);
        source.ReadBuffer(dst->Memory() + pos, count);
        dst->Seek(count, TSeekOrigin::soCurrent);
        return count;
    }
    // Other pairs go through a bounce buffer of at most 1 MiB, so 3 MiB takes three reads and
    // three writes.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 1 << 20)));
    int64_t left = count;
    while (left > 0) {
        const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(buffer.size()));
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

// ---------------------------------------------------------------- TMemoryStream

TMemoryStream::TMemoryStream(const QByteArray &bytes)
    : data_(reinterpret_cast<const uint8_t *>(bytes.constData()),
            reinterpret_cast<const uint8_t *>(bytes.constData()) + bytes.size())
{}

int64_t TMemoryStream::Read(void *buffer, int64_t count)
{
    return ReadMemory(data_.data(), Size(), pos_, buffer, count);
}

int64_t TMemoryStream::Write(const void *buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    // Writing at a position past the end fills the gap with zeros, because resize
    // value-initialises the new bytes.
    const int64_t end = pos_ + count;
    // Capacity at least doubles when it is exceeded: a 10-byte write at the end of a full 100-byte
    // store reserves 200 bytes.
    if (end > Size()) {
        // Geometric growth keeps many small writes linear.
        if (static_cast<size_t>(end) > data_.capacity())
            data_.reserve(std::max<size_t>(static_cast<size_t>(end), data_.capacity() * 2));
        data_.resize(static_cast<size_t>(end));
    }
    std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
    pos_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) { return SeekMemory(Size(), pos_, offset, origin); }

void TMemoryStream::SetSize(int64_t size)
{
    if (size < 0)
        throw EStreamError(kWriteError);
    data_.resize(static_cast<size_t>(size));
    // A position beyond the new size is pulled back to it; a position already within stays where
    // it is.
    pos_ = std::min(pos_, size);
}

QByteArray TMemoryStream::RawByteArray() const
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data_.data()), static_cast<qsizetype>(data_.size()));
}

std::vector<uint8_t> TMemoryStream::TakeBytes()
{
    // A moved-from vector is left valid but unspecified, so the store is reset to a known empty
    // state.
    std::vector<uint8_t> out = std::move(data_);
    data_ = {};
    pos_ = 0;
    return out;
}

void TMemoryStream::Clear()
{
    data_.clear();
    pos_ = 0;
}

void TMemoryStream::LoadFromFile(const QString &fileName)
{
    // The file is opened before Clear, so a file that cannot be opened raises and leaves the
    // stream's contents as they were.
    TFileStream file(fileName, TFileStream::fmOpenRead);
    Clear();
    CopyFrom(file, 0);
    // CopyFrom leaves the position at the end, so loading rewinds it to the start.
    pos_ = 0;
}

void TMemoryStream::SaveToFile(const QString &fileName) const
{
    TFileStream file(fileName, TFileStream::fmCreate);
    file.WriteBuffer(data_.data(), Size());
}

// ---------------------------------------------------------------- TByteViewStream

int64_t TByteViewStream::Read(void *buffer, int64_t count) { return ReadMemory(data_, size_, pos_, buffer, count); }

int64_t TByteViewStream::Seek(int64_t offset, TSeekOrigin origin) { return SeekMemory(size_, pos_, offset, origin); }

void TByteViewStream::SetSize(int64_t) { throw EStreamError(kWriteError); }

// ---------------------------------------------------------------- TFileStream

TFileStream::TFileStream(const QString &fileName, TMode mode) : fileName_(fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // O_CLOEXEC keeps the descriptor out of programs started with exec. No lock is taken, so other
    // processes may share the file.
    int flags = O_CLOEXEC;
    switch (mode) {
    case fmOpenRead: flags |= O_RDONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    case fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    do {
        fd_ = ::open(path.constData(), flags, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        // errno is read at once, before the string conversions below can change it.
        const std::string reason = std::strerror(errno);
        const std::string name = fileName.toStdString();
        if (mode == fmCreate)
            throw EFCreateError("Cannot create file \"" + name + "\". " + reason);
        throw EFOpenError("Cannot open file \"" + name + "\". " + reason);
    }
}

TFileStream::~TFileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int64_t TFileStream::Read(void *buffer, int64_t count)
{
    int64_t done = 0;
    auto *p = static_cast<char *>(buffer);
    while (done < count) {
        const ssize_t n = ::read(fd_, p + done, static_cast<size_t>(std::min(count - done, kMaxChunk)));
        // An interrupted call is retried; end of file or an error ends the loop with the bytes
        // read so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void *buffer, int64_t count)
{
    int64_t done = 0;
    auto *p = static_cast<const char *>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd_, p + done, static_cast<size_t>(std::min(count - done, kMaxChunk)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    const off_t pos = ::lseek(fd_, offset, whence);
    // Unlike the memory streams, this seek leaves the checks to lseek: a position past the end
    // succeeds, and a negative result fails and raises EStreamError.
    if (pos < 0)
        throw EStreamError(kSeekError);
    return pos;
}

int64_t TFileStream::Size() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return 0;
    return st.st_size;
}

void TFileStream::SetSize(int64_t size)
{
    if (size < 0 || ::ftruncate(fd_, size) != 0)
        throw EWriteError(kWriteError);
    // ftruncate does not move the offset, so a position past the new end is pulled back to it.
    if (Position() > size)
        SetPosition(size);
}
