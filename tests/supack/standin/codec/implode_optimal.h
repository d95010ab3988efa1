/*
 * implode_optimal.h -- TEMPORARY stand-in for the codec's packaging encoder,
 * used only until the codec lands; it is removed then.  Same interface.
 */
#ifndef IMPLODE_OPTIMAL_H
#define IMPLODE_OPTIMAL_H

#include <stddef.h>
#include <stdint.h>
#include <vector>

#define IMPLODE_CHOOSE_MODE (-1)

int ImplodeOptimal(const uint8_t *in, size_t len, int mode, unsigned dictBytes, unsigned variant,
                   std::vector<uint8_t> *out);

#endif
