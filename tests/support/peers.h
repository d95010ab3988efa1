// peers.h -- independent implementations of the implode format, as test and
// benchmark peers: StormLib's implode/explode and dynamite's explode.
//
// The peers export C symbols named implode and explode, the same names as
// ours; they are called only from peers.cpp, which sees none of our headers.
#ifndef PEERS_H
#define PEERS_H

#include <cstddef>
#include <cstdint>
#include <vector>

// StormLib's implode of in[0..len) with the literal mode and dictionary size;
// returns its result code.
int PeerImplode(const uint8_t *in, size_t len, unsigned mode, unsigned dictBytes, std::vector<uint8_t> *out);
// StormLib's explode; returns its result code, *out holds what it wrote.
int PeerExplode(const uint8_t *in, size_t len, std::vector<uint8_t> *out);
// dynamite's explode (binary mode only); returns 0 on success, else its
// nonzero DynamiteResult.
int DynamiteExplode(const uint8_t *in, size_t len, std::vector<uint8_t> *out);

#endif
