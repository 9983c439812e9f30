// The latency proxy as a program of its own, for trying a client by hand against a
// server that seems far away:
//
//   latency_proxy --target PORT [--delay-ms 10] [--listen PORT] [--seconds 900]
//                 [--max-connections 1000]
//
// It listens on 127.0.0.1 only, prints the port, and ends on SIGINT or SIGTERM, after
// --seconds, or once --max-connections connections have come and gone.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <optional>
#include <string>

#include "bench/bench_args.h"
#include "bench/latency_proxy.h"

namespace {

int UsageError() {
    std::fprintf(stderr, "usage: latency_proxy --target PORT [--delay-ms MS] [--listen PORT] "
                         "[--seconds S] [--max-connections N]\n");
    return 2;
}

bool ParseNumber(const char* text, long lo, long hi, long& out) {
    const std::optional<long> v = bench::ParseNumber<long>(text, lo, hi);
    if (!v)
        return false;
    out = *v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    long target = 0, delayMs = 10, listen = 0, seconds = 900, maxConnections = 1000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return UsageError();
        const char* v = argv[++i];
        bool ok = false;
        if (a == "--target")
            ok = ParseNumber(v, 1, 65535, target);
        else if (a == "--delay-ms")
            ok = ParseNumber(v, 0, 10000, delayMs);
        else if (a == "--listen")
            ok = ParseNumber(v, 0, 65535, listen);
        else if (a == "--seconds")
            ok = ParseNumber(v, 1, 86400, seconds);
        else if (a == "--max-connections")
            ok = ParseNumber(v, 1, 1000000, maxConnections);
        if (!ok)
            return UsageError();
    }
    if (target == 0)
        return UsageError();

    // The signals are taken by sigtimedwait below; the forwarding thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        LatencyProxy::Limits limits;
        limits.lifetime = std::chrono::seconds(seconds);
        limits.maxConnections = static_cast<int>(maxConnections);
        LatencyProxy proxy(static_cast<std::uint16_t>(target), static_cast<int>(delayMs), limits,
                           static_cast<std::uint16_t>(listen));
        std::printf("listening on 127.0.0.1:%u, forwarding to 127.0.0.1:%ld, %ld ms each way\n",
                    proxy.Port(), target, delayMs);
        std::fflush(stdout);
        const timespec tick{0, 200L * 1000 * 1000};
        while (proxy.Running()) {
            if (sigtimedwait(&stopSignals, nullptr, &tick) > 0)
                break;
        }
        proxy.Stop();
        std::printf("%zu connections, %llu bytes forwarded\n", proxy.ConnectionsAccepted(),
                    static_cast<unsigned long long>(proxy.BytesForwarded()));
        if (!proxy.Failure().empty()) {
            std::fprintf(stderr, "latency_proxy: %s\n", proxy.Failure().c_str());
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "latency_proxy: %s\n", e.what());
        return 1;
    }
}
