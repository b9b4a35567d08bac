#pragma once
// Files and byte streams.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace plat {

constexpr int FILETYPE_NONE = 0;
constexpr int FILETYPE_FILE = 1;
constexpr int FILETYPE_DIR = 2;

int FileType(const std::string& path);
// True when an entry of that name exists, even a link that leads nowhere or to
// itself (for which FileType gives FILETYPE_NONE).
bool EntryExists(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);  // replaces `to`
bool DeleteFile(const std::string& path);

// Raised by ReadFloat (and other fixed-size reads) when too few bytes are left.
class StreamReadError : public std::runtime_error {
public:
    StreamReadError() : std::runtime_error("Error reading from stream") {}
};

class Stream;
using TStream = std::shared_ptr<Stream>;

TStream ReadFile(const std::string& path);   // null when it cannot be opened
TStream WriteFile(const std::string& path);  // creates or empties; null on failure
// Creates a new file named `prefix` and a random suffix, never one that exists
// already (a file or a link), with the mode WriteFile would give it. Its name
// goes to path_out; null on failure.
TStream WriteTempFile(const std::string& prefix, std::string& path_out);
void CloseStream(const TStream& s);          // flushes and closes; safe twice

// Bytes as Latin-1 up to a line feed, a zero byte or the end; CRs dropped.
// At the end of the file: empty text.
std::string ReadLine(const TStream& s);
float ReadFloat(const TStream& s);             // 4 bytes little-endian; throws StreamReadError
void WriteFloat(const TStream& s, float v);    // 4 bytes little-endian
bool Eof(const TStream& s);
std::int64_t StreamSize(const TStream& s);
bool StreamOk(const TStream& s);               // false after a failed write

// In-memory stream over bytes (tests and fuzzers).
TStream ReadMemory(const void* data, std::size_t size);

}  // namespace plat
