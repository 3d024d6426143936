#pragma once
// Random access to the records of a soil and design file, for a process
// that runs cells out of file order (batches handed out by another
// process). The file is read once, noting where every 64th record starts
// (byte offset and line number); a run of records is then read by seeking
// to the mark before it and reading forward. The records come with the
// file's name and line numbers, exactly as reading the file from its start
// gives them, so a bad field is reported the same way. With a selection of
// records, the records are those chosen, numbered by their place among them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/record_lines.hpp"
#include "input/record_selection.hpp"

namespace lysim {

class RecordIndex {
 public:
  // Opens and indexes `path` (its records `chosen`, when given); a missing
  // file throws InputError naming it as the soil and design file.
  explicit RecordIndex(const std::string& path, const NumberRanges* chosen = nullptr);
  ~RecordIndex();
  RecordIndex(const RecordIndex&) = delete;
  RecordIndex& operator=(const RecordIndex&) = delete;

  // Records in the file (a record past them reads as the end of the file).
  int records() const { return records_; }

  // The records of cells first to first + count - 1 (1-based: places among
  // the chosen records, when chosen), appended to
  // `out` in order. Reading on from where the last call stopped needs no
  // seek.
  void read(int first, int count, std::vector<RecordLines>& out);

 private:
  class Lines;
  static constexpr int kStride = 64;  // records between two marks
  struct Mark {
    std::int64_t offset = 0;  // byte offset of the record's first line
    int line_before = 0;      // number of the line before it
    int record = 0;           // its number in the file
  };
  std::unique_ptr<Lines> lines_;
  std::unique_ptr<SelectedRecords> chosen_;  // over lines_, when records are chosen
  layout::LineSource* records_in_;           // lines_ or chosen_
  std::vector<Mark> marks_;                  // marks_[k]: record k * kStride + 1
  int records_ = 0;
  int next_record_ = 1;  // the record the file position is at
};

}  // namespace lysim
