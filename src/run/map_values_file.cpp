// The map values of the cells written, on the disk for a resumed run.
#include "run/map_values_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "base/errors.hpp"
#include "base/paths.hpp"
#include "run/journal.hpp"

namespace lysim {
namespace {

// Keeps the map values of finished cells as records of one fixed size behind a short header,
// numbered from 1 without gaps. append puts a cell's record into a buffer and carries the mark, a
// length and a hash over all bytes so far, along with it; sync writes the buffer out and returns
// the mark for the journal. Because the mark also counts buffered bytes, it describes the file on
// the disk only after sync. resume goes the other way: it checks the file against the journal's
// mark, hands the stored cells back one by one and leaves the file ready for the next append.
constexpr const char* kName = "lysim.mapvalues";
// Version 2 added what each cell is and the monthly values of every year.
constexpr char kMagic[] = "lysim map values 2\n";
// As long as kMagic, so that resume can compare kMagicBytes of a file's start with either.
constexpr char kMagicVersion1[] = "lysim map values 1\n";
// Without the terminating zero, which is not written to the file: 19 bytes.
constexpr std::size_t kMagicBytes = sizeof kMagic - 1;
// Written as a 4-byte number: read back in another byte order, it differs.
constexpr std::uint32_t kByteOrder = 0x01020304;
// The four numbers are the byte order, the years, the monthly flag and the size of a record, so
// the header takes 19 + 16 = 35 bytes.
constexpr std::size_t kHeaderBytes = kMagicBytes + 4 * sizeof(std::uint32_t);
constexpr std::size_t kBufferBytes = 1 << 16;

// Numbers of a record: the cell's place in the run, whether its values
// are complete, whether the series year is in the run, then per year the
// climate year, the year's quantities, the means, the deviations, the
// monthly series totals, the cell's number, subprofiles, liner flag and
// bottom layer type, and with monthly values every month's quantities.
std::size_t record_numbers(int years, bool monthly) {
  const auto y = static_cast<std::size_t>(years);
  // append and resume go through the same numbers in the same order; a quantity added to one must
  // be added to the other and counted here. Each year costs 1 + kMapQuantities numbers, and with
  // monthly values 12 * kMapMonthlyQuantities more.
  return 3 + y + y * kMapQuantities + std::size_t{2} * kMapQuantities +
         std::size_t{12} * kSeriesComponents + 4 + (monthly ? y * 12 * kMapMonthlyQuantities : 0);
}
std::size_t record_bytes(int years, bool monthly) { return 4 * record_numbers(years, monthly); }

template <class T>
void put(std::vector<char>& b, T x) {
  // A type of another size would shift everything after it. The bytes are copied in the machine's
  // own order, which is why the header carries kByteOrder.
  static_assert(sizeof(T) == 4);
  char bytes[4];
  std::memcpy(bytes, &x, 4);
  b.insert(b.end(), bytes, bytes + 4);
}

// Moves the caller's pointer on by 4 and checks no bound, so the caller must hold a complete
// record and read its fields in the order written. memcpy allows for a position that is not
// aligned for T.
template <class T>
T get(const char*& p) {
  static_assert(sizeof(T) == 4);
  T x;
  std::memcpy(&x, p, 4);
  p += 4;
  return x;
}

// Also built by resume, to compare with the start of the file as a whole. The record size in it
// reveals a file written with other numbers of quantities even when years and monthly flag agree.
std::vector<char> header(int years, bool monthly) {
  std::vector<char> h(kMagic, kMagic + kMagicBytes);
  put(h, kByteOrder);
  put(h, static_cast<std::int32_t>(years));
  put(h, static_cast<std::int32_t>(monthly ? 1 : 0));
  put(h, static_cast<std::uint32_t>(record_bytes(years, monthly)));
  return h;
}

void write_all(int fd, const char* data, std::size_t n, const std::string& path) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as a failure as well, or the loop might not end.
    if (w <= 0) throw InputError(path + ": writing the map values failed" + errno_text(errno));
    done += static_cast<std::size_t>(w);
  }
}

