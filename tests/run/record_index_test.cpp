// Records read out of file order through the record index are the records
// a run reading the file from its start meets: the same lines, the same
// line numbers, the same end-of-file error.
#include "run/record_index.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "base/errors.hpp"
#include "support/case_files.hpp"

namespace lysim::testing {
namespace {

// Everything a cell can see of its record: each line with its number, and
// what reading one line more gives.
std::string seen(RecordLines r) {
  std::string t = r.name() + "\n";
  while (!r.at_end()) {
    const std::string line(r.next());
    t += std::to_string(r.line_number()) + ": " + line + "\n";
  }
  try {
    r.next("cell");
  } catch (const std::exception& e) {
    t += std::string("then: ") + e.what() + "\n";
  }
  return t;
}

// A design file of `records` records of 1, 7, 20, 25 (unreadable as a
// count) and 7 layers in turn, taking 1, 2, 4, 1 and 2 lines, some lines
// ended by CR LF; the last record's continuation line is missing and the
// last line has no line ending.
std::string design_text(int records) {
  auto first = [](int cell, const std::string& count) {
    const std::string n = std::to_string(cell);
    return std::string(10 - n.size(), ' ') + n + std::string(100, 'x') + count + "  tail";
  };
  const char* counts[] = {"         1", "         7", "        20", "        25", "         7"};
  std::string t;
  for (int cell = 1; cell <= records; ++cell) {
    const int kind = (cell - 1) % 5;
    t += first(cell, counts[kind]) + (cell % 3 == 0 ? "\r\n" : "\n");
    if (cell == records) break;  // without its continuation line
    if (kind == 1 || kind == 4) t += "cont " + std::to_string(cell) + "\n";
    if (kind == 2) t += "c1\r\nc2\nc3\n";
  }
  t.pop_back();
  return t;
}

TEST(RecordIndex, AnyRunOfRecordsIsReadAsTheFileIsReadFromItsStart) {
  ScratchDir work;
  const fs::path path = work.path() / "DESIGN.DAT";
  const int records = 200;  // more than three marks apart
  { std::ofstream(path, std::ios::binary) << design_text(records); }

  std::vector<std::string> want;
  {
    layout::FileLines in(path.string(), "soil and design file");
    for (int cell = 1; cell <= records + 3; ++cell) want.push_back(seen(read_record_lines(in)));
  }
  ASSERT_NE(want[1].find("3: cont 2"), std::string::npos) << want[1];
  ASSERT_NE(want[records - 1].find("expected a line, found the end of the file"), std::string::npos)
      << want[records - 1];

  RecordIndex index(path.string());
  EXPECT_EQ(index.records(), records);
  struct Run {
    int first, count;
  };
  // From the start, on from the last read, across marks, back, past the end.
  for (const Run& run : {Run{1, 5}, Run{6, 70}, Run{64, 3}, Run{3, 1}, Run{129, 1}, Run{190, 14},
                         Run{65, 64}, Run{202, 1}, Run{1, 1}}) {
    std::vector<RecordLines> got;
    index.read(run.first, run.count, got);
    ASSERT_EQ(static_cast<int>(got.size()), run.count);
    for (int i = 0; i < run.count; ++i) {
      const int cell = run.first + i;
      EXPECT_EQ(seen(got[static_cast<std::size_t>(i)]), want[static_cast<std::size_t>(cell - 1)])
          << "cell " << cell << " of the run from " << run.first;
    }
  }
}

// Chosen records, read out of order by their places among them, are the
// file's records as read from its start: the same lines and line numbers.
// Every record whose count cannot be read (one in five) is chosen: the
// records between the chosen ones are passed over by their counts.
TEST(RecordIndex, ChosenRecordsAreTheFilesRecordsByTheirPlaces) {
  ScratchDir work;
  const fs::path path = work.path() / "DESIGN.DAT";
  const int records = 200;
  { std::ofstream(path, std::ios::binary) << design_text(records); }
  std::vector<std::string> whole;
  {
    layout::FileLines in(path.string(), "soil and design file");
    for (int cell = 1; cell <= records; ++cell) whole.push_back(seen(read_record_lines(in)));
  }
  std::string list = "1-2,6,30-100,150-160,200";
  for (int r = 4; r <= records; r += 5) list += "," + std::to_string(r);
  const NumberRanges chosen = NumberRanges::parse(list, "record");
  RecordIndex index(path.string(), &chosen);
  ASSERT_EQ(index.records(), 110);
  ASSERT_EQ(chosen.count(), 110);
  struct Run {
    int first, count;
  };
  // 110 records chosen: from the start, on, across the mark at 65, back.
  for (const Run& run : {Run{1, 5}, Run{6, 70}, Run{64, 3}, Run{3, 1}, Run{100, 1}, Run{108, 3},
                         Run{65, 40}, Run{1, 1}}) {
    std::vector<RecordLines> got;
    index.read(run.first, run.count, got);
    for (int i = 0; i < run.count; ++i) {
      const int record = chosen.at(run.first + i);
      EXPECT_EQ(seen(got[static_cast<std::size_t>(i)]), whole[static_cast<std::size_t>(record - 1)])
          << "place " << run.first + i << " (record " << record << ")";
    }
  }
}

TEST(RecordIndex, AnEmptyFileHasNoRecordsAndAMissingOneIsNamed) {
  ScratchDir work;
  const fs::path path = work.path() / "DESIGN.DAT";
  { std::ofstream(path, std::ios::binary) << ""; }
  RecordIndex index(path.string());
  EXPECT_EQ(index.records(), 0);
  std::vector<RecordLines> got;
  index.read(1, 1, got);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_THROW(got[0].next(), InputError);

  try {
    RecordIndex missing((work.path() / "NONE.DAT").string());
    FAIL() << "a missing file was indexed";
  } catch (const InputError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot open the soil and design file"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace lysim::testing
