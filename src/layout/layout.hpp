#pragma once
// Fixed-column text layouts: the notation every file and report line of the
// program is written and read with.
//
//   Iw      integer, right-aligned in w columns
//   Fw.d    fixed point, d decimals
//   Ew.d    exponent form 0.ddddE+xx
//   Gw.d    fixed form with d significant digits and 4 trailing blanks when
//           0.1 <= |v| < 10^d (or v == 0), else Ew.d
//   Aw      text of w columns
//   nX      n blanks (written) / n columns skipped (read)
//   'text'  literal ('' is one apostrophe)
//   /       ends the line and starts the next
//   n(...)  group repeated n times; a repeat count may stand before any item
//
// A layout is parsed once: hold it in a function-local `static const Layout`
// (thread-safe initialisation, immutable afterwards), written exactly as the
// file format prints it, e.g. "(I5,2F12.1,I8,1X,3F10.3,6(I4,F10.3))".
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace lysim::layout {

// A value handed to a layout for writing. A float is kept as its exact
// (widened) binary value; formatting rounds on that value. Only the member of
// its kind is set.
struct Value {
  enum class Kind : std::uint8_t { Int, Real, Text };
  struct Chars {
    const char* data;
    std::size_t size;
  };
  Kind kind;
  union {
    long long i;
    double r;
    Chars s;
  };

  Value(int v) : kind(Kind::Int), i(v) {}
  Value(long v) : kind(Kind::Int), i(v) {}
  Value(long long v) : kind(Kind::Int), i(v) {}
  Value(unsigned v) : kind(Kind::Int), i(v) {}
  Value(unsigned long v) : kind(Kind::Int), i(static_cast<long long>(v)) {}
  Value(unsigned long long v) : kind(Kind::Int), i(static_cast<long long>(v)) {}
  Value(float v) : kind(Kind::Real), r(static_cast<double>(v)) {}
  Value(double v) : kind(Kind::Real), r(v) {}
  Value(std::string_view v) : kind(Kind::Text), s{v.data(), v.size()} {}
  Value(const char* v) : Value(std::string_view(v)) {}
  Value(const std::string& v) : Value(std::string_view(v)) {}

  std::string_view text() const { return {s.data, s.size}; }
};

// Where a read value goes. Text targets receive exactly w characters (a short
// line is padded with blanks).
struct Target {
  std::variant<int*, float*, double*, std::string*> to;

  Target(int& v) : to(&v) {}
  Target(float& v) : to(&v) {}
  Target(double& v) : to(&v) {}
  Target(std::string& v) : to(&v) {}
};

// A whole text file held in memory, with its name for error messages.
class TextFile {
 public:
  TextFile() = default;
  TextFile(std::string name, std::string_view content);
  // Reads `path`; a missing or unreadable file throws InputError naming
  // `role` (e.g. "precipitation file") and the path.
  static TextFile load(const std::string& path, const std::string& role);

  const std::string& name() const { return name_; }
  int line_count() const { return static_cast<int>(lines_.size()); }
  // Line n (1-based), without its line ending ("\n" or "\r\n").
  std::string_view line(int n) const;

 private:
  std::string name_;
  std::string content_;
  std::vector<std::pair<std::size_t, std::size_t>> lines_;  // offset, length
};

// A carriage return (CR) left inside a line: the line ends of the file are
// CR alone (an old Mac text file; a CR before LF is a line ending and is not
// part of the line), so that the whole file reads as one line, or a stray
// CR. Returns "FILE:LINE: ..." saying so and how to mend it, or "" when the
// line holds none.
std::string carriage_return_problem(std::string_view line, std::string_view file, int line_number);

// A sequence of lines read one after another, with the name of the file and
// the number of the last line read, for error messages.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // Next line, without its line ending; past the end throws InputError
  // naming the file and `what` (e.g. "year block 3").
  virtual std::string_view next(std::string_view what = {}) = 0;
  virtual bool at_end() = 0;
  virtual int line_number() const = 0;  // number of the last line read
  virtual const std::string& name() const = 0;
};

// Sequential read position in a TextFile held in memory (rewind / seek, as
// a unit would).
class LineCursor final : public LineSource {
 public:
  LineCursor() = default;
  explicit LineCursor(const TextFile& f) : file_(&f) {}
  std::string_view next(std::string_view what = {}) override;
  bool at_end() override { return next_ > file_->line_count(); }
  int line_number() const override { return next_ - 1; }
  const std::string& name() const override { return file_->name(); }
  void rewind() { next_ = 1; }
  void seek(int line) { next_ = line; }  // the next line read is `line`
  const TextFile& file() const { return *file_; }

 private:
  const TextFile* file_ = nullptr;
  int next_ = 1;
};

// Lines streamed from a file on disk, for files too large to hold (the soil
// and design file of a region). Opening a missing file throws InputError
// naming `role` and the path.
class FileLines final : public LineSource {
 public:
  FileLines(const std::string& path, const std::string& role);
  ~FileLines() override;
  FileLines(const FileLines&) = delete;
  FileLines& operator=(const FileLines&) = delete;
  std::string_view next(std::string_view what = {}) override;
  bool at_end() override;
  int line_number() const override { return line_; }
  const std::string& name() const override { return name_; }
  void rewind();

 private:
  std::string name_;
  std::string buf_;
  void* stream_ = nullptr;  // std::ifstream, kept out of this header
  int line_ = 0;
};

