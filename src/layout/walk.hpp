#pragma once
// The walk over a parsed layout that the writer and the reader share: items
// left to right, groups with their repeat counts, and the reversion to the
// last outer group while values (or targets) remain when the layout ends.
//
// A pass says what each item does to its line:
//   bool field(const Layout::Item&)    one field; false when no value is left
//   void new_line()                    '/' and the start of a reversion
//   void skip(int n)                   nX
//   void literal(const Layout::Item&)  'text', with its repeat count
//   bool more() const                  values remain
#include "layout/layout.hpp"

namespace lysim::layout {

template <class Pass>
bool Layout::walk(Pass& pass, int from, int to) const {
  using Kind = Item::Kind;
  for (int i = from; i < to; ++i) {
    const Item& it = items_[static_cast<std::size_t>(i)];
    switch (it.kind) {
      case Kind::Group:
        for (int r = 0; r < it.repeat; ++r)
          if (!walk(pass, i + 1, it.end)) return false;
        i = it.end - 1;
        break;
      case Kind::Slash:
        for (int r = 0; r < it.repeat; ++r) pass.new_line();
        break;
      case Kind::Skip:
        pass.skip(it.w);
        break;
      case Kind::Literal:
        pass.literal(it);
        break;
      default:
        for (int r = 0; r < it.repeat; ++r)
          if (!pass.field(it)) return false;
    }
  }
  return true;
}

template <class Pass>
void Layout::run(Pass& pass) const {
  const int n = static_cast<int>(items_.size());
  bool more = walk(pass, 0, n);
  // Values left at the end: a new line, and the layout again from its last
  // outer group.
  while (more && pass.more() && revert_has_field_) {
    pass.new_line();
    more = walk(pass, revert_, n);
  }
}

}  // namespace lysim::layout
