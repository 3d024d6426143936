// Reading lines with layouts, and the line sources they read from.
//
// Expected values follow classic formatted input (checked with gfortran
// reading the same lines with the same layouts).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/errors.hpp"
#include "layout/layout.hpp"

namespace lysim::testing {
namespace {

using layout::FileLines;
using layout::Layout;
using layout::LineCursor;
using layout::Target;
using layout::TextFile;

struct RealCase {
  const char* layout;
  const char* line;
  float expected;
};

TEST(LayoutRead, RealFields) {
  const RealCase cases[] = {
      {"(F5.2)", "  125", 1.25f},        // implied decimals
      {"(F6.2)", " 1 2 5", 1.25f},       // blanks inside are ignored
      {"(F5.2)", "     ", 0.0f},         // blank field
      {"(F5.2)", "", 0.0f},              // short line: padded with blanks
      {"(5X,F5.2)", "xxxxx  3", 0.03f},  // short line, field cut
      {"(F8.0)", " 1.0E-07", 1.0e-7f},
      {"(F8.0)", " 1.0D-07", 1.0e-7f},
      {"(F8.0)", "   1.0-7", 1.0e-7f},  // exponent without its letter
      {"(F8.0)", "    1E-7", 1.0e-7f},
      {"(F8.3)", "    1E-7", 1.0e-10f},  // no point: the implied decimals hold
      {"(F8.0)", "  -1.5e2", -150.0f},
      {"(F12.0)", " 1.5E+00038", 1.5e38f},  // leading zeros of the exponent
      {"(F9.4)", "-31415926", -3141.5926f},
      {"(F8.0)", "    +12.", 12.0f},
      {"(F10.0)", "    .1    ", 0.1f},
      {"(2X,F4.1)", "9912.5999", 12.5f},  // only the columns named are read
  };
  for (const auto& c : cases) {
    float v = -99.0f;
    Layout(c.layout).read_line(c.line, {{Target(v)}});
    EXPECT_EQ(v, c.expected) << c.layout << " '" << c.line << "'";
  }
}

TEST(LayoutRead, FloatTargetsRoundOnceFromTheText) {
  // Just above the midpoint between 0.099999994f and 0.1f: straight to float
  // it rounds up; through double it would become the midpoint itself and
  // then round to the even neighbour below.
  const char* line = "   0.09999999776482582092285156250000001";
  float f = 0.0f;
  double d = 0.0;
  Layout("(F40.0)").read_line(line, {{Target(f)}});
  Layout("(F40.0)").read_line(line, {{Target(d)}});
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(static_cast<float>(d), 0.099999994f);
}

TEST(LayoutRead, IntegersTextAndGroups) {
  static const Layout L{"(I5,2X,A4,I3,F5.1,A6)"};
  int a = -1, b = -1;
  float x = -1.0f;
  std::string s, t;
  L.read_line("  -12  ab  7", {{Target(a), Target(s), Target(b), Target(x), Target(t)}});
  EXPECT_EQ(a, -12);
  EXPECT_EQ(s, "ab  ");
  EXPECT_EQ(b, 7);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(t, "      ");
}

TEST(LayoutRead, SlashesGroupsAndReversionReadFurtherLines) {
  const TextFile f("DESIGN.DAT", "head\n    1    2\r\n    3    4\n    5    6\n    7\nnext\n");
  LineCursor in(f);
  in.next();
  int v[7] = {};
  Layout("(2I5)").read(in,
                       {{Target(v[0]), Target(v[1]), Target(v[2]), Target(v[3]), Target(v[4])}});
  EXPECT_EQ(v[0] + 10 * v[1] + 100 * v[2] + 1000 * v[3] + 10000 * v[4], 54321);
  EXPECT_EQ(in.line_number(), 4);
  in.seek(2);
  Layout("(I5/(2X,2I3))").read(in, {{Target(v[0]), Target(v[1]), Target(v[2])}});
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 3);
  EXPECT_EQ(v[2], 0);  // "  4" read at columns 6-8
  // A slash after the last value still moves on, as classic input does.
  in.seek(2);
  Layout("(I5/I5)").read(in, {{Target(v[0])}});
  EXPECT_EQ(in.line_number(), 3);
  in.rewind();
  EXPECT_EQ(in.next(), "head");
  in.seek(6);
  std::string word;
  Layout("(A2)").read(in, {{Target(word)}});
  EXPECT_EQ(word, "ne");
  EXPECT_TRUE(in.at_end());
}

TEST(LayoutRead, ErrorNamesFileLineColumnsAndText) {
  const TextFile f("DESIGN.DAT", std::string(411, '\n') + std::string(200, ' ') + "   1.0E-0X");
  LineCursor in(f);
  in.seek(412);
  float v = 0.0f;
  static const Layout L{"(200X,F10.0)"};
  try {
    L.read(in, {{Target(v)}}, "cell 137");
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(),
                 "DESIGN.DAT:412: cell 137 (columns 201-210): expected a number, found '1.0E-0X'");
  }
  int i = 0;
  const char* bad_ints[] = {"  1.5", " 12a ", "    -", " 1 -2"};
  for (const char* text : bad_ints) {
    try {
      Layout("(I5)").read_line(text, {{Target(i)}}, "PRECIP.DAT", 3);
      FAIL() << text;
    } catch (const InputError& e) {
      EXPECT_NE(std::string(e.what()).find("PRECIP.DAT:3: columns 1-5: expected an integer"),
                std::string::npos)
          << e.what();
    }
  }
  for (const char* text : {"1.2.3", "--1", "1E", "1.0E+X", ".", "abc"})
    EXPECT_THROW(Layout("(F8.0)").read_line(text, {{Target(v)}}), InputError) << text;
}

TEST(LineSources, RunningOutNamesTheFileAndRecord) {
  const TextFile f("TEMP.DAT", "a\n\nc");
  EXPECT_EQ(f.line_count(), 3);
  EXPECT_EQ(f.line(2), "");
  EXPECT_EQ(f.line(3), "c");
  LineCursor in(f);
  in.seek(4);
  try {
    in.next("year block 3");
    FAIL();
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "TEMP.DAT:4: year block 3: expected a line, found the end of the file");
  }
}

TEST(LineSources, FileOnDiskInMemoryAndStreamed) {
  const std::string path = ::testing::TempDir() + "lysim_layout_lines.txt";
  {
    std::ofstream o(path, std::ios::binary);
    o << "first\r\nsecond\n\nfourth\n";
  }
  const TextFile f = TextFile::load(path, "soil and design file");
  ASSERT_EQ(f.line_count(), 4);
  EXPECT_EQ(f.line(1), "first");
  FileLines s(path, "soil and design file");
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(s.next(), f.line(n));
  EXPECT_TRUE(s.at_end());
  EXPECT_THROW(s.next(), InputError);
  s.rewind();
  EXPECT_EQ(s.next(), "first");
  EXPECT_EQ(s.line_number(), 1);
  std::remove(path.c_str());
  try {
    TextFile::load(path, "precipitation file");
    FAIL();
  } catch (const InputError& e) {
    EXPECT_NE(std::string(e.what()).find("precipitation file"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
  }
  EXPECT_THROW(FileLines(path, "soil and design file"), InputError);
}

}  // namespace
}  // namespace lysim::testing
