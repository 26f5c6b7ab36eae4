// The command line and the output of the benchmark harnesses: "--name value"
// pairs in, one JSON object out.
#ifndef BENCH_HARNESS_IO_H
#define BENCH_HARNESS_IO_H

#include <initializer_list>
#include <string>
#include <vector>

namespace bench {

// One option: its name with the dashes, and where its value goes: a whole
// number of at least min for whole, a number above 0 for real (the other
// pointer is null).
struct Option {
    const char* name;
    int* whole;
    double* real;
    int min;
};

// Reads the pairs into the options. On an unknown name, a missing value, one
// that is no number or one out of range, prints "usage: PROGRAM usage" and
// returns false.
bool ReadOptions(int argc, char** argv, const char* usage, std::initializer_list<Option> options);

// The numbers as a JSON array, each printed with the format (such as "%.4f").
std::string JsonNumbers(const std::vector<double>& values, const char* format);

}  // namespace bench

#endif
