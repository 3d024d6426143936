// Writing lines with a layout: values taken left to right into the fields.
#include <cmath>
#include <cstdio>

#include "layout/layout.hpp"
#include "layout/number_text.hpp"
#include "layout/walk.hpp"

namespace lysim::layout {

namespace {

using Kind = Layout::Item::Kind;

class Writer {
 public:
  Writer(std::string& out, std::span<const Value> values) : out_(out), values_(values) {}

  bool field(const Layout::Item& it) {
    // false ends the walk, so what follows the first field without a value is not written: "(I3,'
    // a',I3,' b')" with one value stops after ' a'.
    if (next_ >= values_.size()) return false;
    put(it, values_[next_++]);
    return true;
  }
  // A line ends after its last written character; a line of nX alone keeps
  // its blanks.
  void new_line() {
    if (!text_ && pending_ > 0) out_.append(static_cast<std::size_t>(pending_), ' ');
    pending_ = 0;
    text_ = false;
    out_.push_back('\n');
  }
  // Blanks are only counted here; begin_chars() writes them once characters follow, and new_line()
  // drops them after text, so (I3,5X) leaves no trailing blanks.
  void skip(int n) { pending_ += n; }
  void literal(const Layout::Item& it) {
    begin_chars();
    for (int r = 0; r < it.repeat; ++r) out_.append(it.text);
  }
  bool more() const { return next_ < values_.size(); }

 private:
  void begin_chars() {
    if (pending_ > 0) out_.append(static_cast<std::size_t>(pending_), ' ');
    pending_ = 0;
    text_ = true;
  }

  void put(const Layout::Item& it, const Value& v) {
    begin_chars();
    const int w = it.w;
    switch (it.kind) {
      case Kind::Int:
        // A real is converted only when it is finite and below 9.2e18 in size, just under 2^63
        // (about 9.223e18), because the cast is undefined for values long long cannot hold. So 2.9
        // prints as 2 and -2.9 as -2, while NaN, larger reals and texts become stars.
        if (v.kind == Value::Kind::Int) {
          put_int(out_, v.i, w);
        } else if (v.kind == Value::Kind::Real && std::isfinite(v.r) && std::fabs(v.r) < 9.2e18) {
          put_int(out_, static_cast<long long>(v.r), w);  // truncates toward zero
        } else {
          put_stars(out_, w);
        }
        return;
      case Kind::Fixed:
      case Kind::Exp:
      case Kind::Gen: {
        if (v.kind == Value::Kind::Text) return put_stars(out_, w);
        double r = v.kind == Value::Kind::Int ? static_cast<double>(v.i) : v.r;
        if (it.kind == Kind::Fixed) return put_fixed(out_, r, w, it.d);
        if (it.kind == Kind::Exp) return put_exp(out_, r, w, it.d);
        return put_gen(out_, r, w, it.d);
      }
      case Kind::Text:
        if (v.kind == Value::Kind::Text) return put_text(out_, v.s, w);
        {
          char b[64];
          // Both forms fit b: %lld gives at most 20 characters and %g, with its six significant
          // digits, fewer, so n is the true length of the text.
          int n = v.kind == Value::Kind::Int ? std::snprintf(b, sizeof b, "%lld", v.i)
                                             : std::snprintf(b, sizeof b, "%g", v.r);
          return put_text(out_, std::string_view(b, static_cast<std::size_t>(n)), w);
        }
      default:
        return;
    }
  }

  std::string& out_;
  std::span<const Value> values_;
  std::size_t next_ = 0;
  int pending_ = 0;    // blanks of nX not yet written
  bool text_ = false;  // anything but nX written on this line
};

}  // namespace

void Layout::write(std::string& out, std::span<const Value> values) const {
  Writer wr(out, values);
  run(wr);
  // The walk does not end its last line, so this does: an empty span of values still gives a
  // newline, and "(/)" gives two.
  wr.new_line();
}

}  // namespace lysim::layout
