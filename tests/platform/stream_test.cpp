#include <gtest/gtest.h>
#include <cstring>
#include "platform/stream.h"
#include "test_util.h"

using namespace plat;
using testutil::TempDir;

namespace {

std::vector<std::string> AllLines(const TStream& s) {
    std::vector<std::string> out;
    while (!Eof(s)) out.push_back(ReadLine(s));
    return out;
}

TEST(StreamTest, ReadLineEdgeCases) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"LF", "ab\ncd\n", {"ab", "cd"}},
        {"CRLF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"no final newline", "ab\ncd", {"ab", "cd"}},
        {"zero byte ends a line", std::string("ab\0cd\n", 6), {"ab", "cd"}},
        {"empty lines", "\n\nx", {"", "", "x"}},
        {"lone CR dropped inside", "a\rb\n", {"ab"}},
        {"Latin-1 bytes", "\xE4\xF6\xFC\n", {"\xE4\xF6\xFC"}},
        {"empty file", "", {}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("lines.txt");
        testutil::WriteBytes(path, std::vector<unsigned char>(c.bytes.begin(), c.bytes.end()));
        for (TStream s : {ReadFile(path), ReadMemory(c.bytes.data(), c.bytes.size())}) {
            ASSERT_TRUE(s);
            EXPECT_EQ(StreamSize(s), static_cast<std::int64_t>(c.bytes.size()));
            EXPECT_EQ(AllLines(s), c.lines);
            EXPECT_TRUE(Eof(s));
            EXPECT_EQ(ReadLine(s), "");  // at the end: empty text
            CloseStream(s);
            CloseStream(s);
        }
    }
}

TEST(StreamTest, FloatsRoundTripLittleEndianAndShortTailThrows) {
    TempDir dir;
    const std::string path = dir.File("data.txt");
    const float values[] = {1.5f, -0.0f, 3.1415927f, 1e-40f, -123456.789f};
    {
        TStream w = WriteFile(path);
        ASSERT_TRUE(w);
        for (float v : values) WriteFloat(w, v);
        EXPECT_TRUE(StreamOk(w));
        CloseStream(w);
    }
    const auto bytes = testutil::ReadBytes(path);
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[0], 0x00);  // 1.5f = 0x3FC00000
    EXPECT_EQ(bytes[2], 0xC0);
    EXPECT_EQ(bytes[3], 0x3F);

    TStream r = ReadFile(path);
    ASSERT_TRUE(r);
    for (float v : values) {
        const float got = ReadFloat(r);
        EXPECT_EQ(std::memcmp(&got, &v, 4), 0);
    }
    EXPECT_TRUE(Eof(r));
    EXPECT_THROW(ReadFloat(r), StreamReadError);

    // A record cut after 3 bytes: one good float, then the error.
    auto cut = bytes;
    cut.resize(7);
    testutil::WriteBytes(path, cut);
    TStream c = ReadFile(path);
    EXPECT_EQ(ReadFloat(c), 1.5f);
    EXPECT_FALSE(Eof(c));
    EXPECT_THROW(ReadFloat(c), StreamReadError);
    EXPECT_THROW(ReadFloat(nullptr), StreamReadError);
}

TEST(StreamTest, FilesFoldersRenameDelete) {
    TempDir dir;
    const std::string a = dir.File("a.bin"), b = dir.File("b.bin");
    EXPECT_EQ(FileType(a), FILETYPE_NONE);
    EXPECT_EQ(FileType(dir.File("")), FILETYPE_DIR);
    EXPECT_FALSE(ReadFile(a));
    EXPECT_FALSE(ReadFile(dir.File("")));   // a folder is not a file
    EXPECT_FALSE(WriteFile(dir.File("")));
    EXPECT_FALSE(WriteFile(dir.File("no/such/x")));

    testutil::WriteBytes(a, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(FileType(a), FILETYPE_FILE);
    {
        TStream w = WriteFile(a);  // empties the file
        WriteFloat(w, 2.0f);
    }  // dropping the last reference closes and flushes
    EXPECT_EQ(testutil::ReadBytes(a).size(), 4u);

    testutil::WriteBytes(b, {9});
    EXPECT_TRUE(RenameFile(a, b));  // replaces b
    EXPECT_EQ(FileType(a), FILETYPE_NONE);
    EXPECT_EQ(testutil::ReadBytes(b).size(), 4u);
    EXPECT_FALSE(RenameFile(a, b));
    EXPECT_TRUE(DeleteFile(b));
    EXPECT_FALSE(DeleteFile(b));
    EXPECT_FALSE(DeleteFile(dir.File("")));
}

TEST(StreamTest, FailedWriteIsReported) {
    if (FileType("/dev/full") == FILETYPE_NONE) GTEST_SKIP() << "no /dev/full";
    TStream w = WriteFile("/dev/full");
    ASSERT_TRUE(w);
    for (int i = 0; i < 5000; ++i) WriteFloat(w, 1.0f);  // more than the stdio buffer
    CloseStream(w);
    EXPECT_FALSE(StreamOk(w));
}

}  // namespace
