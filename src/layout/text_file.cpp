// Text files as sequences of lines: held in memory, or streamed from disk.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/errors.hpp"
#include "layout/layout.hpp"

namespace lysim::layout {

namespace {

// Takes errno before the string work below can change it. Callers set it to 0 before opening, so
// an old error is not reported as the reason; if it is still 0, the message gives none.
[[noreturn]] void cannot_open(const std::string& path, const std::string& role) {
  const int err = errno;
  throw InputError("cannot open the " + role + " '" + path + "'" +
                   (err != 0 ? std::string(": ") + std::strerror(err) : std::string()));
}

// Only plain files are read: a named pipe would keep the run waiting for
// a writer, and a folder or a device holds no lines.
void require_plain_file(const std::string& path, const std::string& role) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return;  // opening says what is wrong
  const char* kind = S_ISDIR(st.st_mode)    ? "a folder"
                     : S_ISFIFO(st.st_mode) ? "a named pipe"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                                            : "a device";
  throw InputError("the " + role + " '" + path + "' is " + kind +
                   ", not a file; name a plain file");
}

[[noreturn]] void ran_out(const std::string& name, int last, std::string_view what) {
  std::string m = name + ":" + std::to_string(last + 1) + ": ";
  if (!what.empty()) {
    m += what;
    m += ": ";
  }
  m += "expected a line, found the end of the file";
  throw InputError(m);
}

// A UTF-8 byte-order mark, which some editors put at the start of a text
// file: it is not part of the first line's columns.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string carriage_return_problem(std::string_view line, std::string_view file, int line_number) {
  const std::size_t cr = line.find('\r');
  if (cr == std::string_view::npos) return {};
  return std::string(file) + ":" + std::to_string(line_number) +
         ": a carriage return (CR) in column " + std::to_string(cr + 1) +
         " not followed by a line feed: lines ended by a carriage return alone (an old Mac "
         "text file) are not read; save the file with LF or CR LF line ends";
}

// Lines are stored as offset and length into content_, not as pointers, so they stay right when
// the object is moved. A final line feed adds no empty line: "a\nb\n" and "a\nb" both give two
// lines.
TextFile::TextFile(std::string name, std::string_view content)
    : name_(std::move(name)), content_(content) {
  std::size_t start = content_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  while (start < content_.size()) {
    std::size_t nl = content_.find('\n', start);
    std::size_t stop = nl == std::string::npos ? content_.size() : nl;
    std::size_t len = stop - start;
    // The len test keeps an empty line from looking at the character before its own start.
    if (len > 0 && content_[stop - 1] == '\r') --len;  // DOS line ending
    lines_.emplace_back(start, len);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

TextFile TextFile::load(const std::string& path, const std::string& role) {
  require_plain_file(path, role);
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) cannot_open(path, role);
  std::ostringstream all;
  all << in.rdbuf();
  // An empty file is no error here: it sets the fail state of `all`, not of `in`, and gives zero
  // lines.
  if (in.bad()) cannot_open(path, role);
  return TextFile(path, all.str());
}

// n counts from 1; at() throws for 0 or a number past the end. The view points into content_, so
// it is valid only as long as this object holds that text.
std::string_view TextFile::line(int n) const {
  const auto& [at, len] = lines_.at(static_cast<std::size_t>(n - 1));
  return std::string_view(content_).substr(at, len);
}

std::string_view LineCursor::next(std::string_view what) {
  if (next_ < 1 || next_ > file_->line_count()) ran_out(file_->name(), next_ - 1, what);
  return file_->line(next_++);
}

FileLines::FileLines(const std::string& path, const std::string& role) : name_(path) {
  require_plain_file(path, role);
  errno = 0;
  auto* s = new std::ifstream(path, std::ios::binary);
  if (!*s) {
    // The destructor does not run when a constructor throws, so the stream is deleted by hand
    // first.
    delete s;
    cannot_open(path, role);
  }
  stream_ = s;
}

FileLines::~FileLines() { delete static_cast<std::ifstream*>(stream_); }

// The view points into buf_, which the next call overwrites; a caller that needs the line longer
// must copy it.
std::string_view FileLines::next(std::string_view what) {
  auto& s = *static_cast<std::ifstream*>(stream_);
  if (!std::getline(s, buf_)) ran_out(name_, line_, what);
  if (!buf_.empty() && buf_.back() == '\r') buf_.pop_back();
  if (line_ == 0 && buf_.starts_with(kByteOrderMark)) buf_.erase(0, kByteOrderMark.size());
  ++line_;
  return buf_;
}

// Peeks without consuming, so it is already true after the last line, whether or not that line
// ends in a line feed.
bool FileLines::at_end() {
  auto& s = *static_cast<std::ifstream*>(stream_);
  return s.peek() == std::char_traits<char>::eof();
}

void FileLines::rewind() {
  auto& s = *static_cast<std::ifstream*>(stream_);
  // The state left by reading to the end must be cleared first, or seekg would fail. Setting line_
  // to 0 also makes next() drop the byte-order mark again.
  s.clear();
  s.seekg(0);
  line_ = 0;
}

}  // namespace lysim::layout
