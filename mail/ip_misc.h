// Host resolution, dotted-address text, and the socket library's start-up and shut-down.
#pragma once

#include <cstdint>
#include <string>

// The IPv4 address of a dotted text (no lookup) or of a host name, in network byte order;
// all ones when it cannot be found or anything inside fails.
std::uint32_t ResolveHost(const std::string& name);

// "10.1.2.3" for an address in network byte order.
std::string DottedAddress(std::uint32_t address);

// Set by StartSockets unless the socket library refused to start.
extern bool SocketsStarted;

// Run once at program start and once at its end.
void StartSockets();
void StopSockets();
