// The layout engine's reader: the first byte picks one of the program's
// layouts, the rest is the text read with it, line by line and as a whole.
#include <array>
#include <string>

#include "base/errors.hpp"
#include "fuzz_common.hpp"
#include "layout/layout.hpp"

namespace {

const char* const kLayouts[] = {
    "(A60)",
    "(I2)",
    "(I4)",
    "(I1)",
    "(I2/I2/A40/12F6.2)",
    "(I10,10F5.2)",
    "(I5,10F6.1)",
    "(I5,10F7.1)",
    "(33(/),29X,6F6.1/2(5X,10F6.1/),5X,5F6.1)",
    "(15(/),12X,9F7.1/2(5X,10F7.1/),5X,2F7.1)",
    "(I10,8F10.0,3I10,3F10.0,6(I10,7F10.0))",
    "(6(I10,7F10.0))",
    "(110X,I10)",
    "(E10.3,G9.4,F8.0,2X,'AB',A,A3,I3)",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lysim;
  if (size < 1) return 0;
  constexpr std::size_t n = sizeof kLayouts / sizeof kLayouts[0];
  const layout::Layout L(kLayouts[data[0] % n]);
  const std::string_view text = fuzz::as_text(data + 1, size - 1);

  // Targets of every kind, in a repeating order.
  std::array<int, 16> ints{};
  std::array<float, 16> floats{};
  std::array<double, 16> doubles{};
  std::array<std::string, 16> texts;
  std::vector<layout::Target> t;
  const bool text_first = L.text().find('A') != std::string::npos;
  for (int i = 0; i < 64; ++i) {
    switch ((i + (text_first ? 0 : 1)) % 4) {
      case 0:
        t.emplace_back(texts[i / 4]);
        break;
      case 1:
        t.emplace_back(ints[i / 4]);
        break;
      case 2:
        t.emplace_back(floats[i / 4]);
        break;
      default:
        t.emplace_back(doubles[i / 4]);
        break;
    }
  }
  const std::array<std::string, 3> names{{"first", "second", ""}};

  layout::TextFile file("fuzz.txt", text);
  // Every line alone (layouts without '/').
  if (L.text().find('/') == std::string::npos)
    for (int line = 1; line <= file.line_count() && line <= 64; ++line) {
      try {
        L.read_line(file.line(line), t, file.name(), line, "record", names);
      } catch (const InputError&) {
      } catch (const std::invalid_argument&) {
        // a layout that needs more lines than the one given
      }
    }
  // The whole text from its first line, as the run reads its files.
  try {
    layout::LineCursor c(file);
    while (!c.at_end()) L.read(c, t, "record");
  } catch (const InputError&) {
  }
  return 0;
}
