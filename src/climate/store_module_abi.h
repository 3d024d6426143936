/* The C interface of the weather store module, lysim-climate-store.so.
 *
 * The module reads weather stores (NetCDF-4, see climate/store_format.hpp)
 * with the netCDF library, so that a program that loads it on demand does
 * not link netCDF and HDF5 itself. Texts and messages cross the interface as
 * C strings; no C++ object or exception does. The functions are not
 * thread-safe (nor is the netCDF library): call them one at a time.
 */
#ifndef LYSIM_CLIMATE_STORE_MODULE_ABI_H
#define LYSIM_CLIMATE_STORE_MODULE_ABI_H

#ifdef __cplusplus
extern "C" {
#endif

/* Version of this interface, part of the module's identity. */
#define LYSIM_CLIMATE_STORE_API 1

typedef struct lysim_climate_store lysim_climate_store;

/* The module's identity: "lysim-climate-store API <n>, lysim <version>". A
 * loader refuses a module whose text is not its own. */
const char* lysim_climate_store_abi(void);

/* Opens a store. On failure returns NULL and sets *error to the message
 * (to be freed with lysim_climate_store_free). */
lysim_climate_store* lysim_climate_store_open(const char* path, char** error);
void lysim_climate_store_close(lysim_climate_store* store);

/* The number of stations, the identifier of station `index` (0 to count - 1;
 * NULL outside), and the first and last year of every station's series. */
long lysim_climate_store_station_count(const lysim_climate_store* store);
const char* lysim_climate_store_station(const lysim_climate_store* store, long index);
void lysim_climate_store_years(const lysim_climate_store* store, int* first, int* last);

/* The three climate texts of station `index`: returns 0 and points the three
 * at texts that stay valid until the next read or the close; else returns
 * nonzero and sets *error (to be freed with lysim_climate_store_free). */
int lysim_climate_store_read(lysim_climate_store* store, long index, const char** precipitation,
                             const char** temperature, const char** solar, char** error);

void lysim_climate_store_free(char* text);

#ifdef __cplusplus
}
#endif

#endif
