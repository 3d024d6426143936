/*
 * Tests how design records are read into the simulation state and how a whole design file is
 * checked before a run. Records are built as fixed-column text with printf formats, independently
 * of the program's own writer, and read one after another through a Reader, whose line cursor and
 * state carry over from cell to cell. A record has 150 columns of cell fields and up to six layer
 * groups of 80 columns on its first line, then six groups on each continuation line, and the
 * expected line and column numbers follow from this. Later tests give the same kind of text to
 * check_design_file, which takes the number of records the run needs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "base/errors.hpp"
#include "fixtures.hpp"
#include "input/design_record.hpp"

namespace lysim::testing {
namespace {

using testing::message_of;
using testing::ScratchDir;

// The members stand in the order in which group prints them, so the brace lists below read like a
// record's layer fields.
struct LayerSpec {
  int type;
  double thickness, porosity, fc, wp, ks, length, slope;
};

// The 15 cell fields of a record, formatted with printf.
std::string cell_fields(int number, int layers, double latitude = 47.6145) {
  // Fifteen fields of ten columns need 150 characters and the terminator.
  char b[256];
  // The layer count is the twelfth field, which is why messages about it name columns 111-120. A
  // value wider than ten characters would push every later field out of its columns.
  std::snprintf(
      b, sizeof b,
      "%10d%10.1f%10.1f%10.4f%10.1f%10.1f%10.1f%10.1f%10.1f%10d%10d%10d%10.1f%10.1f%10.1f", number,
      550125.0, 5273125.0, latitude, 10.5, 78.9, 70.5, 67.9, 80.0, 62, 320, layers, 4.5, 60.0,
      57.0);
  return b;
}

std::string group(const LayerSpec& l) {
  char b[128];
  // Each group is exactly 80 columns. The conductivity keeps two decimals in its exponent form, so
  // test values need at most three significant digits to survive, as 1.90E-04 does.
  std::snprintf(b, sizeof b, "%10d%10.1f%10.3f%10.3f%10.3f%10.2E%10.1f%10.1f", l.type, l.thickness,
                l.porosity, l.fc, l.wp, l.ks, l.length, l.slope);
  return b;
}

// A record: the cell fields and six layer groups on the first line, six
// groups per continuation line.
std::string record(int number, const std::vector<LayerSpec>& layers, double latitude = 47.6145) {
  // The count field is taken from the list, so records made here always agree with their own
  // layers; tests that need a wrong count call cell_fields directly.
  std::string s = cell_fields(number, static_cast<int>(layers.size()), latitude);
  for (std::size_t k = 0; k < layers.size(); ++k) {
    // Breaks the line before layers 7, 13 and 19, so 20 layers take four lines. A record of
    // exactly six gets no empty continuation line.
    if (k > 0 && k % 6 == 0) s += "\n";
    s += group(layers[k]);
  }
  return s + "\n";
}

// Soil layer k of a test profile: thickness 10 k cm, conductivity k e-5.
LayerSpec soil(int k, int type = 1) {
  // Thickness and conductivity both depend on k, so a layer read into the wrong slot is noticed.
  // Type 2 also gets a drainage length and slope, which other types leave at 0.
  return {
      type, 10.0 * k, 0.40, 0.20, 0.10, k * 1e-5, type == 2 ? 30.0 : 0.0, type == 2 ? 2.0 : 0.0};
}
const LayerSpec kClayLiner{3, 60.0, 0.43, 0.37, 0.25, 1e-7, 0, 0};
const LayerSpec kMembrane{4, 0.15, 0, 0, 0, 2e-13, 0, 0};

struct Reader {
  // Has to stay above cursor: members are initialised in the order of declaration, and the cursor
  // is built from the file.
  layout::TextFile file;
  layout::LineCursor cursor;
  std::unique_ptr<SimulationState> s = std::make_unique<SimulationState>();
  std::string console;  // the record's console line, if any
  Reader(const std::string& text) : file("DESIGN.DAT", text), cursor(file) {
    // The state keeps the address of this object's string, so a Reader must not be moved after
    // construction.
    s->notes.console = &console;
  }
  SimulationState& next() {
    // The running count is raised before the read because the record's number is compared with it.
    // Clearing the console first means that it holds the message of this record alone.
    ++s->calendar.cell_ordinal;
    console.clear();
    read_cell_record(*s, cursor);
    return *s;
  }
};

TEST(DesignRecord, ExampleFileAllCells) {
  const layout::TextFile file = layout::TextFile::load(
      (testing::example_dir() / "DESIGN.DAT").string(), "soil and design file");
  layout::LineCursor in(file);
  auto s = std::make_unique<SimulationState>();
  std::string console;
  s->notes.console = &console;
  for (int cell = 1; cell <= 40; ++cell) {
    s->calendar.cell_ordinal = cell;
    read_cell_record(*s, in);
    EXPECT_EQ(s->site.cell_number, cell);
    // An empty console shows that each record's number equals the running count.
    EXPECT_TRUE(console.empty());
    if (cell == 1) {
      // "         1  550125.0 5273125.0   47.6145      10.5      78.9 ... 3 4.5 60.0 57.0"
      EXPECT_EQ(s->site.cell_x, 550125.0f);
      EXPECT_EQ(s->site.cell_y, 5273125.0f);
      EXPECT_EQ(s->site.latitude, 47.6145f);
      EXPECT_EQ(s->site.wind_speed, 10.5f / 1.609f);
      // Centimetres become inches, so 60 is stored as about 23.6, whereas the layer thicknesses
      // further down stay in centimetres.
      EXPECT_EQ(s->site.evap_zone_depth, 60.0f / 2.54f);
      EXPECT_EQ(s->site.curve_number, 57.0f);
      EXPECT_EQ(s->site.max_leaf_area_index, 4.5f);
      EXPECT_EQ(s->site.growing_season_start, 62);
      EXPECT_EQ(s->site.growing_season_end, 320);
      EXPECT_EQ(s->site.layer_count, 3);
      // The four humidities are spread over fixed quarters of the year; the days listed are the
      // first and last of each: 1-91, 92-182, 183-274 and 275-366.
      struct Day {
        int day;
        float rh;
      } days[] = {{1, 78.9f},   {91, 78.9f},  {92, 70.5f},  {182, 70.5f},
                  {183, 67.9f}, {274, 67.9f}, {275, 80.0f}, {366, 80.0f}};
      for (const Day& d : days) EXPECT_EQ(s->site.daily_humidity[d.day], d.rh) << d.day;
    }
    if (cell == 13) {
      // Eight layers: layers 7 and 8 on the continuation line (file line 14).
      EXPECT_EQ(s->site.layer_count, 8);
      EXPECT_EQ(s->layers.layer_type[7], 3);
      EXPECT_EQ(s->layers.thickness[7], 60.0f);
      EXPECT_EQ(s->layers.sat_conductivity[7], 1.0e-7f);
      EXPECT_EQ(s->layers.layer_type[8], 1);
      EXPECT_EQ(s->layers.thickness[8], 300.0f);
      EXPECT_EQ(s->layers.sat_conductivity[8], 7.19e-4f);
      // The cursor reports the line read last, here the continuation line.
      EXPECT_EQ(in.line_number(), 14);
    }
    if (cell == 21) {
      // Twelve layers: the sixth group of the second line is layer 12.
      EXPECT_EQ(s->site.layer_count, 12);
      EXPECT_EQ(in.line_number(), 24);
    }
  }
  // Nothing is left after the last cell, so no record took too few lines.
  EXPECT_TRUE(in.at_end());
}

TEST(DesignRecord, FixedValuesAndLayerCounts) {
  // Records of 1, 7 and 20 layers one after another: each record takes its
  // continuation lines and no more.
  std::vector<LayerSpec> seven, twenty;
  // Seven layers is the smallest count that needs a continuation line, and twenty is the largest
  // count accepted.
  for (int k = 1; k <= 7; ++k) seven.push_back(soil(k));
  for (int k = 1; k <= 20; ++k) twenty.push_back(soil(k, k == 5 ? 2 : 1));
  Reader r(record(1, {soil(1)}) + record(2, seven) + record(3, twenty) + record(4, {soil(4)}));

  // A reference to the one state that all four reads fill, so the values checked later are those
  // of the latest record.
  SimulationState& s = r.next();
  EXPECT_EQ(s.site.layer_count, 1);
  // The options, area and unit codes are not in the record; the reader sets them to the same
  // values for each cell.
  EXPECT_EQ(s.site.cn_option, 1);
  EXPECT_EQ(s.site.moisture_option, 0);
  EXPECT_EQ(s.site.cell_area, 6.25f);
  EXPECT_EQ(s.site.runoff_area_fraction, 100.0f);
  EXPECT_EQ(s.site.initial_snow, 0.0f);
  EXPECT_EQ(s.site.precip_data_units, 2);
  EXPECT_EQ(s.site.temp_data_units, 2);
  EXPECT_EQ(s.site.solar_data_units, 2);
  EXPECT_EQ(s.site.evap_data_units, 2);
  EXPECT_EQ(s.site.design_data_units, 2);
  EXPECT_EQ(s.layers.thickness[1], 10.0f);
  EXPECT_EQ(r.cursor.line_number(), 1);

  r.next();
  EXPECT_EQ(s.site.cell_number, 2);
  EXPECT_EQ(s.site.layer_count, 7);
  EXPECT_EQ(s.layers.thickness[7], 70.0f);
  EXPECT_EQ(s.layers.sat_conductivity[7], 7e-5f);
  EXPECT_EQ(r.cursor.line_number(), 3);

  // A leftover from an earlier cell, and the values of the layers read.
  s.layers.initial_water[20] = 0.3f;
  s.layers.texture_number[20] = 9;
  r.next();
  EXPECT_EQ(s.site.cell_number, 3);
  EXPECT_EQ(s.site.layer_count, 20);
  EXPECT_EQ(r.cursor.line_number(), 7);
  // Initial water and texture number are not in the record either, so the reader must reset them
  // for each layer it reads, including the values planted in layer 20 above.
  for (int k = 1; k <= 20; ++k) {
    EXPECT_EQ(s.layers.thickness[k], static_cast<float>(10.0 * k)) << k;
    EXPECT_EQ(s.layers.initial_water[k], 0.0f);
    EXPECT_EQ(s.layers.texture_number[k], 0);
  }
  EXPECT_EQ(s.layers.layer_type[5], 2);
  EXPECT_EQ(s.layers.drain_length[5], 30.0f);
  EXPECT_EQ(s.layers.drain_slope[5], 2.0f);
  // Layers 19 and 20 are the two groups on the fourth line, which tests the last step to a
  // continuation line.
  EXPECT_EQ(s.layers.sat_conductivity[19], 19e-5f);
  EXPECT_EQ(s.layers.sat_conductivity[20], 20e-5f);

  r.next();
  EXPECT_EQ(s.site.cell_number, 4);
  EXPECT_EQ(s.site.layer_count, 1);
  // Layers beyond the count keep what the earlier cell left.
  EXPECT_EQ(s.layers.thickness[20], 200.0f);
}

// A layer group from the texts of its eight fields, each right-aligned in
// its ten columns.
std::string group_of(std::initializer_list<const char*> fields) {
  std::string s;
  char b[16];
  for (const char* f : fields) {
    // Right-aligns and pads to ten columns; the buffer holds up to 15 characters, but a text
    // longer than ten would shift the fields after it.
    std::snprintf(b, sizeof b, "%10s", f);
    s += b;
  }
  return s;
}

TEST(DesignRecord, BlankFieldsExponentsAndImpliedPoints) {
  std::string line = cell_fields(1, 4);
  // Layer 1: a whole number without a point, a blank porosity, exponents.
  line += group_of({"1", "60", "", "0.2", "0.1", "1.0E-07", "", ""});
  line += group_of({"1", "12.5", "0.4", "0.2", "0.1", "1.0D-07", "0.0", "0.0"});
  line += group_of({"2", "12.5", "0.4", "0.2", "0.1", "1E-7", "25.5", "3."});
  // Six of the eight fields are given, so the line ends before the drainage length and slope of
  // layer 4.
  line += group_of({"1", "12.5", "0.4", "0.2", "0.1", "3.0E+01"});  // short line
  Reader r(line + "\n");
  SimulationState& s = r.next();
  // A number without a decimal point is taken as written: 60 stays 60 and is not scaled by an
  // implied decimal place.
  EXPECT_EQ(s.layers.thickness[1], 60.0f);
  // A blank field reads as 0. The state receives that value as read, and the record is not refused
  // for it.
  EXPECT_EQ(s.layers.porosity[1], 0.0f);
  EXPECT_EQ(s.layers.sat_conductivity[1], 1.0e-7f);
  EXPECT_EQ(s.layers.drain_length[1], 0.0f);
  // The exponent may be written with D as well as E, and with one digit or two, and all forms give
  // the same float.
  EXPECT_EQ(s.layers.sat_conductivity[2], 1.0e-7f);
  EXPECT_EQ(s.layers.sat_conductivity[3], 1.0e-7f);
  EXPECT_EQ(s.layers.drain_length[3], 25.5f);
  EXPECT_EQ(s.layers.drain_slope[3], 3.0f);
  EXPECT_EQ(s.layers.sat_conductivity[4], 30.0f);
  // Fields past the end of the line read as 0, as blank ones do.
  EXPECT_EQ(s.layers.drain_slope[4], 0.0f);
}

TEST(DesignRecord, CellNumberMismatchIsShownAndTheRecordUsed) {
  Reader r(record(7, {soil(1)}));
  // The next call raises the count to 5 while the record says 7, so both numbers appear in the
  // message, the running count first.
  r.s->calendar.cell_ordinal = 4;
  SimulationState& s = r.next();  // running count 5
  EXPECT_EQ(
      r.console,
      " Le nombre consecutif des mailles   ne est pas consistent             5           7\n");
  // The mismatch is a note and not an error: the state takes the record's own number.
  EXPECT_EQ(s.site.cell_number, 7);
  EXPECT_EQ(s.site.layer_count, 1);
}

TEST(DesignRecord, UnreadableFieldNamesLineAndColumns) {
  std::string line = cell_fields(1, 2) + group(soil(1));
  // Written by hand because group can print only valid numbers. The conductivity of layer 2 lies
  // at 150 + 80 + 51 = 281 to 290.
  line += "         1      12.5       0.4       0.2       0.1   1.0E-0X       0.0       0.0";
  Reader r(line + "\n");
  const std::string m = message_of([&] { r.next(); });
  EXPECT_NE(m.find("DESIGN.DAT:1"), std::string::npos) << m;
  EXPECT_NE(m.find("columns 281-290"), std::string::npos) << m;
  EXPECT_NE(m.find("1.0E-0X"), std::string::npos) << m;
}

// Gives 1 + 3 x groups layers. The membrane and the clay directly under it count as one liner
// group, so five groups make 16 layers and six make 19. The result ends with a liner.
std::vector<LayerSpec> liner_groups(int groups) {
  // soil, then per group a drainage layer and a composite liner
  std::vector<LayerSpec> v{soil(1)};
  for (int g = 1; g <= groups; ++g) {
    v.push_back(soil(2, 2));
    v.push_back(kMembrane);
    v.push_back(kClayLiner);
  }
  return v;
}

TEST(DesignRecord, CheckAcceptsTheExampleAndSupportedProfiles) {
  ScratchDir dir;
  EXPECT_NO_THROW(check_design_file((testing::example_dir() / "DESIGN.DAT").string(), 40));
  // Five liner groups with soil below them (the sixth subprofile), 17 layers.
  auto five = liner_groups(5);
  five.push_back(soil(3));
  // The second record ends with a liner, which is allowed; what is refused is a liner at the top.
  const auto path = dir.write("d.dat", record(1, five) + record(2, {soil(1), kClayLiner}));
  EXPECT_NO_THROW(check_design_file(path, 2));
  // A required count of 0 is accepted as well.
  EXPECT_NO_THROW(check_design_file(path, 0));
}

TEST(DesignRecord, CheckListsEveryBadRecordAtOnce) {
  ScratchDir dir;
  std::string text;
  text += record(1, {soil(1)});             // line 1: fine
  text += cell_fields(2, 0) + "\n";         // line 2: no layer
  text += record(3, {kMembrane, soil(2)});  // line 3: liner first
  text += record(4, liner_groups(6));       // lines 4-7: six liner groups (19 layers)
  std::string bad = cell_fields(5, 2) + group(soil(1));
  bad += "         1      12.5       0.4       0.2       0.1   1.0E-0X       0.0       0.0";
  text += bad + "\n";                                        // line 8: unreadable field
  text += cell_fields(6, 21) + group(soil(1)) + "\n\n\n\n";  // lines 9-12: 21 layers
  text += record(7, {soil(1), soil(2)});                     // line 13: fine
  const auto path = dir.write("d.dat", text);
  const std::string m = message_of([&] { check_design_file(path, 7); });
  // Records 2 to 6 each have one fault, and a bad record must not stop the check of those after
  // it.
  EXPECT_NE(m.find("5 bad records"), std::string::npos) << m;
  EXPECT_NE(m.find(path + ":2: cell 2, layer count (columns 111-120): expected 1 to 20, found 0"),
            std::string::npos)
      << m;
  EXPECT_NE(m.find(path + ":3: cell 3, layer 1: a liner (type 4) cannot be the first layer"),
            std::string::npos)
      << m;
  EXPECT_NE(m.find(path + ":6: cell 4, layer 18: a liner below the fifth liner group"),
            std::string::npos)
      << m;
  EXPECT_NE(m.find(path + ":8: cell 5"), std::string::npos) << m;
  EXPECT_NE(m.find("columns 281-290"), std::string::npos) << m;
  EXPECT_NE(m.find(path + ":9: cell 6, layer count (columns 111-120): expected 1 to 20, found 21"),
            std::string::npos)
      << m;
  EXPECT_EQ(m.find("cell 7"), std::string::npos) << m;

  // The same records stop a cell's read with the same message.
  Reader r(record(3, {kMembrane, soil(2)}));
  // The reader applies the same rule during the run. The record's number 3 against a running count
  // of 1 gives only a console note, so the exception comes from the liner.
  EXPECT_NE(message_of([&] {
              r.next();
            }).find("DESIGN.DAT:1: cell 3, layer 1: a liner (type 4) cannot be the first layer"),
            std::string::npos);
}

TEST(DesignRecord, CheckRejectsUnknownLayerTypes) {
  // Types 0 and 5 are no layer kind: layer 2 on the first line (columns
  // 231-240) and layer 7 on the continuation line (columns 1-10).
  ScratchDir dir;
  std::vector<LayerSpec> layers;
  for (int k = 1; k <= 7; ++k) layers.push_back(soil(k));
  layers[1].type = 0;
  layers[6].type = 5;
  const auto path = dir.write("d.dat", record(1, {soil(1)}) + record(2, layers));
  const std::string m = message_of([&] { check_design_file(path, 2); });
  EXPECT_NE(m.find(path + ":2: cell 2, layer 2 type (columns 231-240): expected 1"),
            std::string::npos)
      << m;
  EXPECT_NE(m.find(path + ":3: cell 2, layer 7 type (columns 1-10)"), std::string::npos) << m;
  EXPECT_NE(m.find("found 5"), std::string::npos) << m;
}

TEST(DesignRecord, CheckTellsWhetherCellNumbersRepeat) {
  ScratchDir dir;
  const auto unique = dir.write("u.dat", record(1, {soil(1)}) + record(5, {soil(1)}));
  const auto repeated =
      dir.write("r.dat", record(5, {soil(1)}) + record(2, {soil(1)}) + record(5, {soil(1)}));
  EXPECT_FALSE(check_design_file(unique, 2).numbers_repeat);
  EXPECT_FALSE(check_design_file(repeated, 2).numbers_repeat);
  EXPECT_TRUE(check_design_file(repeated, 3).numbers_repeat);
}

TEST(DesignRecord, CheckNamesAFileShorterThanTheRun) {
  ScratchDir dir;
  const auto path = dir.write("d.dat", record(1, {soil(1)}) + record(2, {soil(1)}));
  // Asks for one record more than the file holds; the message gives both the last line and the
  // number of records found.
  const std::string m = message_of([&] { check_design_file(path, 3); });
  EXPECT_NE(m.find("ends at line 2 after 2 records"), std::string::npos) << m;
  // A file that does not exist is reported by its role in the run.
  EXPECT_NE(
      message_of([&] { check_design_file(dir.file("none.dat"), 1); }).find("soil and design file"),
      std::string::npos);
}

}  // namespace
}  // namespace lysim::testing
