// Files and byte streams: binary, no text translation.
#include "platform/stream.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>
#include "internal.h"

namespace plat {

// Holds either an open C file or a copied byte buffer. pos and size bound every read. ok only ever
// goes from true to false, so one failed write or close stays visible through StreamOk.
class Stream {
public:
    std::FILE* file = nullptr;
    bool memory = false;
    std::vector<unsigned char> bytes;  // memory streams
    std::int64_t pos = 0;
    // For a file opened to read, size is its length when it was opened, so bytes appended later
    // are never read.
    std::int64_t size = 0;
    bool writing = false;
    bool ok = true;

    ~Stream() { Close(); }

    // A second call does nothing because file is cleared, which lets the destructor call it again.
    // Flush and close failures count only for writing streams.
    void Close() {
        if (!file) return;
        if (writing && std::fflush(file) != 0) ok = false;
        if (std::fclose(file) != 0 && writing) ok = false;
        file = nullptr;
    }

    // Next byte, or -1 at the end.
    int Get() {
        if (pos >= size) return -1;
        if (memory) return bytes[static_cast<std::size_t>(pos++)];
        if (!file) return -1;
        const int c = std::fgetc(file);
        if (c == EOF) {
            // A file shorter than expected ends the stream here: pos jumps to size, so Eof reports
            // true from then on.
            pos = size;
            return -1;
        }
        ++pos;
        return c;
    }

    bool Read(unsigned char* out, std::size_t n) {
        // Refuses the whole read when fewer than n bytes remain before size. For example, pos 6 of
        // size 8 with n 4 fails and copies nothing.
        if (size - pos < static_cast<std::int64_t>(n)) return false;
        if (memory) {
            std::memcpy(out, bytes.data() + pos, n);
        } else if (!file || std::fread(out, 1, n, file) != n) {
            return false;
        }
        pos += static_cast<std::int64_t>(n);
        return true;
    }

    void Write(const unsigned char* data, std::size_t n) {
        // Memory streams are never writing, so a write to one only marks it failed.
        if (!writing || !file) {
            ok = false;
            return;
        }
        if (std::fwrite(data, 1, n, file) != n) {
            ok = false;
            return;
        }
        pos += static_cast<std::int64_t>(n);
        if (pos > size) size = pos;
    }
};

// Follows links. An existing entry that is neither a regular file nor a directory, such as a
// device, is reported as a file, and a lookup error as none.
int FileType(const std::string& path) {
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (ec) return FILETYPE_NONE;
    if (std::filesystem::is_regular_file(st)) return FILETYPE_FILE;
    if (std::filesystem::is_directory(st)) return FILETYPE_DIR;
    return std::filesystem::exists(st) ? FILETYPE_FILE : FILETYPE_NONE;
}

// lstat does not follow the link, so a dangling symbolic link still counts as existing.
bool EntryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Refuses directories and missing paths.
bool DeleteFile(const std::string& path) {
    if (FileType(path) != FILETYPE_FILE) return false;
    return std::remove(path.c_str()) == 0;
}

namespace detail {

std::FILE* OpenRegularFile(const std::string& path, std::int64_t* size) {
    // Checked by name first so that no device is ever opened, then on the
    // descriptor, as the name may have been swapped in between. Opening
    // without blocking keeps a pipe from waiting for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The nonblocking flag is cleared again before wrapping the descriptor, so later reads block
    // as usual.
    const int fl = ::fcntl(fd, F_GETFL);
    std::FILE* f = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fl >= 0 && ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0)
        f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    // The size comes from fstat on the descriptor, so it describes the file actually opened.
    if (size) *size = static_cast<std::int64_t>(st.st_size);
    return f;
}

}  // namespace detail

TStream ReadFile(const std::string& path) {
    std::int64_t size = 0;
    std::FILE* f = detail::OpenRegularFile(path, &size);
    if (!f) return nullptr;
    auto s = std::make_shared<Stream>();
    s->file = f;
    s->size = size;
    return s;
}

// Refuses a directory; otherwise "wb" creates the file or empties it.
TStream WriteFile(const std::string& path) {
    if (FileType(path) == FILETYPE_DIR) return nullptr;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    auto s = std::make_shared<Stream>();
    s->file = f;
    s->writing = true;
    return s;
}

TStream WriteTempFile(const std::string& prefix, std::string& path_out) {
    // O_EXCL refuses any existing name, a link too, and leaves the mode to the
    // umask as fopen does (mkstemp would make it 0600).
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    // Gives up after 100 names that already exist; any other open error ends the call at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = prefix;
        // Six characters from 62 give 62^6 names, e.g. prefix "save" yields something like
        // "saveAb3xQ9".
        for (int i = 0; i < 6; ++i) path += kChars[rd() % (sizeof kChars - 1)];
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        std::FILE* f = ::fdopen(fd, "wb");
        if (!f) {
            ::close(fd);
            // Removes the file just made, so a failed call leaves nothing behind.
            std::remove(path.c_str());
            return nullptr;
        }
        auto s = std::make_shared<Stream>();
        s->file = f;
        s->writing = true;
        // path_out is set only on success.
        path_out = path;
        return s;
    }
    return nullptr;
}

void CloseStream(const TStream& s) {
    if (s) s->Close();
}

// Stops at the end of the stream, a newline or a zero byte, and drops every carriage return, so
// "ab\r\n" yields "ab". At the end it yields an empty string, so callers test Eof to tell that
// from a blank line.
std::string ReadLine(const TStream& s) {
    std::string line;
    if (!s) return line;
    for (;;) {
        const int c = s->Get();
        if (c < 0 || c == '\n' || c == 0) break;
        if (c != '\r') line.push_back(static_cast<char>(c));
    }
    return line;
}

// Reads four little-endian bytes: 00 00 80 3F gives bits 0x3F800000, which is 1.0f. Throws
// StreamReadError on a null stream or when fewer than four bytes remain.
float ReadFloat(const TStream& s) {
    unsigned char b[4];
    if (!s || !s->Read(b, 4)) throw StreamReadError();
    const std::uint32_t bits = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                               (std::uint32_t(b[3]) << 24);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Writes in the byte order ReadFloat reads. A null stream is ignored, and a failed write shows
// only through StreamOk.
void WriteFloat(const TStream& s, float v) {
    if (!s) return;
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    const unsigned char b[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    s->Write(b, 4);
}

// A null stream counts as ended, with size 0, and as not ok.
bool Eof(const TStream& s) { return !s || s->pos >= s->size; }
std::int64_t StreamSize(const TStream& s) { return s ? s->size : 0; }
bool StreamOk(const TStream& s) { return s && s->ok; }

TStream ReadMemory(const void* data, std::size_t size) {
    auto s = std::make_shared<Stream>();
    s->memory = true;
    // Copies the bytes, so the caller's buffer may be freed afterwards. Null data or zero size
    // gives an empty stream whose first Get returns -1.
    if (data && size) s->bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    s->size = static_cast<std::int64_t>(s->bytes.size());
    return s;
}

}  // namespace plat
