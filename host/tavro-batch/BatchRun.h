#pragma once

namespace tavro::batch {

struct BatchOptions;

// Exit statuses of a run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // the screen refused the search, or a database or file error

// Runs the module as its host would (start-up, session rows, DBSync), opens
// the query screen off screen and drives its filters and its search as a
// user does, then writes what the options ask for. Messages the screen or
// the module would show in a box go to standard error instead, and any of
// them makes the run fail. Needs the QApplication already made.
int runBatch(const BatchOptions& options);

} // namespace tavro::batch
