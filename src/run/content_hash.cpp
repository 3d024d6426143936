// XXH3 (64 bits) over a stream: many gigabytes a second, so that hashing
// the report as it is written costs the run nothing noticeable.
#include "run/content_hash.hpp"

#define XXH_STATIC_LINKING_ONLY  // the state on our side
#include <xxh_x86dispatch.h>
#include <xxhash.h>

#include <stdexcept>

namespace lysim {

struct ContentHash::State {
  XXH3_state_t xxh;
  std::uint64_t length = 0;
};

ContentHash::ContentHash() : s_(std::make_unique<State>()) { reset(); }
ContentHash::~ContentHash() = default;
ContentHash::ContentHash(ContentHash&&) noexcept = default;
ContentHash& ContentHash::operator=(ContentHash&&) noexcept = default;

void ContentHash::reset() {
  if (XXH3_64bits_reset(&s_->xxh) != XXH_OK) throw std::logic_error("content hash: reset failed");
  s_->length = 0;
}

void ContentHash::add(std::string_view bytes) {
  if (bytes.empty()) return;
  XXH3_64bits_update(&s_->xxh, bytes.data(), bytes.size());
  s_->length += bytes.size();
}

std::uint64_t ContentHash::value() const { return XXH3_64bits_digest(&s_->xxh); }

std::uint64_t ContentHash::length() const { return s_->length; }

std::uint64_t ContentHash::of_nothing() { return XXH3_64bits(nullptr, 0); }

}  // namespace lysim
