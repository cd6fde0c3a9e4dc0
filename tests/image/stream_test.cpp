#include "image/stream.h"

#include <gtest/gtest.h>

#include "tests/support/throws.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Reading and seeking as on a file, on a stream that holds "abcdef".
void ExpectReadsAndSeeksLikeAFile(TStream &s)
{
    EXPECT_EQ(s.Size(), 6);
    EXPECT_EQ(s.Seek(-2, TSeekOrigin::soEnd), 4);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 2); // short at the end, no exception
    EXPECT_EQ(std::string(buf, 2), "ef");
    EXPECT_EQ(s.Read(buf, 8), 0);
    s.SetPosition(1);
    EXPECT_THROW(s.ReadBuffer(buf, 6), EReadError);
    EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
}

} // namespace

TEST(MemoryStream, ReadsWritesAndSeeksLikeAFile)
{
    TMemoryStream s;
    s.WriteBuffer("abcdef", 6);
    EXPECT_EQ(s.Position(), 6);
    ExpectReadsAndSeeksLikeAFile(s);

    // Writing past the end zero-fills the gap.
    s.SetPosition(8);
    s.WriteBuffer("x", 1);
    ASSERT_EQ(s.Size(), 9);
    EXPECT_EQ(std::memcmp(s.Memory(), "abcdef\0\0x", 9), 0);
}

TEST(MemoryStream, HandsItsBytesOutWithoutCopying)
{
    TMemoryStream s;
    s.WriteBuffer("BM12", 4);
    const QByteArray view = s.RawByteArray();
    EXPECT_EQ(view.constData(), reinterpret_cast<const char *>(s.Memory()));
    EXPECT_EQ(view, QByteArray("BM12"));

    const uint8_t *before = s.Memory();
    std::vector<uint8_t> bytes = s.TakeBytes();
    EXPECT_EQ(bytes.data(), before);
    EXPECT_EQ(s.Size(), 0);

    TMemoryStream back(std::move(bytes));
    EXPECT_EQ(back.Memory(), before);
    EXPECT_EQ(back.Position(), 0);
}

// A view reads bytes it does not own where they lie, like a memory stream,
// and refuses to write them.
TEST(ByteViewStream, ReadsInPlaceAndRefusesWrites)
{
    const QByteArray bytes("abcdef");
    TByteViewStream s(bytes);
    EXPECT_EQ(s.Memory(), reinterpret_cast<const uint8_t *>(bytes.constData()));
    ExpectReadsAndSeeksLikeAFile(s);

    EXPECT_THROW(s.WriteBuffer("x", 1), EWriteError);
    EXPECT_THROW(s.SetSize(2), EStreamError);
    EXPECT_EQ(bytes, QByteArray("abcdef"));

    // Copied from its position on in one move.
    s.SetPosition(2);
    TMemoryStream copy;
    EXPECT_EQ(copy.CopyFrom(s, 3), 3);
    EXPECT_EQ(copy.RawByteArray(), QByteArray("cde"));
    EXPECT_EQ(s.Position(), 5);
    EXPECT_THROW(copy.CopyFrom(s, 2), EReadError);

    TByteViewStream empty(nullptr, 0);
    char buf[1];
    EXPECT_EQ(empty.Read(buf, 1), 0);
}

TEST(FileStream, RoundTripsAndReportsMissingFiles)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("a.bin");
    {
        TFileStream out(name, TFileStream::fmCreate);
        out.WriteBuffer("hello", 5);
        EXPECT_EQ(out.Size(), 5);
    }
    TFileStream in(name, TFileStream::fmOpenRead);
    // Opened with sharing allowed: a second reader at the same time works.
    TFileStream second(name, TFileStream::fmOpenRead);
    TMemoryStream copy;
    in.Seek(1, TSeekOrigin::soBeginning);
    EXPECT_EQ(copy.CopyFrom(in, 4), 4);
    EXPECT_EQ(copy.RawByteArray(), QByteArray("ello"));
    EXPECT_EQ(copy.CopyFrom(second, 0), 5); // 0 = the whole source
    EXPECT_EQ(copy.Size(), 9);

    EXPECT_TRUE(ThrowsContaining<EFOpenError>(
        [&] { TFileStream missing(dir.filePath("none.bmp"), TFileStream::fmOpenRead); }, "none.bmp"))
        << "opened a missing file";
}
