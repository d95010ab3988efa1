// storm_peer.h -- StormLib's explode, an independent decoder of the implode
// format, for checking what supack writes.
#ifndef STORM_PEER_H
#define STORM_PEER_H

#include <cstdint>
#include <vector>

// Expand a whole stream with the peer; *result is the peer's explode result.
std::vector<uint8_t> PeerExplode(const std::vector<uint8_t> &stream, unsigned *result);

#endif
