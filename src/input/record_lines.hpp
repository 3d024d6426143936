#pragma once
// A soil and design record's lines, read ahead of its cell.
#include <string>
#include <string_view>
#include <vector>

#include "layout/layout.hpp"

namespace lysim {

// The lines of one soil and design record, read ahead of its cell from the
// design file, served with the file's name and line numbers so that a bad
// field is reported exactly as when the cell reads the file itself.
class RecordLines final : public layout::LineSource {
 public:
  RecordLines() = default;
  std::string_view next(std::string_view what = {}) override;
  bool at_end() override { return next_ >= lines_.size(); }
  int line_number() const override { return before_ + static_cast<int>(next_); }
  const std::string& name() const override { return name_; }

 private:
  friend RecordLines read_record_lines(layout::LineSource& design);
  std::string name_;
  int before_ = 0;                  // number of the file's line before the record
  std::vector<std::string> lines_;  // the record's lines, without line endings
  std::size_t next_ = 0;            // index of the next line served
  bool file_ended_ = false;         // the file ended before the record did
};

// Takes the next record's lines from `design`: the first line and as many
// continuation lines as its layer count (columns 111-120) asks for, six
// layer groups a line; a layer count outside 1 to 20 or unreadable gives the
// first line only, as reading the record does. Never throws for bad input:
// the cell's own reading raises the error when it meets it.
RecordLines read_record_lines(layout::LineSource& design);

}  // namespace lysim
