// The benches' mailbox on a private Dovecot (the test fixture): generated messages written
// straight into its maildir, the index warmed by one untimed session, and the server checked
// to list exactly what was written, in number and in size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_mailbox.h"
#include "bench/pop3_floor.h"
#include "fixtures/dovecot_server.h"

namespace bench {

struct MailboxOptions {
    bool sizesInName = true;
    LineEnds lineEnds = LineEnds::CrLf;
};

// A private Dovecot with a generated mailbox, written straight into its maildir.
class DovecotMailbox {
public:
    DovecotMailbox(int size, MailboxOptions options, const DovecotOptions& server = {})
        : server_(server), writer_(FixtureMaildir(server_.Port(), server_.User()),
                                   options.sizesInName, options.lineEnds),
          maker_(20261222u + static_cast<std::uint32_t>(size)) {
        for (int i = 0; i < size; ++i)
            Add(maker_.NextKind());
        Warm();
    }

    const DovecotServer& Server() const { return server_; }
    std::size_t Size() const { return kinds_.size(); }
    std::size_t UnauthorizedCount() const {
        return static_cast<std::size_t>(
            std::count(kinds_.begin(), kinds_.end(), Kind::Unauthorized));
    }
    double MeanHeaderKb() const { return headerBytes_ / 1024.0 / static_cast<double>(serial_); }

    // The message numbers of the unauthorized messages, as the server numbers them now.
    std::vector<std::size_t> Unauthorized() const {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < kinds_.size(); ++i) {
            if (kinds_[i] == Kind::Unauthorized)
                out.push_back(i + 1);
        }
        return out;
    }

    // After a session deleted `deleted` (message numbers): delivers as many new
    // unauthorized messages, so the next session sees the same mix, and warms the index.
    void Refill(const std::vector<std::size_t>& deleted) {
        std::vector<bool> gone(kinds_.size(), false);
        for (std::size_t n : deleted)
            gone.at(n - 1) = true;
        std::vector<Kind> kept;
        std::vector<std::size_t> keptSizes;
        for (std::size_t i = 0; i < kinds_.size(); ++i) {
            if (!gone[i]) {
                kept.push_back(kinds_[i]);
                keptSizes.push_back(sizes_[i]);
            } else {
                virtualBytes_ -= sizes_[i];
            }
        }
        kinds_ = std::move(kept);
        sizes_ = std::move(keptSizes);
        for (std::size_t i = 0; i < deleted.size(); ++i)
            Add(Kind::Unauthorized);
        Warm();
    }

    // One untimed session: the server indexes new files on first access.
    void Warm() {
        FloorRequest r;
        r.port = server_.Port();
        r.user = server_.User();
        r.password = server_.Password();
        const FloorOutcome o = RunSequentialFloor(r);
        if (o.messages != kinds_.size())
            throw std::runtime_error("the server lists " + std::to_string(o.messages) +
                                     " messages, " + std::to_string(kinds_.size()) +
                                     " were delivered");
        // The sizes the server lists come from the names where they carry them.
        if (o.listedBytes != virtualBytes_)
            throw std::runtime_error("the server lists " + std::to_string(o.listedBytes) +
                                     " bytes, the messages have " + std::to_string(virtualBytes_) +
                                     " with CR LF line ends");
    }

private:
    void Add(Kind kind) {
        std::size_t hb = 0;
        writer_.Deliver(maker_.Make(kind, serial_++, hb));
        headerBytes_ += hb;
        kinds_.push_back(kind);
        sizes_.push_back(writer_.LastVirtualSize());
        virtualBytes_ += writer_.LastVirtualSize();
    }

    DovecotServer server_;
    MaildirWriter writer_;
    MailMaker maker_;
    std::vector<Kind> kinds_;
    std::vector<std::size_t> sizes_; // with CR LF line ends, as listed
    std::size_t virtualBytes_ = 0;
    int serial_ = 0;
    std::size_t headerBytes_ = 0;
};

} // namespace bench
