// The weather store module, loaded on first use, and the stores read
// through it.
#include "climate/weather_store.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "base/errors.hpp"
#include "climate/store_module_abi.h"

#ifndef LYSIM_VERSION
// Used when the build defines no version. It becomes part of expected_abi(), so such a program
// accepts only a module that reports "unknown" as well.
#define LYSIM_VERSION "unknown"
#endif

namespace lysim::climate {
namespace {

// The text load() compares with the module's own, character by character; a difference in either
// the API number or the lysim version rejects the module.
std::string expected_abi() {
  return "lysim-climate-store API " + std::to_string(LYSIM_CLIMATE_STORE_API) + ", lysim " +
         LYSIM_VERSION;
}

// The module's functions, filled in by load(). The pointer types come from the declarations in the
// ABI header, so a changed signature there reaches the calls here at compile time.
struct StoreModule {
  decltype(&lysim_climate_store_open) open = nullptr;
  decltype(&lysim_climate_store_close) close = nullptr;
  decltype(&lysim_climate_store_station_count) station_count = nullptr;
  decltype(&lysim_climate_store_station) station = nullptr;
  decltype(&lysim_climate_store_years) years = nullptr;
  decltype(&lysim_climate_store_read) read = nullptr;
  decltype(&lysim_climate_store_free) free = nullptr;
};

// Every call into the module, whichever store it reads.
std::mutex& module_lock() {
  static std::mutex m;
  return m;
}

// A non-empty environment variable wins. Otherwise the module is sought in the directory of the
// running program: /opt/bin/lysim gives /opt/bin/lysim-climate-store.so. If the link cannot be
// read, the current directory is used.
std::filesystem::path module_path() {
  if (const char* p = std::getenv(kStoreModuleVariable); p && *p) return p;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::path(".") : exe.parent_path()) / kStoreModuleFile;
}

template <class F>
void symbol(void* h, const char* name, F& f, bool& missing) {
  // `missing` is only ever set, so load() can look up all the names and test once.
  f = reinterpret_cast<F>(dlsym(h, name));
  if (!f) missing = true;
}

// Opens the module, resolves its functions and compares the builds, in that order; the table is
// returned only when all three succeed.
StoreModule load() {
  const std::string path = module_path().string();
  const std::string cannot = "weather store: the store reader (" + path + ") cannot be loaded: ";
  const std::string hint = std::string(" (the module ") + kStoreModuleFile +
                           " is built with the programs and looked for next to them; " +
                           kStoreModuleVariable + " may name it)";
  // Kept for the life of the process.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = dlerror();
    throw InputError(cannot + (why ? why : "unknown error") + hint);
  }
  decltype(&lysim_climate_store_abi) abi = nullptr;
  StoreModule m;
  bool missing = false;
  symbol(h, "lysim_climate_store_abi", abi, missing);
  symbol(h, "lysim_climate_store_open", m.open, missing);
  symbol(h, "lysim_climate_store_close", m.close, missing);
  symbol(h, "lysim_climate_store_station_count", m.station_count, missing);
  symbol(h, "lysim_climate_store_station", m.station, missing);
  symbol(h, "lysim_climate_store_years", m.years, missing);
  symbol(h, "lysim_climate_store_read", m.read, missing);
  symbol(h, "lysim_climate_store_free", m.free, missing);
  // Has to come before the call of abi(), which may be null until this test has passed.
  if (missing) throw InputError(cannot + "it is not a lysim weather store module" + hint);
  // Compared before any store function is called, since a module of another build may disagree
  // about their arguments.
  const std::string theirs = abi(), ours = expected_abi();
  if (theirs != ours)
    throw InputError(cannot + "it belongs to another build (" + theirs + "; this program: " + ours +
                     ")" + hint);
  return m;
}

// Loaded once per process; a failure is tried again at the next call.
const StoreModule& module() {
  static const StoreModule m = load();
  return m;
}

// A message of the module, freed there.
std::string take_error(char* e, const char* fallback) {
  // Copies the message before the module frees it. The callers already hold module_lock(), which
  // is not recursive, so it must not be taken here.
  std::string s = e ? e : fallback;
  if (e) module().free(e);
  return s;
}

}  // namespace

void load_store_module() { module(); }

// Gets the module before taking the lock, then copies the identifiers and years out, so that
// find() and the accessors need neither the module nor the lock.
WeatherStore::WeatherStore(const std::string& path) : path_(path) {
  const StoreModule& m = module();
  std::lock_guard<std::mutex> lock(module_lock());
  char* error = nullptr;
  handle_ = m.open(path.c_str(), &error);
  if (!handle_) throw InputError(take_error(error, "weather store: cannot be opened"));
  const long n = m.station_count(handle_);
  stations_.reserve(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) {
    stations_.emplace_back(m.station(handle_, i));
    // emplace keeps an existing entry, so if an identifier occurs twice, find() gives the first
    // station of that name.
    index_.emplace(stations_.back(), static_cast<std::size_t>(i));
  }
  m.years(handle_, &first_year_, &last_year_);
}

WeatherStore::~WeatherStore() {
  // A moved-from store has no handle and nothing to close.
  if (!handle_) return;
  std::lock_guard<std::mutex> lock(module_lock());
  module().close(handle_);
}

// Leaves the source's handle null, so that only one of the two objects closes the store.
WeatherStore::WeatherStore(WeatherStore&& o) noexcept
    : path_(std::move(o.path_)),
      handle_(std::exchange(o.handle_, nullptr)),
      stations_(std::move(o.stations_)),
      index_(std::move(o.index_)),
      first_year_(o.first_year_),
      last_year_(o.last_year_) {}

WeatherStore& WeatherStore::operator=(WeatherStore&& o) noexcept {
  if (this != &o) {
    // Takes over the store held so far and closes it at the end of this block, once the members
    // have their new values. The self-assignment test keeps it from closing the store that is to
    // be kept.
    WeatherStore gone(std::move(*this));
    path_ = std::move(o.path_);
    handle_ = std::exchange(o.handle_, nullptr);
    stations_ = std::move(o.stations_);
    index_ = std::move(o.index_);
    first_year_ = o.first_year_;
    last_year_ = o.last_year_;
  }
  return *this;
}

std::optional<std::size_t> WeatherStore::find(std::string_view station) const {
  // The map is keyed by std::string, so the view is copied for the lookup.
  const auto it = index_.find(std::string(station));
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

StationTexts WeatherStore::read(std::size_t index) const {
  // Tested before the module is called, so an index past the end gives an InputError without
  // reaching the file.
  if (index >= stations_.size())
    throw InputError("weather store " + path_ + ": no station number " + std::to_string(index));
  const StoreModule& m = module();
  std::lock_guard<std::mutex> lock(module_lock());
  const char *p = nullptr, *t = nullptr, *s = nullptr;
  char* error = nullptr;
  if (m.read(handle_, static_cast<long>(index), &p, &t, &s, &error) != 0)
    throw InputError(take_error(error, "weather store: a station cannot be read"));
  // The result is built from the module's pointers while the lock is still held.
  return StationTexts{p, t, s};
}

}  // namespace lysim::climate
