// The entry points of the weather store module (store_module_abi.h).
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "climate/station_files.hpp"
#include "climate/store_module_abi.h"
#include "climate/store_reader.hpp"

#ifndef LYSIM_VERSION
#define LYSIM_VERSION "unknown"
#endif

// Puts a StoreReader behind plain C functions, so that a program can load the module without
// sharing C++ types with it. Opening returns a handle that owns the reader and the texts of the
// last read, and the caller gives it back by closing it. Opening and reading catch exceptions at
// the boundary and return them as allocated messages.
struct lysim_climate_store {
  std::unique_ptr<lysim::climate::StoreReader> reader;
  lysim::climate::StationTexts texts;  // of the last read
};

namespace {

// Uses malloc because lysim_climate_store_free releases with free. Returns null when memory runs
// out, so a failed call may leave a null message.
char* copy(const char* text) {
  const std::size_t n = std::strlen(text) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  if (p) std::memcpy(p, text, n);
  return p;
}

}  // namespace

#define LYSIM_EXPORT __attribute__((visibility("default")))

extern "C" {

LYSIM_EXPORT const char* lysim_climate_store_abi() {
  // Static, so the returned pointer stays valid after the call.
  static const std::string abi = "lysim-climate-store API " +
                                 std::to_string(LYSIM_CLIMATE_STORE_API) + ", lysim " +
                                 LYSIM_VERSION;
  return abi.c_str();
}

LYSIM_EXPORT lysim_climate_store* lysim_climate_store_open(const char* path, char** error) {
  try {
    // Held by a unique_ptr until release, so a reader that throws while opening the file does not
    // leak the handle.
    auto s = std::make_unique<lysim_climate_store>();
    s->reader = std::make_unique<lysim::climate::StoreReader>(path);
    return s.release();
  } catch (const std::exception& e) {
    if (error) *error = copy(e.what());
  } catch (...) {
    if (error) *error = copy("weather store: unknown error");
  }
  return nullptr;
}

// Destroys the reader and the texts, so pointers from the last read end here; a null store is
// ignored.
LYSIM_EXPORT void lysim_climate_store_close(lysim_climate_store* store) { delete store; }

LYSIM_EXPORT long lysim_climate_store_station_count(const lysim_climate_store* store) {
  return static_cast<long>(store->reader->stations().size());
}

LYSIM_EXPORT const char* lysim_climate_store_station(const lysim_climate_store* store, long index) {
  const auto& s = store->reader->stations();
  if (index < 0 || static_cast<std::size_t>(index) >= s.size()) return nullptr;
  return s[static_cast<std::size_t>(index)].c_str();
}

LYSIM_EXPORT void lysim_climate_store_years(const lysim_climate_store* store, int* first,
                                            int* last) {
  *first = store->reader->first_year();
  *last = store->reader->last_year();
}

LYSIM_EXPORT int lysim_climate_store_read(lysim_climate_store* store, long index,
                                          const char** precipitation, const char** temperature,
                                          const char** solar, char** error) {
  try {
    // Thrown inside the try, so a bad index reaches the caller as a message and a return of 1.
    if (index < 0 || static_cast<std::size_t>(index) >= store->reader->stations().size())
      throw std::out_of_range("weather store " + store->reader->path() + ": no station " +
                              std::to_string(index));
    // The assignment replaces the strings that earlier pointers refer to. If texts throws, it does
    // not happen, and both the old texts and the caller's pointers stay as they were.
    store->texts = store->reader->texts(static_cast<std::size_t>(index));
    *precipitation = store->texts.precipitation.c_str();
    *temperature = store->texts.temperature.c_str();
    *solar = store->texts.solar.c_str();
    return 0;
  } catch (const std::exception& e) {
    if (error) *error = copy(e.what());
  } catch (...) {
    if (error) *error = copy("weather store: unknown error");
  }
  return 1;
}

LYSIM_EXPORT void lysim_climate_store_free(char* text) { std::free(text); }

}  // extern "C"
