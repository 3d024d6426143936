// The table of design record fields: records written from it read back the
// same values, the checks of a record's values, and the file guide's tables.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "input/design_fields.hpp"
#include "input/design_record.hpp"
#include "layout/layout.hpp"
#include "support/case_files.hpp"
#include "support/checks.hpp"

namespace lysim::testing {
namespace {

using design::Layer;
using design::Problem;
using design::Record;
using design::Severity;

// The values follow the order of the record's layer fields: type, thickness, porosity, field
// capacity, wilting point, conductivity, drainage length and slope. The defaults keep porosity >
// field capacity > wilting point > 0, so a soil made here passes the checks until a test changes
// it.
Layer soil(float thickness, float conductivity) {
  return {1, thickness, 0.437f, 0.125f, 0.055f, conductivity, 0, 0};
}

// A sound profile: soil, a drainage layer on a composite liner, soil below.
Record good_record() {
  Record r;
  r.cell_number = 7;
  r.x = 550125.0f;
  r.y = 5273125.0f;
  r.latitude = 47.6145f;
  r.wind_speed = 10.5f;
  r.humidity_1 = 78.9f;
  r.humidity_2 = 70.5f;
  r.humidity_3 = 67.9f;
  r.humidity_4 = 80.0f;
  r.season_start = 62;
  r.season_end = 320;
  r.max_lai = 4.5f;
  r.evap_zone_depth = 60.0f;
  r.curve_number = 57.0f;
  // Must agree with the number of layers filled in below; the checks and the written record go by
  // this count.
  r.layers = 5;
  r.layer[0] = soil(30.0f, 7.19e-4f);
  r.layer[1] = {2, 30.0f, 0.417f, 0.045f, 0.018f, 1.0e-2f, 30.0f, 2.0f};
  // A membrane has no soil values, so its porosity, field capacity and wilting point stay 0
  // without causing a problem.
  r.layer[2] = {4, 0.15f, 0, 0, 0, 2.0e-13f, 0, 0};
  r.layer[3] = {3, 60.0f, 0.427f, 0.418f, 0.367f, 1.0e-7f, 0, 0};
  r.layer[4] = soil(300.0f, 5.83e-3f);
  return r;
}

// Sends a record through write_record and the run's own reader, then compares floats exactly. Any
// loss of digits in a ten-column field, or a writer and reader that disagree on a field's place,
// makes it fail.
TEST(DesignFields, WrittenRecordsReadBackTheSameValues) {
  Record r = good_record();
  r.layers = 8;  // two lines
  // Layers 6 to 8 use values with many digits and small exponents, which are the hardest to fit
  // into ten columns without changing the float that is read back.
  r.layer[5] = soil(12.345678f, 1.2345e-7f);
  r.layer[6] = soil(0.1f, 3.3e-5f);
  r.layer[7] = {2, 99999.87f, 0.4f, 0.2f, 0.1f, 9.87654e-3f, 0, 0.5f};
  r.latitude = -33.8688f;
  const std::string text = design::write_record(r);
  std::istringstream lines(text);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  // The first line holds 15 cell fields and six layers of eight fields, all ten columns wide: 150
  // + 6 x 80 = 630.
  EXPECT_EQ(first.size(), 630u);
  // Layers 7 and 8 go on the continuation line, 2 x 80 columns, with no cell fields before them.
  EXPECT_EQ(second.size(), 160u);

  const layout::TextFile file("DESIGN.DAT", text);
  layout::LineCursor in(file);
  auto s = std::make_unique<SimulationState>();
  // The reader compares the record's number with this running count, so it is set to the record's
  // own number, 7.
  s->calendar.cell_ordinal = 7;
  read_cell_record(*s, in);
  // Both lines were consumed; a reader that overlooked the continuation line would leave it for
  // the next cell.
  EXPECT_TRUE(in.at_end());
  EXPECT_EQ(s->site.cell_number, 7);
  EXPECT_EQ(s->site.cell_x, r.x);
  EXPECT_EQ(s->site.cell_y, r.y);
  EXPECT_EQ(s->site.latitude, r.latitude);
  // The record holds km/h and the state miles per hour, so 10.5 becomes about 6.53. The expected
  // value repeats the reader's division to match exactly.
  EXPECT_EQ(s->site.wind_speed, r.wind_speed / 1.609f);
  // Day 100 falls in the second quarter of the year, so it takes the second of the four
  // humidities.
  EXPECT_EQ(s->site.daily_humidity[100], r.humidity_2);
  EXPECT_EQ(s->site.curve_number, r.curve_number);
  EXPECT_EQ(s->site.layer_count, 8);
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE("layer " + std::to_string(k));
    // The state's layer arrays count from 1 and the record's from 0.
    const Layer& l = r.layer[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(s->layers.layer_type[k], l.type);
    EXPECT_EQ(s->layers.thickness[k], l.thickness);
    EXPECT_EQ(s->layers.porosity[k], l.porosity);
    EXPECT_EQ(s->layers.field_capacity[k], l.field_capacity);
    EXPECT_EQ(s->layers.wilting_point[k], l.wilting_point);
    EXPECT_EQ(s->layers.sat_conductivity[k], l.conductivity);
    EXPECT_EQ(s->layers.drain_length[k], l.drain_length);
    EXPECT_EQ(s->layers.drain_slope[k], l.drain_slope);
  }
}

// A place has a line counted from 0 within the record and columns counted from 1. Layer 1 starts
// after the 150 columns of cell fields, so its conductivity, the sixth field, begins at 150 + 50 +
// 1 = 201.
TEST(DesignFields, PlaceOfAField) {
  const design::Field& conductivity = design::kLayerFields[design::kConductivityField];
  const design::Place first = design::place_of(conductivity, 1);
  EXPECT_EQ(first.line, 0);
  EXPECT_EQ(first.first, 201);
  EXPECT_EQ(first.last, 210);
  const design::Place seventh = design::place_of(conductivity, 7);
  // Layer 7 opens the first continuation line, where no cell fields come first, so the same field
  // begins at column 51.
  EXPECT_EQ(seventh.line, 1);
  EXPECT_EQ(seventh.first, 51);
  const design::Place twentieth = design::place_of(design::kLayerFields[0], 20);
  EXPECT_EQ(twentieth.line, 3);
  EXPECT_EQ(twentieth.first, 81);
  const design::Place latitude = design::place_of(design::kCellFields[3]);
  EXPECT_EQ(latitude.first, 31);
  EXPECT_EQ(latitude.last, 40);
}

// Each case changes the sound record; the problems it gives, in order, as
// "error: LABEL: MESSAGE" or "warning: ...".
TEST(DesignFields, ChecksOfARecordsValues) {
  // The change is applied to a fresh copy of the sound record, so cases do not affect each other.
  // An empty list means that the changed record must pass without even a warning.
  struct Case {
    const char* name;
    std::function<void(Record&)> change;
    std::vector<std::string> problems;
  };
  const std::vector<Case> cases = {
      {"sound record", [](Record&) {}, {}},
      {"a field capacity not above the wilting point leaves no soil-water curve",
       [](Record& r) { r.layer[4].field_capacity = 0.055f; },
       {"warning: layer 5: the model needs porosity > field capacity > wilting point > 0 and "
        "will use field capacity 0.056 (found 0.055)",
        "error: layer 5: wilting point 0.055"}},
      {"bounds that are allowed",
       [](Record& r) {
         // These values sit on the limits or at the ends of what is accepted, and a season that
         // ends before it starts is allowed too.
         r.latitude = -90;
         r.humidity_3 = 100;
         r.season_start = 367;
         r.season_end = 0;
         r.wind_speed = 0;
         r.max_lai = 0;
         r.curve_number = 100;
       },
       {}},
      {"latitude just outside",
       [](Record& r) { r.latitude = 90.01f; },
       {"error: latitude: expected -90 to 90, found 90.01"}},
      {"curve numbers",
       [](Record& r) { r.curve_number = 25; },
       {"warning: curve number: found 25, possible but unusual: usually 30 or more (a curve "
        "number below 30 is rarely met)"}},
      {"curve number 0",
       [](Record& r) { r.curve_number = 0; },
       {"error: curve number: expected above 0 and at most 100, found 0"}},
      {"layer count 0: the layers are not judged",
       [](Record& r) {
         // With no valid count there is no telling which layers belong to the record, so the zero
         // thickness must not add a second problem.
         r.layers = 0;
         r.layer[0].thickness = 0;
       },
       {"error: layer count: expected 1 to 20, found 0"}},
      {"a very permeable soil, drainage layer and membrane",
       [](Record& r) {
         // The usual upper value depends on the layer type: 2 cm/s is unusual for a soil layer,
         // while 5 cm/s in the drainage layer gives no message.
         r.layer[0].conductivity = 2.0f;  // soil: warning
         r.layer[1].conductivity = 5.0f;  // drainage layer: usual
       },
       {"warning: layer 1 conductivity: found 2, possible but unusual: usually 1 or less (above "
        "1 cm/s is coarser than clean gravel)"}},
      {"membrane soil values are not used, its conductivity is",
       [](Record& r) {
         // The impossible porosity is ignored for type 4, but a conductivity of 0 is an error for
         // a membrane as for other layers.
         r.layer[2].porosity = -1;
         r.layer[2].conductivity = 0;
       },
       {"error: layer 3 conductivity: expected above 0 and below 1000, found 0 (a blank field "
        "reads as 0, which would make the layer impermeable)"}},
      {"drainage length and slope count for drainage layers only",
       [](Record& r) {
         // Layer 1 is a percolation layer, so its negative slope goes unreported; the same value
         // in the drainage layer is an error.
         r.layer[0].drain_slope = -1;
         r.layer[1].drain_slope = -1;
       },
       {"error: layer 2 drainage slope: expected 0 to 100, found -1"}},
      {"unknown type: the layer's other fields are not judged",
       [](Record& r) {
         // Which rules apply depends on the type, so with an unknown one the zero thickness is not
         // reported.
         r.layer[4].type = 5;
         r.layer[4].thickness = 0;
       },
       {"error: layer 5 type: expected 1 (vertical percolation), 2 (lateral drainage), 3 "
        "(barrier soil) or 4 (membrane), found 5"}},
      {"liner first",
       [](Record& r) { r.layer[0].type = 3; },
       {"error: layer 1: a liner (type 3) cannot be the first layer: a liner needs a soil layer "
        "above it"}},
      {"soil values the model corrects",
       [](Record& r) {
         // A value that breaks the order is raised to 0.001 above the one below it: wilting point
         // 0 becomes 0.001, and porosity 0.125 becomes 0.126 over a field capacity of 0.125. Both
         // give warnings and no error.
         r.layer[0].wilting_point = 0;
         r.layer[4].porosity = 0.125f;  // = field capacity
       },
       {"warning: layer 1: the model needs porosity > field capacity > wilting point > 0 and "
        "will use wilting point 0.001 (found 0)",
        "warning: layer 5: the model needs porosity > field capacity > wilting point > 0 and "
        "will use porosity 0.126 (found 0.125)"}},
      {"degenerate soil-water curve",
       [](Record& r) {
         // Raising field capacity to 0.118 restores the order, but it is still too close to the
         // wilting point for a curve, so the warning is followed by an error. Layer 5 starts at
         // column 471, which puts its field capacity at 501 and its wilting point at 511.
         r.layer[4].porosity = 0.85f;
         r.layer[4].field_capacity = 0.117f;
         r.layer[4].wilting_point = 0.117f;
       },
       {"warning: layer 5: the model needs porosity > field capacity > wilting point > 0 and "
        "will use field capacity 0.118 (found 0.117)",
        "error: layer 5: wilting point 0.117 (columns 511-520) and field capacity 0.117 "
        "(columns 501-510) with porosity 0.85 are too close together to form a soil-water "
        "curve"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record r = good_record();
    c.change(r);
    const std::vector<Problem> got = design::check_record(r);
    // Stops the test on a different count, because the loop below indexes both lists by the same
    // i.
    ASSERT_EQ(got.size(), c.problems.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      const std::string text =
          std::string(got[i].severity == Severity::error ? "error: " : "warning: ") +
          design::label(got[i]) + ": " + got[i].message;
      // Compares the beginning of the text, so an expected entry may leave out the end of a long
      // message.
      EXPECT_EQ(text.rfind(c.problems[i], 0), 0u) << text;
    }
  }
}

// The reading of a record during the run checks it again: a record that
// no longer passes (the file was edited after the check before the run)
// stops the cell before any of its values reach the model.
TEST(DesignFields, AReaderStopsOnEveryErrorOfTheRecord) {
  Record r = good_record();
  // Two errors in different layers. The message has to open with the first in record order, the
  // porosity of layer 4, whose columns are 150 + 3 x 80 + 21 = 411 to 420.
  r.layer[3].porosity = 1.5f;
  r.layer[4].thickness = -60.0f;
  const layout::TextFile file("DESIGN.DAT", design::write_record(r));
  layout::LineCursor in(file);
  auto s = std::make_unique<SimulationState>();
  s->calendar.cell_ordinal = 7;
  // The message starts with the file, line and cell and ends its first entry with the explanation
  // that the file changed, since a record reaching this point had passed the earlier check.
  const std::string m = testing::message_of([&] { read_cell_record(*s, in); });
  EXPECT_EQ(m.rfind("DESIGN.DAT:1: cell 7, layer 4 porosity (columns 411-420): expected 0 to 1, "
                    "found 1.5; the record passed the check before the run, so the soil and "
                    "design file was changed during the run",
                    0),
            0u)
      << m;
  // Warnings do not stop it.
  r = good_record();
  r.curve_number = 25;
  // A wilting point of 0 and the curve number of 25 each give a warning in check_record; the
  // reader has to go on despite them.
  r.layer[0].wilting_point = 0;
  const layout::TextFile warned("DESIGN.DAT", design::write_record(r));
  layout::LineCursor warned_in(warned);
  EXPECT_NO_THROW(read_cell_record(*s, warned_in));
}

// The tables of the soil and design file in the guide are the declaration's.
TEST(DesignFields, FileGuideTablesMatchTheDeclaration) {
  // LYSIM_SOURCE_DIR has to be defined by the build, as the guide is read from the source tree and
  // not from a copy beside the test.
  const std::string guide =
      testing::read_bytes(testing::fs::path(LYSIM_SOURCE_DIR) / "docs" / "files.md");
  // Returns the text after the line of the begin marker up to the end marker. If a marker is
  // missing or they are in the wrong order it returns an empty string, so the comparison with the
  // generated table fails instead of reading out of range.
  auto between = [&](const std::string& begin, const std::string& end) {
    const std::size_t a = guide.find(begin);
    const std::size_t b = guide.find(end);
    if (a == std::string::npos || b == std::string::npos || b < a) return std::string();
    // Skips the rest of the marker's own line, which may carry more words than the search text.
    const std::size_t from = guide.find('\n', a) + 1;
    return guide.substr(from, b - from);
  };
  // On failure the test output prints the generated table, which is the text to paste into the
  // guide. The argument false selects the cell fields and true the layer fields.
  EXPECT_EQ(between("<!-- cell fields:", "<!-- end of cell fields -->"), design::guide_table(false))
      << "docs/files.md: replace the table of cell fields by the one above";
  EXPECT_EQ(between("<!-- layer fields:", "<!-- end of layer fields -->"),
            design::guide_table(true))
      << "docs/files.md: replace the table of layer fields by the one above";
  EXPECT_EQ(between("<!-- upper bounds:", "<!-- end of upper bounds -->"),
            design::guide_bounds_table())
      << "docs/files.md: replace the table of upper bounds by the one above";
}

}  // namespace
}  // namespace lysim::testing
