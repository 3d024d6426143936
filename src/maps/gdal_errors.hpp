#pragma once
// GDAL's messages: kept off the console while GDAL works for us, and taken
// into our own messages instead.
#include <cpl_error.h>

#include <string>

namespace lysim::maps {

// While it lives, GDAL reports nothing on standard error; the last message
// is still there for gdal_message().
struct QuietGdal {
  QuietGdal() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
  }
  ~QuietGdal() { CPLPopErrorHandler(); }
  QuietGdal(const QuietGdal&) = delete;
  QuietGdal& operator=(const QuietGdal&) = delete;
};

// GDAL's own message of the last failure.
inline std::string gdal_message() {
  const std::string m = CPLGetLastErrorMsg();
  return m.empty() ? "GDAL gives no reason" : m;
}

}  // namespace lysim::maps
