#pragma once
// A 64-bit hash of a stream of bytes, taken piece by piece as the bytes are
// written: the outputs of a run carry one for the part the journal says is
// complete, so that a resumed run finds a byte changed inside that part.
// It tells a changed file from the same one; it is no guard against forgery.
#include <cstdint>
#include <memory>
#include <string_view>

namespace lysim {

class ContentHash {
 public:
  ContentHash();  // of no bytes
  ~ContentHash();
  ContentHash(ContentHash&&) noexcept;
  ContentHash& operator=(ContentHash&&) noexcept;

  // Starts again from no bytes.
  void reset();
  void add(std::string_view bytes);
  // The hash of every byte added since the start.
  std::uint64_t value() const;
  // The bytes added since the start.
  std::uint64_t length() const;

  // The hash of no bytes.
  static std::uint64_t of_nothing();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace lysim
