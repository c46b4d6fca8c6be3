#pragma once

namespace quorl::bench {

// What the process holds, in megabytes: in RAM now (VmRSS), at most in RAM
// since the last benchmark was reported (VmHWM, set back after each report
// where the kernel allows, so each benchmark's peak is its own), of that in
// RAM the pages of mapped files (RssFile: the libraries and the record,
// which SQLite reads through a mapping of its own on every connection, and
// which the system can take back without losing anything), and taken from
// the heap and still in use.
double residentMegabytes();
double peakResidentMegabytes();
double residentFileMegabytes();
double heapMegabytes();

// Runs the registered benchmarks as RunSpecifiedBenchmarks does, each
// reported with the memory it left the process holding and its peak beside
// its times; the setup before them and the whole run's peak are printed
// too. Every benchmark runs through here, so no figure of time comes
// without its memory.
void runBenchmarks();

// The whole of a benchmark's main that needs no setup of its own: the
// library's arguments taken, the benchmarks run as above; the exit status.
int runBenchmarksMain(int argc, char **argv);

} // namespace quorl::bench
