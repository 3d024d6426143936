// Whole messages between the processes of an MPI run.
#include "mpi/mail.hpp"

#include <iterator>
#include <thread>
#include <utility>

#include "run/transfer.hpp"

namespace lysim::mpi {

void Mail::send(int to, int tag, std::string bytes) {
  // The string is moved into its list node before its address is taken: a short string's bytes sit
  // inside the object, so an earlier pointer would dangle.
  sending_.push_back({MPI_REQUEST_NULL, std::move(bytes)});
  Sending& s = sending_.back();
  MPI_Isend(s.bytes.data(), static_cast<int>(s.bytes.size()), MPI_BYTE, to, tag, comm_, &s.request);
}

void Mail::progress() {
  for (auto it = sending_.begin(); it != sending_.end();) {
    int done = 0;
    MPI_Test(&it->request, &done, MPI_STATUS_IGNORE);
    // Erasing one node leaves the others where they are, so requests and buffers MPI still uses
    // stay valid.
    it = done ? sending_.erase(it) : std::next(it);
  }
}

bool Mail::all_sent() {
  progress();
  return sending_.empty();
}

void Mail::wait_sent() {
  Backoff backoff;
  while (!all_sent()) std::this_thread::sleep_for(backoff.next(kAnswerDue));
}

bool Mail::receive(int from, Message& m) {
  int flag = 0;
  MPI_Status st;
  MPI_Iprobe(from, MPI_ANY_TAG, comm_, &flag, &st);
  if (!flag) return false;
  int n = 0;
  MPI_Get_count(&st, MPI_BYTE, &n);
  m.source = st.MPI_SOURCE;
  m.tag = st.MPI_TAG;
  m.bytes.resize(static_cast<std::size_t>(n));
  // Receiving with the probed source and tag, not wildcards, takes the very message that was
  // measured.
  MPI_Recv(m.bytes.data(), n, MPI_BYTE, m.source, m.tag, comm_, MPI_STATUS_IGNORE);
  return true;
}

Message Mail::wait(int from, Pause longest) {
  Message m;
  Backoff backoff;
  for (;;) {
    if (receive(from, m)) return m;
    // Unfinished sends advance only through this call to all_sent, so the pause stays capped at
    // kAnswerDue until they are done.
    std::this_thread::sleep_for(backoff.next(all_sent() ? longest : kAnswerDue));
  }
}

void stop_others(Mail& mail, int processes) noexcept {
  for (int r = 1; r < processes; ++r) mail.send(r, kStop, {});
  int byes = 0;
  Message m;
  Backoff backoff;
  // With 4 processes the loop ends at the third kBye; other messages are received and dropped, so
  // their senders can finish.
  while (byes < processes - 1) {
    bool any = false;
    while (mail.receive(MPI_ANY_SOURCE, m)) {
      any = true;
      if (m.tag == kBye) ++byes;
    }
    mail.progress();
    if (!any) std::this_thread::sleep_for(backoff.next(kAnswerDue));
  }
  mail.wait_sent();
}

std::string int_bytes(std::initializer_list<std::int32_t> values) {
  std::string b;
  // Values go in list order and must be taken in that order.
  for (std::int32_t v : values) transfer::put(b, v);
  return b;
}

std::int32_t take_int(std::string_view& bytes) {
  std::int32_t v = 0;
  transfer::get(bytes, v);
  return v;
}

}  // namespace lysim::mpi
