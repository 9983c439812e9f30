// The server side of a fuzzed session: a loopback listener for the whole run, and one
// connection that plays the input to the client and collects what the client sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One listening socket for the whole run, so that each input costs one connection only.
int Listener(std::uint16_t& port);

// The server side of one session: sends input (in pieces of at most `piece` octets when
// piece > 0), closes its sending side, and collects what the client sends until it closes.
// Gives up after a few seconds so that a stuck client cannot hang the run.
void Serve(int listener, const std::string& input, std::size_t piece, std::string& received,
           bool& accepted, bool& reset);

// The commands in what the client sent, one per CR LF.
std::vector<std::string> CommandsIn(const std::string& sent);
