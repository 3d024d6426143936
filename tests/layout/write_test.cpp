// Writing lines with layouts.
//
// The expected texts of the table were produced with classic formatted output
// (small gfortran programs writing the same layouts and values, REAL(4) values
// for the floats), except where a comment says otherwise: a line holding only
// nX keeps its blanks here, where gfortran leaves it empty.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "layout/layout.hpp"

namespace lysim::testing {
namespace {

using layout::free_format;
using layout::Layout;
using layout::Value;
using layout::write;

struct WriteCase {
  const char* layout;
  std::vector<Value> values;
  const char* expected;
};

std::string written(const char* layout, const std::vector<Value>& values) {
  std::string out;
  Layout(layout).write(out, values);
  return out;
}

TEST(LayoutWrite, MatchesClassicFormattedOutput) {
  const std::vector<WriteCase> cases = {
      // Gw.d decides on the rounded value; tiny negatives need 10 columns.
      {"(G9.4,G9.4,G9.4,G9.4)",
       {0.0f, 0.1f, 0.099996f, 9999.4f},
       "0.000    .1000    .1000    9999.    \n"},
      {"(4G9.4)", {9999.6f, 99.996f, 1e5f, -1e-5f}, ".1000E+05100.0    .1000E+06*********\n"},
      {"(G9.4,G9.4,G10.3)", {10.0f, 1234.0f, 0.0f}, "10.00    1234.      0.00    \n"},
      {"(4G9.4)", {-123.456f, -0.0f, 0.05f, 0.12345f}, "*********-.000    .5000E-01.1235    \n"},
      // The zero before the point only when there is room; ties to even;
      // a negative rounded to zero keeps its sign; too wide is asterisks.
      {"(E10.3,F3.2,F5.2,F5.2,F8.2)",
       {1234.5f, 0.5f, 0.125f, -0.001f, 123456.7f},
       " 0.123E+04.50 0.12-0.00********\n"},
      {"(F5.2,F4.2,F5.0,F5.0)", {-0.0f, -0.001f, 2.5f, -0.4f}, "-0.00-.00   2.  -0.\n"},
      {"(E12.4,E9.2,E10.3)", {-1.0e-30f, 0.0f, 9.9996e-3f}, " -0.1000E-29 0.00E+00 0.100E-01\n"},
      {"(E10.3,G10.3)", {1.0e100, 1.0e100}, " 0.100+101 0.100+101\n"},
      {"(I4,I4,I3,I3)", {-123, 12345, -99, 0}, "-123****-99  0\n"},
      // Repeat counts and groups.
      {"(I5,2F12.1,I8,1X,3F10.3,6(I4,F10.3))",
       {12, 1.25f, -3.75f, 7, 0.1f, 0.2f, 0.3f, 1, 1.5f, 2, 2.5f},
       "   12         1.2        -3.8       7      0.100     0.200     0.300   1     1.500   2     "
       "2.500\n"},
      {"(2X,I3,2X,A1,2X,A1,2X,F5.1,F7.2,F7.2,F8.4,1X,3(F9.4,1X,2(G9.4,1X)))",
       {5, " ", "*", 12.5f, 0.25f, 1.5f, 0.3333f, 1.0f, 0.0f, 0.05f, 2.0f, 0.12345f, 123.4567f},
       "    5     *   12.5   0.25   1.50  0.3333    1.0000 0.000     .5000E-01    2.0000 .1235     "
       "123.5    \n"},
      // Literals, apostrophes, A shorter and longer than its width.
      {"('it''s',2(1X,A3))", {"a", "bcdef"}, "it's   a bcd\n"},
      {"(A5,A2)", {"ab", "abcdef"}, "   abab\n"},
      // Slashes: a line of 1X alone keeps its blank (gfortran: empty line).
      {"(1X,3(/),1X,5('*'))", {}, " \n\n\n *****\n"},
      {"(1X/' A')", {}, " \n A\n"},
      {"(//)", {}, "\n\n\n"},
      {"(17(/))", {}, "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"},
      // A trailing X after written characters adds nothing.
      {"(F10.3,3X)", {2.0005f}, "     2.000\n"},
      {"(I3,3X,'a',2X)", {1}, "  1   a\n"},
      // Writing stops at the first field without a value; what stands before
      // it is written, a slash before it too.
      {"(I4,'abc',I4,'def')", {5}, "   5abc\n"},
      {"(I4,/,I4)", {4}, "   4\n\n"},
      {"(' X =',F6.2,' Y =',F6.2)", {}, " X =\n"},
      // Values left at the end: a new line from the last outer group.
      {"(I3,2(I2,1X))", {1, 2, 3, 4, 5, 6, 7, 8}, "  1 2  3\n 4  5\n 6  7\n 8\n"},
      {"(I3,2(I2,1X),I2)", {1, 2, 3, 4, 5, 6, 7, 8}, "  1 2  3  4\n 5  6  7\n 8\n"},
      {"(2I3)", {1, 2, 3}, "  1  2\n  3\n"},
      // Programming errors converted: an integer in F/E/G, a real in I.
      {"(F8.2,E12.4,G10.3,I4)", {3, 2, 1, -7.9f}, "    3.00  0.2000E+01  1.00      -7\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.layout, c.values), c.expected) << c.layout;
}

TEST(LayoutWrite, AppendsAndTakesTablesInOrder) {
  static const Layout L{"(I3,3F5.1)"};
  std::string out = "x\n";
  const std::array<float, 3> t = {1.0f, 2.0f, 3.0f};
  write(out, L, 7, t);
  EXPECT_EQ(out, "x\n  7  1.0  2.0  3.0\n");
  // Tables of tables, and more values than a line keeps on the stack.
  const std::array<std::array<int, 2>, 2> nested = {{{1, 2}, {3, 4}}};
  std::vector<float> many(100);
  std::vector<Value> flat = {7, 1, 2, 3, 4, 8};
  for (std::size_t i = 0; i < many.size(); ++i) {
    many[i] = static_cast<float>(i) / 4;
    flat.emplace_back(many[i]);
  }
  static const Layout M{"(I3,4I2,I3/(10F6.2))"};
  out.clear();
  write(out, M, 7, nested, 8, many);
  EXPECT_EQ(out, written("(I3,4I2,I3/(10F6.2))", flat));
  out.clear();
  write(out, M, 7, nested, 8);
  EXPECT_EQ(out, "  7 1 2 3 4  8\n\n");
}

// Lines longer than the writer's buffer, fields and skips wider than it.
TEST(LayoutWrite, LongLinesAndWideFields) {
  std::vector<Value> values;
  std::string want;
  for (int i = 0; i < 80; ++i) {
    values.emplace_back(static_cast<float>(i) / 2);
    char b[16];
    std::snprintf(b, sizeof b, "%9.4f", i / 2.0);
    want += b;
    if (i % 40 == 39) want += '\n';
  }
  EXPECT_EQ(written("(40F9.4)", values), want);
  EXPECT_EQ(written("(300X,'a',A300,F300.2)", {"xyz", 1.5f}), std::string(300, ' ') + "a" +
                                                                  std::string(297, ' ') + "xyz" +
                                                                  std::string(296, ' ') + "1.50\n");
  EXPECT_EQ(written("(300X/'b')", {}), std::string(300, ' ') + "\nb\n");
}

// (I2,n(I1,1X)) with the digits of 0, 1, 2, ...: the first line holds the I2
// and a group, each further line a group; a line ends after its last digit.
std::string groups_written(int n, int count) {
  std::string s = " 0";
  for (int v = 1; v < count; ++v) {
    if ((v - 1) % n == 0 && v > 1) s += '\n';
    if ((v - 1) % n != 0) s += ' ';
    s += static_cast<char>('0' + v % 10);
  }
  return s + '\n';
}

// A layout of more fields than the writer unrolls is walked item by item:
// the same lines, the stop at the first field without a value and the
// reversion to the last group.
TEST(LayoutWrite, LongLayoutsWriteAsShortOnes) {
  for (int n : {25, 2500}) {
    const std::string layout = "(I2," + std::to_string(n) + "(I1,1X))";
    for (int count : {3, n + 1, n + 2, 2 * n + 3}) {
      std::vector<Value> values;
      for (int v = 0; v < count; ++v) values.emplace_back(v % 10);
      EXPECT_EQ(written(layout.c_str(), values), groups_written(n, count)) << n << " " << count;
    }
  }
}

TEST(LayoutWrite, RejectsMalformedLayouts) {
  for (const char* bad : {"I5", "(I5", "(F10)", "(Q5)", "(I5))", "('abc)", "(I0)"})
    EXPECT_THROW(Layout{bad}, std::invalid_argument) << bad;
}

// Cross-checked with gfortran list-directed output (write(*,*) ...).
TEST(FreeFormat, WritesLikeListDirectedOutput) {
  EXPECT_EQ(free_format("ABC", {3}), " ABC           3");
  EXPECT_EQ(free_format("", {-42}), "         -42");
  EXPECT_EQ(free_format("A", {"B", 1, 2}), " AB           1           2");
  EXPECT_EQ(free_format("", {0.0f, 0.1f, 1e10f, -3.5f, 0.01f, 123456789.0f}),
            "   0.00000000      0.100000001       1.00000000E+10  -3.50000000       "
            "9.99999978E-03   123456792.    ");
  EXPECT_EQ(free_format("CELL", {-1e-20f}), " CELL  -9.99999968E-21");
  EXPECT_EQ(free_format("X", {47.6144981f}), " X   47.6144981    ");
  // write(*,*) with nothing: an empty line. (gfortran writes " " for
  // write(*,*) '' - a blank line we never need.)
  EXPECT_EQ(free_format(""), "");
}

}  // namespace
}  // namespace lysim::testing
