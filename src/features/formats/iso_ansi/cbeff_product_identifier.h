// The CBEFF product identifier that ANSI INCITS 378 records written by this
// library carry in their header: a product owner and a product type, both
// non-zero (readers of the standard refuse an owner of 0). Owners are
// registered with IBIA; a deployment with a registered owner sets its own
// values at build time, e.g. with
//   -DCMAKE_CXX_FLAGS="-DRIDGEL_CBEFF_PRODUCT_OWNER=0x1234 -DRIDGEL_CBEFF_PRODUCT_TYPE=0x0001"
// Readers ignore the field, so records with any identifier, 0 included, read.
#pragma once

#include <cstdint>

#ifndef RIDGEL_CBEFF_PRODUCT_OWNER
#define RIDGEL_CBEFF_PRODUCT_OWNER 0x5244  // "RD"
#endif
#ifndef RIDGEL_CBEFF_PRODUCT_TYPE
#define RIDGEL_CBEFF_PRODUCT_TYPE 0x0600  // library version 6.0
#endif

namespace ridgel::finger_record {

constexpr uint16_t kCbeffProductOwner = RIDGEL_CBEFF_PRODUCT_OWNER;
constexpr uint16_t kCbeffProductType = RIDGEL_CBEFF_PRODUCT_TYPE;
static_assert(kCbeffProductOwner != 0 && kCbeffProductType != 0,
              "ANSI readers refuse a product identifier of 0");

}  // namespace ridgel::finger_record
