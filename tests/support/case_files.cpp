/*
 * Gives the tests their case folders and altered input files. A test usually needs a scratch
 * folder, fills it with a case's inputs and then edits the copies, so the stored cases stay as
 * they are. Design files are handled as records of one or more lines, whose number follows from
 * the layer count in the first line. Files are read whole before being rewritten, because source
 * and target are often the same path.
 */
#include "support/case_files.hpp"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lysim::testing {

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  if (fs::is_directory(cases_root()))
    for (const auto& e : fs::directory_iterator(cases_root()))
      if (e.is_directory()) names.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting keeps the order of the cases stable.
  std::sort(names.begin(), names.end());
  return names;
}

void keep_design_records(const fs::path& path, const std::vector<int>& chosen) {
  std::vector<std::string> records;
  std::istringstream in(read_bytes(path));
  for (std::string line; std::getline(in, line);) {
    const int layers = std::stoi(line.substr(110, 10));  // the layer count, columns 111-120
    std::string record = line + "\n";
    // Six layers fit on a line: 6 layers need no further line, 7 need one.
    for (int extra = (layers - 1) / 6; extra > 0 && std::getline(in, line); --extra)
      record += line + "\n";
    records.push_back(record);
  }
  std::string kept;
  // Numbers count from 1 and may repeat or change the order. A number out of range throws here,
  // before the file is opened for writing.
  for (int r : chosen) kept += records.at(static_cast<std::size_t>(r - 1));
  std::ofstream(path, std::ios::binary) << kept;
}

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened yields an empty string, not an error.
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ScratchDir::ScratchDir(const fs::path& base) {
  const fs::path in = !base.empty() && fs::is_directory(base) ? base : fs::temp_directory_path();
  std::string tmpl = (in / "lysim-case.XXXXXX").string();
  // mkdtemp replaces the six X's in tmpl itself, so the string then holds the real path.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a scratch folder");
  path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

std::string ScratchDir::write(const std::string& name, const std::string& text) const {
  const std::string path = file(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void copy_inputs(const fs::path& from, const fs::path& to) {
  for (const auto& e : fs::directory_iterator(from)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || name == "answers" || name == "README.md") continue;
    fs::copy_file(e.path(), to / name, fs::copy_options::overwrite_existing);
  }
}

int answered_cell_count(const fs::path& case_dir) {
  std::istringstream in(read_bytes(case_dir / "answers"));
  int go = 0, cells = 0;
  in >> go >> cells;
  // Stays 0 when the answers file is absent or empty.
  return cells;
}

std::vector<std::string> example_lines() {
  std::istringstream in(read_bytes(example_dir() / "DESIGN.DAT"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string edited_example_design(
    const std::function<void(int record, std::vector<std::string>& lines)>& edit) {
  const std::vector<std::string> lines = example_lines();
  std::string out;
  int record = 0;
  for (std::size_t i = 0; i < lines.size();) {
    // The layer count (columns 111-120) gives the record's lines, six layers a line.
    const std::size_t n =
        1 + static_cast<std::size_t>((std::stoi(lines[i].substr(110, 10)) - 1) / 6);
    std::vector<std::string> r(lines.begin() + static_cast<std::ptrdiff_t>(i),
                               lines.begin() + static_cast<std::ptrdiff_t>(i + n));
    // The record was cut out by its original layer count, so an edit may change that count or add
    // lines without shifting later records.
    edit(++record, r);
    for (const std::string& l : r) out += l + "\n";
    i += n;
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines, std::size_t count) {
  std::string t;
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) t += lines[i] + '\n';
  return t;
}

void set_parameter_line(const fs::path& dir, int n, const std::string& text) {
  std::istringstream in(read_bytes(dir / "OUTPARAM.DAT"));
  std::string out, line;
  // Lines count from 1; an n past the end changes no line.
  for (int i = 1; std::getline(in, line); ++i) out += (i == n ? text : line) + "\n";
  std::ofstream(dir / "OUTPARAM.DAT", std::ios::binary) << out;
}

}  // namespace lysim::testing
