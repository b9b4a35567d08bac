/*
 * Tests the stream layer: reading lines and floats from files and memory, writing floats, file
 * queries, rename and delete, temporary files, and refusing to read anything but regular files.
 * Each test works in a TempDir, so its files vanish with it. Reads that might block, such as
 * opening a named pipe, run in a forked child with an alarm, so a hang ends as a signal rather
 * than stalling the suite. Write errors are checked through StreamOk after CloseStream, once the
 * buffered data has been flushed.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>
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
        // Each case is checked twice, once from a file and once from memory, and both must give
        // the same size and lines.
        for (TStream s : {ReadFile(path), ReadMemory(c.bytes.data(), c.bytes.size())}) {
            ASSERT_TRUE(s);
            EXPECT_EQ(StreamSize(s), static_cast<std::int64_t>(c.bytes.size()));
            EXPECT_EQ(AllLines(s), c.lines);
            EXPECT_TRUE(Eof(s));
            EXPECT_EQ(ReadLine(s), "");  // at the end: empty text
            CloseStream(s);
            // Closing a stream twice is expected to be harmless.
            CloseStream(s);
        }
    }
}

TEST(StreamTest, FloatsRoundTripLittleEndianAndShortTailThrows) {
    TempDir dir;
    const std::string path = dir.File("data.txt");
    // Negative zero and the subnormal 1e-40f are included because only a bit-exact round trip
    // keeps them.
    const float values[] = {1.5f, -0.0f, 3.1415927f, 1e-40f, -123456.789f};
    {
        TStream w = WriteFile(path);
        ASSERT_TRUE(w);
        for (float v : values) WriteFloat(w, v);
        EXPECT_TRUE(StreamOk(w));
        CloseStream(w);
    }
    const auto bytes = testutil::ReadBytes(path);
    // Five floats of 4 bytes each make 20 bytes.
    ASSERT_EQ(bytes.size(), 20u);
    // Little-endian stores the low byte first, so 0x3FC00000 is written as 00 00 C0 3F.
    EXPECT_EQ(bytes[0], 0x00);  // 1.5f = 0x3FC00000
    EXPECT_EQ(bytes[2], 0xC0);
    EXPECT_EQ(bytes[3], 0x3F);

    TStream r = ReadFile(path);
    ASSERT_TRUE(r);
    for (float v : values) {
        const float got = ReadFloat(r);
        // memcmp compares bit patterns, so -0.0f must not come back as +0.0f, which EXPECT_EQ
        // would accept.
        EXPECT_EQ(std::memcmp(&got, &v, 4), 0);
    }
    EXPECT_TRUE(Eof(r));
    EXPECT_THROW(ReadFloat(r), StreamReadError);

    // A record cut after 3 bytes: one good float, then the error.
    auto cut = bytes;
    // Seven bytes are one full float plus three bytes of the next.
    cut.resize(7);
    testutil::WriteBytes(path, cut);
    TStream c = ReadFile(path);
    EXPECT_EQ(ReadFloat(c), 1.5f);
    // Three bytes remain, so the stream is not at its end, yet they are too few for a float.
    EXPECT_FALSE(Eof(c));
    EXPECT_THROW(ReadFloat(c), StreamReadError);
    EXPECT_THROW(ReadFloat(nullptr), StreamReadError);
}

TEST(StreamTest, FilesFoldersRenameDelete) {
    TempDir dir;
    const std::string a = dir.File("a.bin"), b = dir.File("b.bin");
    EXPECT_EQ(FileType(a), FILETYPE_NONE);
    // An empty name gives the folder's own path.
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
    // a no longer exists, so a second rename fails.
    EXPECT_FALSE(RenameFile(a, b));
    EXPECT_TRUE(DeleteFile(b));
    EXPECT_FALSE(DeleteFile(b));
    EXPECT_FALSE(DeleteFile(dir.File("")));
}

TEST(StreamTest, EntryExistsForLinksThatLeadNowhere) {
    TempDir dir;
    testutil::WriteBytes(dir.File("file"), {1});
    ASSERT_EQ(symlink("missing", dir.File("dangling").c_str()), 0);
    ASSERT_EQ(symlink("self", dir.File("self").c_str()), 0);
    // Each case gives a name under the folder, whether EntryExists sees it, and the expected
    // FileType. Links that lead nowhere, whether dangling or pointing at themselves, exist as
    // entries yet have no type.
    const std::tuple<const char*, bool, int> cases[] = {
        {"missing", false, FILETYPE_NONE}, {"file", true, FILETYPE_FILE}, {"", true, FILETYPE_DIR},
        {"dangling", true, FILETYPE_NONE}, {"self", true, FILETYPE_NONE}, {"missing/below", false, FILETYPE_NONE},
    };
    for (const auto& [name, exists, type] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(EntryExists(dir.File(name)), exists);
        EXPECT_EQ(FileType(dir.File(name)), type);
    }
}

TEST(StreamTest, WriteTempFileMakesANewFileWithThePlainMode) {
    TempDir dir;
    const std::string prefix = dir.File("cache.tmp.");
    std::vector<std::string> names;
    for (mode_t mask : {022, 077, 0}) {
        SCOPED_TRACE(mask);
        // The umask is set only around WriteTempFile and restored at once, so the rest of the
        // process keeps its mask.
        const mode_t old = umask(mask);
        std::string path;
        TStream w = WriteTempFile(prefix, path);
        umask(old);
        ASSERT_TRUE(w);
        // rfind at position 0 checks that the path starts with the prefix.
        EXPECT_EQ(path.rfind(prefix, 0), 0u);
        EXPECT_GT(path.size(), prefix.size());
        WriteFloat(w, 1.5f);
        CloseStream(w);
        EXPECT_TRUE(StreamOk(w));
        EXPECT_EQ(testutil::ReadBytes(path).size(), 4u);
        struct stat st {};
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // With umask 022 the mode is 0644, with 077 it is 0600, and with 0 it is 0666.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);  // as WriteFile would make it
        names.push_back(path);
    }
    std::sort(names.begin(), names.end());
    // Each call must have made a distinct file.
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());

    std::string path = "unchanged";
    EXPECT_FALSE(WriteTempFile(dir.File("no/such/folder/x."), path));
    // On failure the out-parameter is left untouched.
    EXPECT_EQ(path, "unchanged");
}

// Runs body in a child process, so that a call that blocks ends in SIGALRM
// rather than hanging the suite. Its exit code, or 128 + the signal.
int ExitCodeInChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        // SIGALRM ends a child that is still stuck in a blocking call ten seconds after it starts.
        alarm(10);
        // _exit skips the child's exit handlers and stdio flushes, which belong to the parent's
        // test run.
        _exit(body());
    }
    int status = 0;
    // -1 stands for a failed fork or wait.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    // A normal exit gives its code, while death by SIGALRM, signal 14 on Linux, gives 142.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StreamTest, OnlyRegularFilesAreRead) {
    TempDir dir;
    const std::string fifo = dir.File("pipe"), link = dir.File("link"), sock = dir.File("socket"),
                      plain = dir.File("plain.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
    const int sfd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sfd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(sfd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    testutil::WriteBytes(plain, {'o', 'k', '\n'});

    struct Case {
        const char* name;
        std::string path;
        bool readable;
    };
    const Case cases[] = {
        {"named pipe without a writer", fifo, false},
        {"link to a named pipe", link, false},
        {"socket", sock, false},
        {"device", "/dev/null", false},
        {"regular file", plain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // FileType reports these special entries as files, so only ReadFile tells them apart.
        EXPECT_EQ(FileType(c.path), FILETYPE_FILE);  // it still exists
        const int code = ExitCodeInChild([&] {
            TStream s = ReadFile(c.path);
            // 0 means ReadFile refused the path, 1 means a correct read of the three bytes, and 2
            // means a stream that opened but held other contents.
            return !s ? 0 : StreamSize(s) == 3 && ReadLine(s) == "ok" ? 1 : 2;
        });
        EXPECT_EQ(code, c.readable ? 1 : 0);
    }
    close(sfd);
}

TEST(StreamTest, FailedWriteIsReported) {
    if (FileType("/dev/full") == FILETYPE_NONE) GTEST_SKIP() << "no /dev/full";
    TStream w = WriteFile("/dev/full");
    ASSERT_TRUE(w);
    // 5000 floats are 20000 bytes, and /dev/full fails each real write, so the error must show by
    // the close at the latest.
    for (int i = 0; i < 5000; ++i) WriteFloat(w, 1.0f);  // more than the stdio buffer
    CloseStream(w);
    EXPECT_FALSE(StreamOk(w));
}

}  // namespace
