// Loading a large unsorted list file: the time of TrustedList::Load for a sender list of about
// 1 MB (and larger ones on request), medians of several runs. Standard C++ only.
//
//   list_load_bench [--megabytes N ...] [--reps R]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_args.h"
#include "core/trusted_list.h"

namespace {

// Seeded addresses in random order, mixed case, some duplicates, CR LF lines.
std::string MakeList(std::size_t bytes) {
    std::mt19937 draw(1234);
    const char* domains[] = {"Example.org", "mail.example.net", "LISTS.example.com"};
    std::string text;
    while (text.size() < bytes) {
        std::string local;
        const int length = 4 + static_cast<int>(draw() % 12);
        for (int i = 0; i < length; ++i) {
            const char base = draw() % 3 == 0 ? 'A' : 'a';
            local += static_cast<char>(base + draw() % 26);
        }
        text += local + "@" + domains[draw() % 3] + "\r\n";
    }
    return text;
}

double LoadMs(const std::string& path) {
    TrustedList list(TrustedList::Kind::LowerCase);
    const auto start = std::chrono::steady_clock::now();
    list.Load(path);
    const auto end = std::chrono::steady_clock::now();
    if (list.Empty()) {
        std::fprintf(stderr, "nothing loaded\n");
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes;
    int reps = 5;
    bench::Arguments args(argc, argv);
    while (args.Next()) {
        double megabytes = 0;
        if (args.Is("--megabytes") && args.Number(0.001, 4096.0, megabytes)) {
            sizes.push_back(megabytes);
        } else if (!args.Is("--reps") || !args.Number(1, 99, reps)) {
            std::fprintf(stderr, "usage: %s [--megabytes N ...] [--reps R]\n", argv[0]);
            return 2;
        }
    }
    if (sizes.empty()) {
        sizes = {1, 16};
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sealgate-bench";
    std::filesystem::create_directories(dir);
    for (double megabytes : sizes) {
        const std::string path = (dir / "sender.lst").string();
        const std::string text = MakeList(static_cast<std::size_t>(megabytes * 1024 * 1024));
        std::ofstream(path, std::ios::binary) << text;
        std::vector<double> times;
        times.reserve(static_cast<std::size_t>(reps));
        for (int r = 0; r < reps; ++r) {
            times.push_back(LoadMs(path));
        }
        std::sort(times.begin(), times.end());
        const std::size_t lines =
            static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        std::printf("%6.1f MB  %8zu entries  load median %8.1f ms  (min %.1f, max %.1f, %d runs)\n",
                    megabytes, lines, times[times.size() / 2], times.front(), times.back(), reps);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
