// Parsing of layout texts into the items the writer and the reader walk.
#include <stdexcept>

#include "layout/layout.hpp"

namespace lysim::layout {

using Kind = Layout::Item::Kind;

namespace {

// Recursive descent from the layout text into a flat vector: a Group item comes first, its members
// follow it directly, and its `end` is the index just past the last of them. The text is only
// viewed, so it must outlive the parser, and positions in messages count from 1.
class Parser {
 public:
  Parser(std::string_view text, std::vector<Layout::Item>& items) : t_(text), items_(items) {}

  void parse() {
    skip_blanks();
    expect('(');
    list(')');
    skip_blanks();
    if (p_ != t_.size()) fail("text after the closing parenthesis");
  }

 private:
  [[noreturn]] void fail(const char* why) const {
    throw std::invalid_argument("layout \"" + std::string(t_) + "\": " + why + " at position " +
                                std::to_string(p_ + 1));
  }
  void skip_blanks() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t')) ++p_;
  }
  // Moves p_ past blanks as well as looking, so a digit() straight after it tests the same
  // character. End of text comes back as '\0'.
  char peek() {
    skip_blanks();
    return p_ < t_.size() ? t_[p_] : '\0';
  }
  void expect(char c) {
    if (peek() != c) fail("unexpected character");
    ++p_;
  }
  bool digit() { return p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9'; }
  int number() {
    skip_blanks();
    if (!digit()) fail("number expected");
    int n = 0;
    while (digit()) {
      n = n * 10 + (t_[p_++] - '0');
      // Tested after each digit, so n reaches 1000009 at most before the throw and cannot
      // overflow.
      if (n > 100000) fail("number too large");
    }
    return n;
  }

  // Items up to `close`; commas are optional separators, '/' separates too.
  void list(char close) {
    for (;;) {
      char c = peek();
      if (c == close) {
        ++p_;
        return;
      }
      if (c == ',') {
        ++p_;
        continue;
      }
      if (c == '\0') fail("missing closing parenthesis");
      item();
    }
  }

  void item() {
    int repeat = 1;
    bool counted = false;
    if (digit()) {
      repeat = number();
      counted = true;
    }
    char c = peek();
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    Layout::Item it;
    it.repeat = repeat;
    if (c == '(') {
      ++p_;
      // Kept as an index because the nested list() appends to the same vector and may reallocate
      // it. For (2(I3,1X)) the group is item 0, its members are items 1 and 2, and `end` becomes
      // 3.
      std::size_t at = items_.size();
      it.kind = Kind::Group;
      items_.push_back(it);
      list(')');
      items_[at].end = static_cast<int>(items_.size());
      return;
    }
    // Steps over the item's letter so that each case starts at what follows it; the default case
    // steps back so that the message points at the letter itself.
    ++p_;
    switch (c) {
      case '/':
        it.kind = Kind::Slash;
        break;
      case 'X':
        it.kind = Kind::Skip;
        // The count becomes the width: 5X is one item with w = 5, not five items.
        it.w = repeat;
        it.repeat = 1;
        break;
      case '\'':
      case '"':
        it.kind = Kind::Literal;
        for (;;) {
          if (p_ >= t_.size()) fail("unterminated literal");
          if (t_[p_] == c) {
            // A doubled quote stands for one quote character, so 'it''s' gives it's. The other
            // kind of quote needs no doubling.
            if (p_ + 1 < t_.size() && t_[p_ + 1] == c) {
              it.text.push_back(c);
              p_ += 2;
              continue;
            }
            ++p_;
            break;
          }
          it.text.push_back(t_[p_++]);
        }
        break;
      case 'A':
        it.kind = Kind::Text;
        // Without digits the width is -1, which the reader takes as the rest of the line.
        it.w = digit() ? number() : -1;
        break;
      case 'I':
        it.kind = Kind::Int;
        it.w = number();
        if (p_ < t_.size() && t_[p_] == '.') {  // Iw.m: minimum digits, not used here
          ++p_;
          number();
        }
        break;
      case 'F':
      case 'E':
      case 'D':
      case 'G':
        it.kind = c == 'F' ? Kind::Fixed : c == 'G' ? Kind::Gen : Kind::Exp;
        it.w = number();
        if (p_ < t_.size() && t_[p_] == '.') {
          ++p_;
          it.d = number();
        } else {
          fail("Fw.d, Ew.d and Gw.d need their decimals");
        }
        break;
      default:
        --p_;
        fail(counted ? "unknown item after repeat count" : "unknown item");
    }
    // Groups have returned by now, and -1 from a bare A passes. 0X is refused here too, as its
    // count was moved into w.
    if (it.w == 0 && it.kind != Kind::Slash && it.kind != Kind::Literal) fail("zero width");
    items_.push_back(std::move(it));
  }

  std::string_view t_;
  std::size_t p_ = 0;
  std::vector<Layout::Item>& items_;
};

// A flat scan also sees the members of nested groups, since they lie in the same vector behind
// their Group item.
bool has_field(const std::vector<Layout::Item>& items, std::size_t from) {
  for (std::size_t i = from; i < items.size(); ++i) {
    Kind k = items[i].kind;
    if (k == Kind::Int || k == Kind::Fixed || k == Kind::Exp || k == Kind::Gen || k == Kind::Text)
      return true;
  }
  return false;
}

// Appends the steps of items [from, to), groups and repeat counts unrolled;
// false as soon as there would be more than `limit`.
bool unroll(const std::vector<Layout::Item>& items, int from, int to,
            std::vector<Layout::Step>& steps, std::size_t limit) {
  for (int i = from; i < to; ++i) {
    const Layout::Item& it = items[static_cast<std::size_t>(i)];
    int times = it.repeat;
    switch (it.kind) {
      case Kind::Group: {
        const std::size_t before = steps.size();
        for (int r = 0; r < it.repeat; ++r) {
          if (!unroll(items, i + 1, it.end, steps, limit)) return false;
          // If the first pass added no step, no later one will, so a large repeat count on an
          // empty group costs nothing.
          if (steps.size() == before) break;  // an empty group stays empty
        }
        // The loop's ++i then lands on the first item behind the group, whose members the
        // recursion has already handled.
        i = it.end - 1;
        continue;
      }
      case Kind::Skip:
      case Kind::Literal:
        times = 1;  // nX is one step; a literal writes its repeats itself
        break;
      default:
        break;
    }
    // Tested before anything is appended, so steps never grows past the limit. Each step keeps its
    // item's index i, which leads back to the literal text and the repeat count.
    if (steps.size() + static_cast<std::size_t>(times) > limit) return false;
    for (int r = 0; r < times; ++r) steps.push_back({it.kind, it.w, it.d, i});
  }
  return true;
}

}  // namespace

Layout::Layout(std::string_view text) : text_(text) {
  Parser(text, items_).parse();
  // Finds the last group at the top level; jumping to `end` keeps nested groups from being chosen.
  // (I5,2(F8.3),3(A4)) has its groups at items 1 and 3, so revert_ becomes 3.
  for (std::size_t i = 0; i < items_.size();) {
    if (items_[i].kind == Kind::Group) {
      revert_ = static_cast<int>(i);
      i = static_cast<std::size_t>(items_[i].end);
    } else {
      ++i;
    }
  }
  revert_has_field_ = has_field(items_, static_cast<std::size_t>(revert_));

  const int n = static_cast<int>(items_.size());
  unrolled_ = true;
  for (int i = 0; i < n && unrolled_;) {
    const int next = items_[static_cast<std::size_t>(i)].kind == Kind::Group
                         ? items_[static_cast<std::size_t>(i)].end
                         : i + 1;
    // Unrolling goes one top-level item at a time so that the step count can be noted just before
    // item revert_. In (I5,2(F8.3),3(A4)) one step for I5 and two for F8.3 come first, so
    // steps_revert_ is 3.
    if (i == revert_) steps_revert_ = static_cast<int>(steps_.size());
    unrolled_ = unroll(items_, i, next, steps_, kMaxSteps);
    i = next;
  }
  // A partial list must not be walked, so it is dropped; the swap also frees its memory, which
  // clear() would keep.
  if (!unrolled_) std::vector<Step>().swap(steps_);
}

}  // namespace lysim::layout
