// The table of uncertain values: fields named as the file guide names them,
// the distributions' quantiles against independent formulas, and bad tables
// as errors naming the line.
#include <gtest/gtest.h>

#include <cmath>

#include "ensemble/parameters.hpp"
#include "support/case_files.hpp"
#include "support/checks.hpp"

namespace lysim::testing {
namespace {

using ensemble::Distribution;
using ensemble::Kind;
using ensemble::Parameter;

TEST(Parameters, FieldsAreNamedAsTheGuideNamesThem) {
  // Starts at -1 so that the 0 expected for a field without layers can only come from the call.
  int layer = -1;
  const design::Field* f = ensemble::field_named("curve number", layer);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->column, 141);
  EXPECT_EQ(layer, 0);
  f = ensemble::field_named("layer 12 conductivity", layer);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->column, 51);
  EXPECT_EQ(layer, 12);
  // Case is ignored in the lookup, and the returned field carries its own lower-case spelling.
  f = ensemble::field_named("Layer 2 Wilting Point", layer);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->name, "wilting point");
  // Near misses, each wrong in one way: a layer above and one below the range, a layer word
  // without its number, a layer field without its layer, a trailing letter on the name, and one on
  // the number.
  for (const char* bad : {"layer 21 conductivity", "layer 0 porosity", "layer conductivity",
                          "conductivity", "curve numbers", "layer 2x porosity"})
    EXPECT_EQ(ensemble::field_named(bad, layer), nullptr) << bad;
}

TEST(Parameters, QuantilesOfTheFourDistributions) {
  // `c` defaults to 0 because only the triangular distribution here has a third parameter.
  auto param = [](Distribution d, double a, double b, double c = 0) {
    Parameter p;
    p.distribution = d;
    p.a = a;
    p.b = b;
    p.c = c;
    return p;
  };
  const Parameter u = param(Distribution::uniform, 2, 6);
  // 2 + 0.25 x (6 - 2) = 3. The ends are compared exactly, as a sample must not leave the bounds
  // by rounding.
  EXPECT_DOUBLE_EQ(u.quantile(0.25), 3);
  EXPECT_EQ(u.quantile(0), 2);
  EXPECT_EQ(u.quantile(1), 6);
  // log-uniform: the logarithm uniform, 1e-4 to 1e-2: the middle is 1e-3.
  const Parameter l = param(Distribution::log_uniform, 1e-4, 1e-2);
  EXPECT_NEAR(l.quantile(0.5), 1e-3, 1e-15);
  // The base-10 logarithm runs from -4 to -2, so a quarter of the way is -3.5.
  EXPECT_NEAR(l.quantile(0.25), std::pow(10.0, -3.5), 1e-15);
  // Exact, although going through a logarithm and back could round to just beyond the bound.
  EXPECT_EQ(l.quantile(1), 1e-2);
  // triangular 0 to 10, mode 2: F(x) = x^2 / 20 below the mode, 1 - (10 - x)^2 / 80 above.
  const Parameter t = param(Distribution::triangular, 0, 10, 2);
  // Inverts the lower branch: x = sqrt(0.05 x 20) = 1. The branches meet at F(2) = 4 / 20 = 0.2,
  // checked next, and 0.9 lies on the upper one: 10 - sqrt(8), about 7.17.
  EXPECT_NEAR(t.quantile(0.05), std::sqrt(0.05 * 20), 1e-12);
  EXPECT_NEAR(t.quantile(0.2), 2, 1e-12);
  EXPECT_NEAR(t.quantile(0.9), 10 - std::sqrt(0.1 * 80), 1e-12);
  // normal, mean 10, sd 2, truncated at +-3 sd: the median is the mean; the
  // share p of the mass within +-3 sd at the standard normal quantiles
  // (1.959963984540054 at 0.975, 1.6448536269514722 at 0.95).
  const Parameter n = param(Distribution::normal, 10, 2);
  EXPECT_NEAR(n.quantile(0.5), 10, 1e-12);
  // `lo` is the standard normal mass below -3 and `width` the mass between -3 and 3, that is 1 - 2
  // lo.
  const double lo = 0.0013498980316301, width = 0.9973002039367398;
  // The argument of `quantile` is a share of the truncated mass, so the untruncated probability is
  // rescaled first: (0.975 - lo) / width is about 0.97629 and must give 10 + 2 x 1.96, about
  // 13.92.
  EXPECT_NEAR(n.quantile((0.975 - lo) / width), 10 + 2 * 1.959963984540054, 1e-9);
  EXPECT_NEAR(n.quantile((0.05 - lo) / width), 10 - 2 * 1.6448536269514722, 1e-9);
  // Truncation makes the ends finite: 10 - 3 x 2 = 4 and 10 + 3 x 2 = 16, the same values as low()
  // and high().
  EXPECT_EQ(n.quantile(0), 4);
  EXPECT_EQ(n.quantile(1), 16);
  EXPECT_EQ(n.low(), 4);
  EXPECT_EQ(n.high(), 16);
}

