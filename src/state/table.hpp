#pragma once
// Fixed-size tables indexed from 1, as the model counts layers (1..20),
// segments (1..67), segment boundaries (1..68), subprofiles (1..6), months
// (1..12) and days (1..366). Nothing in the state grows during a run.
#include <cassert>
#include <cstddef>

namespace lysim {

// (clang-tidy 14 takes the index of the array copy that the compiler
// writes for a table for a name of ours.)
template <class T, int N>
struct Table {  // NOLINT(bugprone-reserved-identifier)
  T v[N]{};

  constexpr T& operator[](int i) {
    assert(i >= 1 && i <= N);
    return v[i - 1];
  }
  constexpr const T& operator[](int i) const {
    assert(i >= 1 && i <= N);
    return v[i - 1];
  }
  static constexpr int size() { return N; }
  constexpr T* begin() { return v; }
  constexpr T* end() { return v + N; }
  constexpr const T* begin() const { return v; }
  constexpr const T* end() const { return v + N; }
  constexpr T* data() { return v; }
  constexpr const T* data() const { return v; }
  constexpr void fill(const T& x) {
    for (auto& e : v) e = x;
  }
};

// Table2<T, A, B>: t[a][b] with a in 1..A and b in 1..B (e.g. subprofile, month).
template <class T, int A, int B>
using Table2 = Table<Table<T, B>, A>;

}  // namespace lysim
