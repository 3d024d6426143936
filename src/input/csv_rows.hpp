#pragma once
// The rows of a small text table with named columns (the station table and
// the assignment of cells to stations), read one after another so that a
// table of millions of rows takes no more memory than a row.
//
// The form is CSV as spreadsheets and scripts write it: a header line of
// column names, then one line per row; cells separated by commas; a cell in
// double quotes may hold commas and doubled quotes (""); blanks around a
// cell are not part of it; blank lines and lines whose first character is
// '#' are passed over; a UTF-8 byte-order mark and CR LF line ends are
// taken. A quoted cell ends on its line.
#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/problems.hpp"

namespace lysim {

class CsvRows {
 public:
  // Opens `path` and reads its header; `role` names the table in messages
  // ("station table"). The header must name every column of `required`
  // (in any order; other columns are passed over). A file that cannot be
  // read, has no header or lacks a column throws InputError.
  CsvRows(const std::string& path, std::string_view role,
          const std::vector<std::string_view>& required);

  // The next row; false at the end of the file. A row whose cells do not
  // match the header (their number, an unclosed quote) is a problem (see
  // problems()) and is passed over.
  bool next();

  // Cell `column` of the row (an index into the header, see column()).
  std::string_view cell(std::size_t column) const { return cells_[column]; }
  // The index of column `name` of the header (one of `required`).
  std::size_t column(std::string_view name) const;
  // The header's column names, as read.
  const std::vector<std::string>& header() const { return header_; }
  int line() const { return line_; }
  // "stations.csv:14", for messages.
  std::string place() const { return place(line_); }
  std::string place(int line) const { return path_ + ":" + std::to_string(line); }
  const std::string& path() const { return path_; }

  // The problems of the rows read so far; a reader adds its own.
  Problems& problems() { return problems_; }

 private:
  bool read_line();
  // Splits `line_text_` into cells_; false (with the problem added) when
  // it cannot be.
  bool split();

  std::string path_, role_;
  std::ifstream in_;
  std::string line_text_;
  int line_ = 0;
  std::vector<std::string> header_;
  std::vector<std::string> cells_;
  Problems problems_;
};

}  // namespace lysim