TEST(Parameters, AGoodTableAndItsColumns) {
  ScratchDir d;
  // The last cell is empty in the log-uniform and normal rows: a column c in the table does not
  // oblige distributions without a third parameter to fill it.
  const std::string path = d.write("p.csv",
                                   "# uncertain values\n"
                                   "field,class,kind,distribution,a,b,c\n"
                                   "layer 3 conductivity,2,multiplier,log-uniform,0.1,10,\n"
                                   "curve number,2,value,triangular,60,90,75\n"
                                   "curve number,3,value,normal,70,5,\n");
  const ensemble::ParameterTable t = ensemble::read_parameters(path);
  ASSERT_EQ(t.parameters.size(), 3u);
  // This row has a class as well, but its field occurs once, so the column name needs no class to
  // be unique.
  EXPECT_EQ(t.parameters[0].column, "layer 3 conductivity");
  EXPECT_EQ(t.parameters[0].layer, 3);
  EXPECT_EQ(t.parameters[0].kind, Kind::multiplier);
  EXPECT_EQ(*t.parameters[0].land_class, 2);
  // Lines are counted in the file, with the comment and the header, so that messages point at what
  // an editor shows.
  EXPECT_EQ(t.parameters[0].line, 3);
  // The same field for two classes: each column says its class.
  EXPECT_EQ(t.parameters[1].column, "curve number (class 2)");
  EXPECT_EQ(t.parameters[2].column, "curve number (class 3)");
  EXPECT_EQ(t.parameters[2].distribution, Distribution::normal);
}

TEST(Parameters, BadTablesAreLocatedErrors) {
  struct Case {
    const char* name;
    const char* rows;  // below the header field,class,kind,distribution,a,b
    std::vector<std::string> message;
  };
  // Cases with several bad rows expect an error for each: the reader gathers them into one message
  // and does not stop at the first. The reach of a normal distribution is its mean +- 3 standard
  // deviations, so 0.5 and 0.2 give -0.1 to 1.1. In the last case an empty class means every cell,
  // which overlaps class 4; two different classes, as in the good table above, do not clash.
  const std::vector<Case> cases{
      {"an unknown field",
       "curve nummer,,value,uniform,60,90\n",
       {"p.csv:2: field 'curve nummer': not a field of the soil and design record", "curve number",
        "layer N conductivity"}},
      {"a field members do not vary",
       "layer count,,value,uniform,1,3\nx coordinate,,multiplier,uniform,0.9,1.1\n",
       {"p.csv:2: field 'layer count': a whole number of the record",
        "p.csv:3: field 'x coordinate': the place of the cell"}},
      {"bounds outside the field's range",
       "curve number,,value,uniform,60,120\nlayer 1 porosity,,value,normal,0.5,0.2\n",
       {"p.csv:2: curve number: the values 60 to 120 leave the field's range: expected above 0 "
        "and at most 100",
        "p.csv:3: layer 1 porosity: the values -0.1 to 1.1 leave the field's range: expected 0 "
        "to 1 (a normal distribution reaches its mean +- 3 standard deviations)"}},
      {"a distribution without its parameters",
       "curve number,,value,uniform,60,\nlayer 2 conductivity,,value,triangular,1e-4,1e-3\n",
       {"p.csv:2: a uniform distribution needs b, the largest value: it is empty",
        "p.csv:3: a triangular distribution needs c, the most likely value: the table has no "
        "column c"}},
      {"parameters that make no distribution",
       "curve number,,value,uniform,90,60\nlayer 2 conductivity,,multiplier,log-uniform,0,2\n"
       "curve number,1,value,normal,70,-1\n",
       {"p.csv:2: uniform distribution: a (the least value) must be below b",
        "p.csv:3: log-uniform distribution: a (the least value) must be above 0",
        "p.csv:4: normal distribution: b (the standard deviation) must be above 0"}},
      {"an unknown kind, distribution and class",
       "curve number,urban,factor,gamma,1,2\n",
       {"p.csv:2: class 'urban': expected a land class code", "p.csv:2: kind 'factor'",
        "p.csv:2: distribution 'gamma': expected uniform, log-uniform, normal or triangular"}},
      {"a multiplier not above 0",
       "curve number,,multiplier,normal,0.5,0.2\n",
       {"p.csv:2: curve number: a multiplier must be above 0; the distribution reaches -0.1"}},
      {"a field varied twice for the same cells",
       "curve number,,value,uniform,60,90\ncurve number,4,multiplier,uniform,0.9,1.1\n",
       {"p.csv:3: curve number is varied again for cells that line 2 varies (every cell)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir d;
    d.write("p.csv", std::string("field,class,kind,distribution,a,b\n") + c.rows);
    const std::string m = message_of([&] { ensemble::read_parameters(d.file("p.csv")); });
    // Each part may stand anywhere in the message; their order is not checked.
    for (const std::string& part : c.message) EXPECT_NE(m.find(part), std::string::npos) << m;
  }
}

}  // namespace
}  // namespace lysim::testing
