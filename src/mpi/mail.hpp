#pragma once
// How the processes of an MPI run talk: the tags of their messages, and
// whole messages of bytes sent and received without blocking on the other
// side.
#include <mpi.h>

#include <cstdint>
#include <initializer_list>
#include <list>
#include <string>
#include <string_view>

#include "mpi/waiting.hpp"

namespace lysim::mpi {

// Messages between the processes. From process 0: kStart (the run), kBatch
// (cells to run), kStop (run no further cell), kExit (the exit status). To
// process 0: kRequest (a batch wanted), kResult (a finished cell),
// kFailure (the process cannot take part), kBye (stopped, nothing more
// will come).
enum Tag : int { kStart = 1, kBatch, kStop, kExit, kRequest, kResult, kFailure, kBye };

// A message received.
struct Message {
  int source = 0;
  int tag = 0;
  std::string bytes;
};

// Sending and receiving whole messages of bytes, never blocking on the
// other side: sends are kept until MPI has taken them, receives look first.
class Mail {
 public:
  explicit Mail(MPI_Comm comm) : comm_(comm) {}
  Mail(const Mail&) = delete;
  Mail& operator=(const Mail&) = delete;
  ~Mail() { wait_sent(); }

  void send(int to, int tag, std::string bytes);
  // Lets MPI move the sends along and forgets those done.
  void progress();
  bool all_sent();
  void wait_sent();

  // The next message from `from` (or MPI_ANY_SOURCE), if one has come.
  bool receive(int from, Message& m);
  // Waits for the next message from `from`, looking for it ever less often
  // up to `longest` apart.
  Message wait(int from, Pause longest);

 private:
  struct Sending {
    MPI_Request request;
    std::string bytes;
  };
  MPI_Comm comm_;
  std::list<Sending> sending_;  // the bytes stay in place until sent
};

// Tells every other process of the communicator's `processes` to stop
// (kStop) and takes every message they still send, up to each one's last
// (kBye); then waits until every send is taken.
void stop_others(Mail& mail, int processes) noexcept;

// Whole numbers as the bytes of a message, and read back from its front.
std::string int_bytes(std::initializer_list<std::int32_t> values);
std::int32_t take_int(std::string_view& bytes);

}  // namespace lysim::mpi
