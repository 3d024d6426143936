// Indexing the records of a soil and design file and reading them from any
// record on.
#include "run/record_index.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "base/errors.hpp"

namespace lysim {

// The file's lines as a LineSource that knows its byte offset and can be
// placed at a line start whose number is known. Lines as FileLines serves
// them: without the line ending, a carriage return before it removed.
class RecordIndex::Lines final : public layout::LineSource {
 public:
  explicit Lines(const std::string& path) : name_(path) {
    errno = 0;
    in_.open(path, std::ios::binary);
    if (!in_) {
      const int err = errno;
      throw InputError("cannot open the soil and design file '" + path + "'" +
                       (err != 0 ? std::string(": ") + std::strerror(err) : std::string()));
    }
  }
  std::string_view next(std::string_view what = {}) override {
    if (!std::getline(in_, buf_)) {
      std::string m = name_ + ":" + std::to_string(line_ + 1) + ": ";
      if (!what.empty()) m += std::string(what) + ": ";
      throw InputError(m + "expected a line, found the end of the file");
    }
    // The line and its line ending; the last line of a file may have none.
    offset_ += static_cast<std::int64_t>(buf_.size()) + (in_.eof() ? 0 : 1);
    if (!buf_.empty() && buf_.back() == '\r') buf_.pop_back();
    ++line_;
    return buf_;
  }
  bool at_end() override { return in_.peek() == std::char_traits<char>::eof(); }
  int line_number() const override { return line_; }
  const std::string& name() const override { return name_; }

  std::int64_t offset() const { return offset_; }
  void seek(std::int64_t offset, int line_before) {
    in_.clear();
    in_.seekg(offset);
    if (!in_) throw InputError(name_ + ": cannot read the soil and design file again");
    offset_ = offset;
    line_ = line_before;
  }

 private:
  std::string name_;
  std::ifstream in_;
  std::string buf_;
  std::int64_t offset_ = 0;
  int line_ = 0;
};

RecordIndex::RecordIndex(const std::string& path, const NumberRanges* chosen)
    : lines_(std::make_unique<Lines>(path)), records_in_(lines_.get()) {
  if (chosen != nullptr) {
    chosen_ = std::make_unique<SelectedRecords>(*lines_, *chosen);
    records_in_ = chosen_.get();
  }
  // The records as the serial run meets them: each read as the run reads it
  // ahead of its cell, so the boundaries are the run's. A mark is taken
  // where the next record starts (at_end passes over records not chosen).
  auto mark = [&] {
    marks_.push_back(
        {lines_->offset(), lines_->line_number(), chosen_ ? chosen_->record() + 1 : 0});
  };
  while (!records_in_->at_end()) {
    if (records_ % kStride == 0) mark();
    read_record_lines(*records_in_);
    ++records_;
  }
  if (records_ % kStride == 0) mark();
  next_record_ = records_ + 1;
}

RecordIndex::~RecordIndex() = default;

void RecordIndex::read(int first, int count, std::vector<RecordLines>& out) {
  if (first < 1 || count < 0) throw std::invalid_argument("RecordIndex::read: bad cells");
  // The mark at or before `first`; past the file's records, its last mark.
  const int k = std::min((first - 1) / kStride, static_cast<int>(marks_.size()) - 1);
  const int marked = k * kStride + 1;
  if (next_record_ > first || next_record_ < marked) {
    const Mark& m = marks_[static_cast<std::size_t>(k)];
    lines_->seek(m.offset, m.line_before);
    if (chosen_) chosen_->placed_at(m.record, m.line_before);
    next_record_ = marked;
  }
  for (; next_record_ < first; ++next_record_) read_record_lines(*records_in_);
  for (int i = 0; i < count; ++i, ++next_record_) out.push_back(read_record_lines(*records_in_));
}

}  // namespace lysim
