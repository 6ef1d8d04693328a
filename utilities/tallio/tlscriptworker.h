// tlscriptworker - the process that script runs happen in.
//
// The script engine is not memory-safe against hostile source text, so
// tallio never runs it in its own address space: the first script run forks
// a worker process, which serves one job after another over a socket pair
// (tlscriptjob.h) and lives until tallio ends.  The worker runs under
// setrlimit bounds (address space for the run's memory limit plus its own
// needs, CPU time per job, no core files); tallio waits for each job no
// longer than the job's time limit and kills the worker then.  A worker
// that dies, is killed, or has grown well beyond its start is replaced by a
// new one at the next job; a job it dies in fails with a message.
#ifndef TALLIO_TLSCRIPTWORKER_H
#define TALLIO_TLSCRIPTWORKER_H

#include <cstddef>
#include <cstdint>

#include "tlscriptjob.h"

namespace tallio {

// Runs `job` in the worker against `table` (null: no table).  The table's
// entries that the worker's copy lacks go with the job (`generation` names
// the table: another generation is sent whole); the tags the script added
// are added to `table` when the outcome is back.  A worker that ends or
// passes the time limit gives a compile failure (before the compilation
// ended) or a run failure with position 0.
TScriptOutcome RUNINSCRIPTWORKER(TScriptJob& job, TTagResultArray* table, uint64_t generation);

// Ends the worker (the next job starts a new one) and answers the largest
// resident size in bytes that the workers ended since the last call
// reached (0 when none ran).
std::size_t STOPSCRIPTWORKER();

}  // namespace tallio

#endif