class Layout {
 public:
  // Throws std::invalid_argument on a malformed layout text (a programming
  // error, never input).
  explicit Layout(std::string_view text);

  // Appends the lines the layout writes, each ended by '\n'. Values are taken
  // left to right; writing stops at the first value field without a value.
  void write(std::string& out, std::span<const Value> values) const;

  // Reads consecutive lines from `in` into `targets`, left to right. A field
  // that is not a number throws InputError naming the file, the line, the
  // columns and the text found; `what` names the record (e.g. "cell 12").
  void read(LineSource& in, std::span<const Target> targets, std::string_view what = {}) const;
  // Reads one line of text (the layout must not contain '/'). When given,
  // `field_names[i]` names target i in the message of a bad field (e.g.
  // "layer 3 conductivity").
  void read_line(std::string_view line, std::span<const Target> targets, std::string_view file = {},
                 int line_number = 0, std::string_view what = {},
                 std::span<const std::string> field_names = {}) const;

  const std::string& text() const { return text_; }

  struct Item;  // parsed form, private to the engine
  struct Step;  // one step of the unrolled form, private to the writer

 private:
  // The walk over the items that writing and reading share (layout/walk.hpp):
  // items [from, to) with a pass; false when a field found no value left.
  template <class Pass>
  bool walk(Pass& pass, int from, int to) const;
  // The whole layout, then again from `revert_` while values remain.
  template <class Pass>
  void run(Pass& pass) const;

  std::string text_;
  std::vector<Item> items_;
  // Where the layout starts again when values remain at its end: the last
  // group of the outer list (with its repeat count), or the beginning.
  int revert_ = 0;
  bool revert_has_field_ = false;  // the restarted part takes values at all
  // The items with their groups and repeat counts unrolled, in the order
  // the walk takes them, for the writer (a line is then one pass over an
  // array); `unrolled_` is false for a layout that would need more than
  // kMaxSteps, which the writer walks instead. The reversion starts again
  // at step `steps_revert_`, the first of item `revert_`.
  static constexpr std::size_t kMaxSteps = 4096;
  std::vector<Step> steps_;
  int steps_revert_ = 0;
  bool unrolled_ = false;
};

// One parsed item. A group is followed by its members; `end` is the index
// one past its last member.
struct Layout::Item {
  enum class Kind : std::uint8_t { Int, Fixed, Exp, Gen, Text, Skip, Literal, Slash, Group };
  Kind kind = Kind::Skip;
  int repeat = 1;
  int w = 0;  // field width (Aw without w: -1); nX: n
  int d = 0;
  int end = 0;
  std::string text;  // literal text, apostrophes resolved
};

// One field, one '/', one nX or one literal (with its repeat count) of the
// unrolled layout; `item` is the index of its item.
struct Layout::Step {
  Item::Kind kind;
  int w;
  int d;
  int item;
};

// ---- convenience: mix scalars and tables/spans of numbers in one call ----

namespace detail {
template <class T>
concept Iterable = requires(const T& t) {
  t.begin();
  t.end();
}
&&!std::is_convertible_v<T, std::string_view>;

// The number of values an argument stands for.
template <class T>
std::size_t count(const T& x) {
  if constexpr (!Iterable<T>) {
    return 1;
  } else if constexpr (requires { x.size(); } &&
                       !Iterable<std::remove_cvref_t<decltype(*x.begin())>>) {
    return static_cast<std::size_t>(x.size());
  } else {
    std::size_t n = 0;
    for (const auto& e : x) n += count(e);
    return n;
  }
}

// Constructs the values of an argument from `at` on; returns the end.
template <class T>
Value* fill(Value* at, const T& x) {
  if constexpr (!Iterable<T>) {
    std::construct_at(at, x);
    return at + 1;
  } else {
    for (const auto& e : x) at = fill(at, e);
    return at;
  }
}

// Room for n values on the stack, constructed by fill.
template <std::size_t N>
struct ValueSlots {
  ValueSlots() {}
  union {
    Value v[N];
  };
};

inline void push(std::vector<Value>& v, const Value& x) { v.push_back(x); }
template <Iterable T>
void push(std::vector<Value>& v, const T& range) {
  for (const auto& e : range) push(v, e);
}
}  // namespace detail

// write(out, L, a, b, table, c): tables and spans are expanded in order. The
// values are formed on the stack (in a vector kept by the thread when there
// are very many): no allocation per line.
template <class... A>
void write(std::string& out, const Layout& L, const A&... args) {
  if constexpr (sizeof...(A) == 0) {
    L.write(out, {});
  } else if constexpr ((!detail::Iterable<A> && ...)) {
    const Value values[] = {Value(args)...};
    L.write(out, values);
  } else {
    constexpr std::size_t kSlots = 64;
    const std::size_t n = (detail::count(args) + ...);
    if (n <= kSlots) {
      detail::ValueSlots<kSlots> slots;
      Value* end = slots.v;
      ((end = detail::fill(end, args)), ...);
      L.write(out, std::span<const Value>(slots.v, n));
    } else {
      thread_local std::vector<Value> buf;
      buf.clear();
      (detail::push(buf, args), ...);
      L.write(out, buf);
    }
  }
}

// Free-format (list-directed) console line, as classic compiled programs
// write them: a leading blank, the text, then each integer right-aligned in
// 12 columns (reals in the classic list-directed real form). Returned without
// its line ending; free_format("") is "" (an empty line).
std::string free_format(std::string_view text, std::initializer_list<Value> values = {});

}  // namespace lysim::layout
