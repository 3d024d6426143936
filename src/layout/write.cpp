// Writing lines with a layout: values taken left to right into the fields.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "layout/layout.hpp"
#include "layout/number_text.hpp"
#include "layout/walk.hpp"

namespace lysim::layout {

namespace {

using Kind = Layout::Item::Kind;

// The text is formed in a buffer of blanks and appended to the output when
// full and at the end: a field's padding and a skip cost nothing, and the
// output string grows once per line.
class Writer {
 public:
  Writer(std::string& out, std::span<const Value> values)
      : out_(out), next_(values.data()), end_(values.data() + values.size()) {
    std::memset(buf_, ' ', sizeof buf_);
  }

  // One field: an Item of the walk or a Step of the unrolled layout.
  template <class Field>
  [[gnu::always_inline]] bool field(const Field& f) {
    if (next_ == end_) return false;
    put(f.kind, f.w, f.d, *next_++);
    return true;
  }
  // A line ends after its last written character; a line of nX alone keeps
  // its blanks.
  void new_line() {
    if (!text_ && pending_ > 0) room(pending_);
    pending_ = 0;
    text_ = false;
    *room(1) = '\n';
  }
  void skip(int n) { pending_ += n; }
  void literal(const Layout::Item& it) {
    begin_chars();
    for (int r = 0; r < it.repeat; ++r) copy(it.text);
  }
  bool more() const { return next_ != end_; }

  // Steps [s, end) of the unrolled layout; false when a field found no
  // value left.
  bool steps(const std::vector<Layout::Item>& items, const Layout::Step* s,
             const Layout::Step* end) {
    for (; s != end; ++s) {
      switch (s->kind) {
        case Kind::Slash:
          new_line();
          break;
        case Kind::Skip:
          skip(s->w);
          break;
        case Kind::Literal:
          literal(items[static_cast<std::size_t>(s->item)]);
          break;
        default:
          if (!field(*s)) return false;
      }
    }
    return true;
  }

  void finish() { out_.append(buf_, static_cast<std::size_t>(pos_)); }

 private:
  static constexpr int kCap = 256;

  // The next n columns of the line, blanks.
  char* room(int n) {
    if (n <= kCap - pos_) {
      char* p = buf_ + pos_;
      pos_ += n;
      return p;
    }
    return spill(n);
  }
  // The buffer appended to the output and blank again; columns wider than
  // the buffer are made in the output itself.
  [[gnu::noinline]] char* spill(int n) {
    out_.append(buf_, static_cast<std::size_t>(pos_));
    std::memset(buf_, ' ', static_cast<std::size_t>(pos_));
    if (n <= kCap) {
      pos_ = n;
      return buf_;
    }
    pos_ = 0;
    out_.append(static_cast<std::size_t>(n), ' ');
    return out_.data() + out_.size() - n;
  }
  void begin_chars() {
    if (pending_ > 0) room(pending_);
    pending_ = 0;
    text_ = true;
  }
  void copy(std::string_view s) {
    if (!s.empty()) copy_text(room(static_cast<int>(s.size())), s.data(), s.size());
  }
  void text(std::string_view s, int w) {
    if (w < 0) return copy(s);
    text_field(room(w), s, w);
  }

  [[gnu::always_inline]] void put(Kind kind, int w, int d, const Value& v) {
    begin_chars();
    switch (kind) {
      case Kind::Int: {
        char* p = room(w);
        if (v.kind == Value::Kind::Int) {
          int_field(p, v.i, w);
        } else if (v.kind == Value::Kind::Real && std::isfinite(v.r) && std::fabs(v.r) < 9.2e18) {
          int_field(p, static_cast<long long>(v.r), w);  // truncates toward zero
        } else {
          stars_field(p, w);
        }
        return;
      }
      case Kind::Fixed:
      case Kind::Exp:
      case Kind::Gen: {
        char* p = room(w);
        if (v.kind == Value::Kind::Text) return stars_field(p, w);
        const double r = v.kind == Value::Kind::Int ? static_cast<double>(v.i) : v.r;
        if (kind == Kind::Fixed) return fixed_field(p, r, w, d);
        if (kind == Kind::Exp) return exp_field(p, r, w, d);
        return gen_field(p, r, w, d);
      }
      case Kind::Text:
        if (v.kind == Value::Kind::Text) return text(v.text(), w);
        return number_as_text(v, w);
      default:
        return;
    }
  }
  [[gnu::noinline]] void number_as_text(const Value& v, int w) {
    char b[64];
    int n = v.kind == Value::Kind::Int ? std::snprintf(b, sizeof b, "%lld", v.i)
                                       : std::snprintf(b, sizeof b, "%g", v.r);
    text(std::string_view(b, static_cast<std::size_t>(n)), w);
  }

  std::string& out_;
  const Value* next_;
  const Value* end_;
  int pos_ = 0;        // columns of buf_ in use
  int pending_ = 0;    // blanks of nX not yet written
  bool text_ = false;  // anything but nX written on this line
  char buf_[kCap];
};

}  // namespace

void Layout::write(std::string& out, std::span<const Value> values) const {
  Writer wr(out, values);
  if (unrolled_) {
    const Step* all = steps_.data();
    const Step* end = all + steps_.size();
    bool more = wr.steps(items_, all, end);
    // Values left at the end: a new line, and the layout again from its last
    // outer group.
    while (more && wr.more() && revert_has_field_) {
      wr.new_line();
      more = wr.steps(items_, all + steps_revert_, end);
    }
  } else {
    run(wr);
  }
  wr.new_line();
  wr.finish();
}

}  // namespace lysim::layout
