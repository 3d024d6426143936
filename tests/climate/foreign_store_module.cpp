// A store module of another build, for the loader's check: every entry
// point, and an identity that is not the program's.
#include "climate/store_module_abi.h"

#define LYSIM_EXPORT __attribute__((visibility("default")))

extern "C" {
LYSIM_EXPORT const char* lysim_climate_store_abi() { return "lysim-climate-store API 0"; }
LYSIM_EXPORT lysim_climate_store* lysim_climate_store_open(const char*, char**) { return nullptr; }
LYSIM_EXPORT void lysim_climate_store_close(lysim_climate_store*) {}
LYSIM_EXPORT long lysim_climate_store_station_count(const lysim_climate_store*) { return 0; }
LYSIM_EXPORT const char* lysim_climate_store_station(const lysim_climate_store*, long) {
  return nullptr;
}
LYSIM_EXPORT void lysim_climate_store_years(const lysim_climate_store*, int*, int*) {}
LYSIM_EXPORT int lysim_climate_store_read(lysim_climate_store*, long, const char**, const char**,
                                          const char**, char**) {
  return 1;
}
LYSIM_EXPORT void lysim_climate_store_free(char*) {}
}