// Reads exactly n bytes; false at the end of the file before.
bool read_all(int fd, char* data, std::size_t n, const std::string& path) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::read(fd, data + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw InputError("cannot read '" + path + "'" + errno_text(errno));
    // The end of the file is left to the caller to judge, unlike a read error, which throws.
    if (r == 0) return false;
    done += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

std::uint64_t MapValuesFile::length(int years, bool monthly, int cells) {
  // The count is widened to 64 bits before the multiplication, so many cells do not overflow an
  // int. Ten cells give 35 + 10 * record_bytes.
  return kHeaderBytes + static_cast<std::uint64_t>(cells) * record_bytes(years, monthly);
}

std::string MapValuesFile::path(const std::string& dir) { return join_path(dir, kName); }

// Takes over `fd`, which the destructor closes.
MapValuesFile::MapValuesFile(std::string path, int fd, int years, bool monthly, int cells,
                             MapValuesMark mark)
    : path_(std::move(path)),
      fd_(fd),
      years_(years),
      monthly_(monthly),
      cells_(cells),
      mark_(mark) {
  buffer_.reserve(kBufferBytes + record_bytes(years, monthly));
}

MapValuesFile::~MapValuesFile() {
  // What is still in the buffer is not written here; a cell's values last only once sync has
  // returned.
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<MapValuesFile> MapValuesFile::create(const std::string& dir, int years,
                                                     bool monthly) {
  const std::string p = path(dir);
  // Empties a file left by an earlier run.
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw InputError("cannot write '" + p + "'" + errno_text(errno));
  std::unique_ptr<MapValuesFile> f(new MapValuesFile(p, fd, years, monthly, 0, {0, kHashStart}));
  // The header waits in the buffer and reaches the file with the first write_buffer. Length and
  // hash start with it, so a change in the header is found like one in a record.
  f->buffer_ = header(years, monthly);
  f->mark_.length = f->buffer_.size();
  f->mark_.hash = hash_bytes(kHashStart, f->buffer_.data(), f->buffer_.size());
  return f;
}

std::unique_ptr<MapValuesFile> MapValuesFile::resume(
    const std::string& dir, int years, bool monthly, const MapValuesMark& mark, int cells,
    const std::function<void(int cell, const CellMapValues& v)>& each) {
  const std::string p = path(dir);
  auto refuse = [&](const std::string& why) {
    return InputError("cannot resume: the map values of the stopped run, '" + p + "', " + why +
                      "; start the run again");
  };
  // The journal was written, the file not yet begun: no cell is complete.
  if (mark.length == 0) {
    // create starts the file from nothing, which is right only if the journal counts no cells;
    // otherwise their values would be missing from the maps.
    if (cells != 0) throw refuse("are missing from its journal");
    return create(dir, years, monthly);
  }
  const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) throw refuse("cannot be opened" + errno_text(errno));
  // The object owns the descriptor from here, so every refusal below closes it.
  std::unique_ptr<MapValuesFile> f(new MapValuesFile(p, fd, years, monthly, 0, {0, kHashStart}));
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw refuse("cannot be read" + errno_text(errno));
  // A longer file is fine, as its tail is cut off at the end; a shorter one has lost values the
  // journal counts on.
  if (static_cast<std::uint64_t>(st.st_size) < mark.length)
    throw refuse("hold " + std::to_string(st.st_size) + " bytes, fewer than the " +
                 std::to_string(mark.length) + " of the cells complete");

  std::vector<char> head(kHeaderBytes);
  // The result is only noted, so that a version 1 file gets its own message below even when it is
  // shorter than this header. The vector starts as zeros, so comparing a partly read header is
  // defined.
  const bool whole_header = read_all(fd, head.data(), head.size(), p);
  if (std::memcmp(head.data(), kMagicVersion1, kMagicBytes) == 0)
    throw refuse("were kept by an earlier lysim (map values version 1, without what each cell is)");
  // A header that matches with the monthly flag reversed belongs to a run started with the other
  // option, and the message can say how to resume it.
  if (whole_header && head != header(years, monthly) && head == header(years, !monthly))
    throw InputError("cannot resume " + std::string(monthly ? "with" : "without") +
                     " --maps-monthly: the run was started " + (monthly ? "without" : "with") +
                     " it, and the map values of its cells complete were kept so ('" + p +
                     "'); resume " + (monthly ? "without" : "with") +
                     " --maps-monthly, or start the run again");
  // Also refuses a file with another number of years, another record size or another byte order.
  if (!whole_header || head != header(years, monthly))
    throw refuse("are not map values of this run, or damaged");
  const std::size_t bytes = record_bytes(years, monthly);
  // The journal's length and its cell count must tell the same story: 3 cells need exactly 35 + 3
  // * bytes.
  if (mark.length != kHeaderBytes + static_cast<std::uint64_t>(cells) * bytes)
    throw refuse("do not match the " + std::to_string(cells) + " cells complete in its journal");
  std::uint64_t hash = hash_bytes(kHashStart, head.data(), head.size());
  std::vector<char> record(bytes);
  auto values = std::make_unique<CellMapValues>();
  // One object serves all cells and is overwritten by the next, so `each` must copy what it wants
  // to keep.
  CellMapValues& v = *values;
  // Judged after the loop and after the hash, so that a changed file is reported as changed rather
  // than as out of order.
  bool in_order = true;
  for (int cell = 1; cell <= cells; ++cell) {
    if (!read_all(fd, record.data(), bytes, p)) throw refuse("are cut short");
    hash = hash_bytes(hash, record.data(), bytes);
    const char* q = record.data();
    in_order = in_order && get<std::int32_t>(q) == cell;
    v.present = get<std::int32_t>(q) != 0;
    v.has_series = get<std::int32_t>(q) != 0;
    // Years and the monthly flag are not stored per record; the header, already matched, vouches
    // for them.
    v.years = years;
    for (int y = 1; y <= years; ++y) v.climate_year[y] = get<std::int32_t>(q);
    for (int y = 1; y <= years; ++y)
      for (int k = 1; k <= kMapQuantities; ++k) v.annual[y][k] = get<float>(q);
    for (int k = 1; k <= kMapQuantities; ++k) v.mean[k] = get<float>(q);
    for (int k = 1; k <= kMapQuantities; ++k) v.sd[k] = get<float>(q);
    for (int m = 1; m <= 12; ++m)
      for (int c = 1; c <= kSeriesComponents; ++c) v.series_monthly[m][c] = get<float>(q);
    v.cell_number = get<std::int32_t>(q);
    v.subprofiles = get<std::int32_t>(q);
    v.has_liner = get<std::int32_t>(q) != 0;
    v.bottom_layer_type = get<std::int32_t>(q);
    v.has_monthly = monthly;
    // The months are counted through the whole run, not per year: 3 years give k from 1 to 36.
    if (monthly)
      for (int k = 1; k <= 12 * years; ++k)
        for (int c = 1; c <= kMapMonthlyQuantities; ++c) v.monthly[k][c] = get<float>(q);
    // A damaged record is refused below, and the run with it: the maps
    // it reached are never written.
    each(cell, v);
  }
  if (hash != mark.hash) throw refuse("were changed after the run stopped");
  if (!in_order) throw refuse("are not in cell order");
  // Whatever lies beyond was written after the journal's last update.
  if (::ftruncate(fd, static_cast<off_t>(mark.length)) != 0 || ::lseek(fd, 0, SEEK_END) < 0)
    throw refuse("cannot be cut back" + errno_text(errno));
  // With these, append expects cell cells + 1 next and continues the hash where the stopped run's
  // journal left it.
  f->cells_ = cells;
  f->mark_ = mark;
  return f;
}

// The result of unlink is ignored, so a file that does not exist is no error.
void MapValuesFile::remove(const std::string& dir) { ::unlink(path(dir).c_str()); }

void MapValuesFile::append(int cell, const CellMapValues& v) {
  // Checked before the buffer is touched. After cell 7 only cell 8 is accepted, and years and
  // monthly flag must be the file's own, since they fix the record size.
  if (cell != cells_ + 1 || v.years != years_ || v.has_monthly != monthly_)
    throw std::logic_error("map values: cell " + std::to_string(cell) + " out of order");
  const std::size_t start = buffer_.size();
  put(buffer_, static_cast<std::int32_t>(cell));
  put(buffer_, static_cast<std::int32_t>(v.present ? 1 : 0));
  put(buffer_, static_cast<std::int32_t>(v.has_series ? 1 : 0));
  for (int y = 1; y <= years_; ++y) put(buffer_, static_cast<std::int32_t>(v.climate_year[y]));
  for (int y = 1; y <= years_; ++y)
    for (int k = 1; k <= kMapQuantities; ++k) put(buffer_, v.annual[y][k]);
  for (int k = 1; k <= kMapQuantities; ++k) put(buffer_, v.mean[k]);
  for (int k = 1; k <= kMapQuantities; ++k) put(buffer_, v.sd[k]);
  for (int m = 1; m <= 12; ++m)
    for (int c = 1; c <= kSeriesComponents; ++c) put(buffer_, v.series_monthly[m][c]);
  put(buffer_, static_cast<std::int32_t>(v.cell_number));
  put(buffer_, static_cast<std::int32_t>(v.subprofiles));
  put(buffer_, static_cast<std::int32_t>(v.has_liner ? 1 : 0));
  put(buffer_, static_cast<std::int32_t>(v.bottom_layer_type));
  if (monthly_)
    for (int k = 1; k <= 12 * years_; ++k)
      for (int c = 1; c <= kMapMonthlyQuantities; ++c) put(buffer_, v.monthly[k][c]);
  const std::size_t n = buffer_.size() - start;
  // Hashes just the new record, continuing from the ones before. resume hashes header and records
  // in the same sequence and so arrives at the same value.
  mark_.hash = hash_bytes(mark_.hash, buffer_.data() + start, n);
  mark_.length += n;
  cells_ = cell;
  // The buffer goes out once it has reached 65536 bytes, so it may hold up to one record more than
  // that.
  if (buffer_.size() >= kBufferBytes) write_buffer();
}

void MapValuesFile::write_buffer() {
  // Bytes go to the descriptor's current position: the start after create, the end of the kept
  // records after resume. An empty buffer writes nothing.
  write_all(fd_, buffer_.data(), buffer_.size(), path_);
  buffer_.clear();
}

MapValuesMark MapValuesFile::sync() {
  // Written before synchronising, so that the returned mark covers no byte still in memory. Before
  // the first cell this puts out the header alone, and the mark's length is 35.
  write_buffer();
  sync_to_disk(fd_, path_);
  return mark_;
}

}  // namespace lysim
