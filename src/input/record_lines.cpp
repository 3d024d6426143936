// Reading a record's lines ahead of its cell.
#include "input/record_lines.hpp"

#include <array>
#include <stdexcept>

#include "base/errors.hpp"
#include "state/simulation_state.hpp"

namespace lysim {

namespace {

constexpr int kGroupsPerLine = 6;  // layer groups on a line of the design file

// The layer count alone (columns 111-120), as the record reading takes it
// first to know how many lines the record has.
const layout::Layout& layer_count_layout() {
  static const layout::Layout L{"(110X,I10)"};
  return L;
}

}  // namespace

std::string_view RecordLines::next(std::string_view what) {
  if (next_ < lines_.size()) return lines_[next_++];
  if (!file_ended_)
    throw std::logic_error(name_ +
                           ": a record was read with more lines than its layer count gives");
  // The file ended inside the record: the error of reading past its end.
  std::string m = name_ + ":" + std::to_string(line_number() + 1) + ": ";
  if (!what.empty()) {
    m += what;
    m += ": ";
  }
  m += "expected a line, found the end of the file";
  throw InputError(m);
}

RecordLines read_record_lines(layout::LineSource& design) {
  RecordLines r;
  r.name_ = design.name();
  r.before_ = design.line_number();
  auto take = [&]() {
    try {
      r.lines_.emplace_back(design.next());
    } catch (const InputError&) {
      r.file_ended_ = true;
      return false;
    }
    return true;
  };
  if (!take()) return r;
  // The line before the record is the one before its first line: a source
  // of chosen records passes over the records between.
  r.before_ = design.line_number() - 1;
  int layers = 0;
  try {
    const std::array<layout::Target, 1> t{{layers}};
    layer_count_layout().read_line(r.lines_.front(), t);
  } catch (const InputError&) {
    return r;  // the cell's reading reports the unreadable count
  }
  // Layers 7 to 12 on the second line, 13 to 18 on the third, 19 and 20 on
  // the fourth; no layer groups are read with a count outside 1 to 20.
  const int n = layers >= 1 && layers <= kMaxLayers ? layers : 0;
  for (int first = kGroupsPerLine + 1; first <= n; first += kGroupsPerLine)
    if (!take()) break;
  return r;
}

}  // namespace lysim
