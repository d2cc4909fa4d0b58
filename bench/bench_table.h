#pragma once
// One row per figure: a ratio of two things measured in the same run and the
// goal it is held to. A benchmark prints its rows as a readable table, or with
// --rows as tab-separated lines that scripts/bench.sh gathers into one table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

struct Row {
    std::string figure;
    double ratio = 0;
    std::string goal;
    bool met = false;
    int digits = 3;
    bool hasGoal = true; // a reference row is printed for comparison only
};

inline bool wantsRows(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--rows") == 0)
            return true;
    return false;
}

inline void printRows(const std::vector<Row>& rows, bool tabbed)
{
    if (tabbed) {
        for (const Row& r : rows)
            std::printf("%s\t%.*f\t%s\t%s\n", r.figure.c_str(), r.digits, r.ratio, r.goal.c_str(),
                        !r.hasGoal  ? "reference"
                            : r.met ? "met"
                                    : "missed");
        std::fflush(stdout);
        return;
    }
    size_t width = 6;
    for (const Row& r : rows)
        width = std::max(width, r.figure.size());
    std::printf("%-*s  %10s  %-22s  %s\n", int(width), "figure", "ratio", "goal", "result");
    for (const Row& r : rows)
        std::printf("%-*s  %10.*f  %-22s  %s\n", int(width), r.figure.c_str(), r.digits, r.ratio, r.goal.c_str(),
                    !r.hasGoal  ? "reference"
                        : r.met ? "met"
                                : "missed");
    std::fflush(stdout);
}

} // namespace bench
