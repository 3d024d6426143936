// The rows of a CSV table, one at a time.
#include "input/csv_rows.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/errors.hpp"

namespace lysim {
namespace {

// Reads a comma-separated table line by line, holding the current line and its cells in buffers
// that the next row overwrites, so a view from cell() must not be kept across next(). The
// constructor takes the first line that is neither blank nor a '#' line as the header and throws
// when it is unusable. After that, next() passes each line through read_line, passed_over and
// split, and a malformed row becomes an entry in problems_ while reading goes on. A caller must
// therefore look at problems() after the last row.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool passed_over(std::string_view line) {
  const std::string_view t = trim(line);
  return t.empty() || t.front() == '#';
}

}  // namespace

CsvRows::CsvRows(const std::string& path, std::string_view role,
                 const std::vector<std::string_view>& required)
    : path_(path), role_(role) {
  std::error_code ec;
  // With the error code a path that does not exist gives false here, without an exception, and the
  // open below reports it.
  if (std::filesystem::is_directory(path, ec))
    throw InputError("the " + role_ + " '" + path + "' is a folder, not a file");
  // Cleared so that a value left by an earlier call is not reported as the reason of this failure.
  errno = 0;
  in_.open(path, std::ios::binary);
  if (!in_)
    throw InputError("cannot open the " + role_ + " '" + path + "'" +
                     (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()));
  do {
    if (!read_line())
      throw InputError(path_ + ": the " + role_ + " is empty: expected a header line " +
                       "naming its columns");
  } while (passed_over(line_text_));
  if (!split()) {
    Problems& p = problems_;
    throw InputError(p.text(path_ + ": the header of the " + role_));
  }
  // A copy, since split() refills cells_ with the next row.
  header_ = cells_;
  std::string missing;
  for (std::string_view name : required)
    if (std::find(header_.begin(), header_.end(), name) == header_.end())
      missing += (missing.empty() ? "" : ", ") + std::string(name);
  if (missing.empty()) return;
  std::string expected;
  for (std::string_view name : required)
    expected += (expected.empty() ? "" : ",") + std::string(name);
  std::string m = place(line_) + ": the header of the " + role_ + " lacks the column" +
                  (missing.find(',') == std::string::npos ? " " : "s ") + missing +
                  "; expected the header '" + expected + "', found '" + line_text_ + "'";
  if (header_.size() == 1 &&
      (line_text_.find(';') != std::string::npos || line_text_.find('\t') != std::string::npos))
    m += " (the cells must be separated by commas)";
  throw InputError(m);
}

bool CsvRows::read_line() {
  if (!std::getline(in_, line_text_)) {
    if (in_.bad()) throw InputError(path_ + ": reading the " + role_ + " failed");
    return false;
  }
  // Lines passed over count too, so place() gives the line an editor shows.
  ++line_;
  if (!line_text_.empty() && line_text_.back() == '\r') line_text_.pop_back();
  // Left in place, the mark would become part of the first column's name and a required column
  // would seem to be missing.
  if (line_ == 1 && line_text_.starts_with(kByteOrderMark)) line_text_.erase(0, 3);
  return true;
}

bool CsvRows::next() {
  for (;;) {
    if (!read_line()) return false;
    if (passed_over(line_text_)) continue;
    // split() has already recorded the problem.
    if (!split()) continue;
    if (cells_.size() == header_.size()) return true;
    problems_.add(place() + ": " + std::to_string(cells_.size()) +
                  (cells_.size() == 1 ? " cell" : " cells") + ", expected " +
                  std::to_string(header_.size()) + " (one per column of the header; cells are " +
                  "separated by commas)");
  }
}

// A name found twice gives its first column; a name not in the header gives header().size(), which
// is no valid index for cell().
std::size_t CsvRows::column(std::string_view name) const {
  return static_cast<std::size_t>(std::find(header_.begin(), header_.end(), name) -
                                  header_.begin());
}

bool CsvRows::split() {
  const std::string_view text = line_text_;
  std::size_t n = 0;
  auto cell = [&]() -> std::string& {
    if (n == cells_.size()) cells_.emplace_back();
    std::string& c = cells_[n++];
    c.clear();
    return c;
  };
  std::size_t at = 0;
  // One cell per turn: `a, "b,""c" ,` gives the three cells `a`, `b,"c` and an empty one, because
  // the comma at the end opens a last cell.
  for (;;) {
    // Blanks before the cell.
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::string& c = cell();
    if (at < text.size() && text[at] == '"') {
      const std::size_t open = at++;
      bool closed = false;
      while (at < text.size()) {
        if (text[at] == '"') {
          if (at + 1 < text.size() && text[at + 1] == '"') {
            c += '"';
            at += 2;
            continue;
          }
          ++at;
          closed = true;
          break;
        }
        c += text[at++];
      }
      if (!closed) {
        problems_.add(place() + ": the quote in column " + std::to_string(open + 1) +
                      " is not closed on its line");
        return false;
      }
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
      if (at < text.size() && text[at] != ',') {
        problems_.add(place() + ": column " + std::to_string(at + 1) +
                      ": text after a quoted cell; expected a comma");
        return false;
      }
    } else {
      // Without a further comma the cell runs to the end of the line. A quote inside an unquoted
      // cell is kept as an ordinary character.
      const std::size_t end = std::min(text.find(',', at), text.size());
      c.assign(trim(text.substr(at, end - at)));
      at = end;
    }
    if (at >= text.size()) break;
    ++at;  // the comma
  }
  // Drops the cells left over from a longer row before, so that the size is this row's own count.
  cells_.resize(n);
  return true;
}

}  // namespace lysim
