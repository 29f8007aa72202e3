// Checksums of the ISO and ANSI records RdExtractEx writes for the FVC2002
// DB1_B images at 500 dpi on context 0, as written before the readers learnt
// to keep a record's angle bytes: reading must not change what extraction
// writes. 64-bit FNV-1a of the record bytes (recordChecksum).
#pragma once

#include <cstdint>
#include <vector>

namespace ridgel::test {

// 64-bit FNV-1a over a record's bytes.
inline uint64_t recordChecksum(const std::vector<uint8_t>& bytes) {
  // h starts at the 64-bit FNV offset basis, so an empty record returns that basis unchanged.
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) {
    // Folding the byte in before the multiply is what makes this FNV-1a rather than FNV-1.
    // Swapping these two steps would change every checksum in the table below.
    h ^= b;
    // This is the 64-bit FNV prime. Unsigned multiplication wraps modulo 2^64, which is defined
    // for uint64_t and which the hash needs. Since each byte is folded in and then multiplied, the
    // result depends on the byte order and on the length, not only on the set of byte values.
    h *= 0x100000001b3ull;
  }
  // The whole record goes into one value: a single changed, added or dropped byte is all but sure
  // to change it.
  return h;
}

// One row per image: the image name and the checksums expected for the two records extracted from
// it.
struct Db1bRecordChecksums {
  // The names run over the groups 101 to 110, each with suffixes 1 to 8, giving eighty rows.
  const char* image;  // FFF_I, below fvc2002/DB1_B
  // Compared with recordChecksum of the bytes RdExtractEx writes for this image in the ISO format.
  uint64_t iso;       // RdExtractEx, RD_TEMPLATE_ISO
  // Compared with recordChecksum of the bytes RdExtractEx writes for this image in the ANSI
  // format.
  uint64_t ansi;      // RdExtractEx, RD_TEMPLATE_ANSI
};

// inline constexpr gives one compile-time array shared by every file that includes this header. A
// mismatch means extraction writes different bytes than before; the values record earlier output
// and cannot be worked out by reading the code.
inline constexpr Db1bRecordChecksums kDb1bRecordChecksums[] = {
    {"101_1", 0x2d2e6c717b3353cbull, 0xed7ea83b67516f5dull},
    {"101_2", 0x1c920f6789153bffull, 0x98e2c4c65710d53aull},
    {"101_3", 0x95ca6ba2fddfcf07ull, 0x464ffe0b6ee18377ull},
    {"101_4", 0xdc1bd3bc7d5fcc18ull, 0xd9bd4537afb0bd55ull},
    {"101_5", 0x5f2a45e5463a001bull, 0x8a7febdcfaff14b6ull},
    {"101_6", 0xfdcfb539525e61b5ull, 0x2a95bb5d7ad575a6ull},
    {"101_7", 0xfe0591859e0c0818ull, 0x6249fdbf6b48fc0dull},
    {"101_8", 0x3f6752380dcd4726ull, 0x01a344d35470784cull},
    {"102_1", 0x4f29b948a5891b85ull, 0xfd7d0b00d2e75ee4ull},
    {"102_2", 0x2b01db5ad30efc39ull, 0xc4e7c85ca60c66d6ull},
    {"102_3", 0x53f9183d7de57689ull, 0xce0005ad71652f45ull},
    {"102_4", 0x20e6ad93ed65d662ull, 0xddf85eb9f0fabd2dull},
    {"102_5", 0x9fc3b6d14199461eull, 0xf8a90c4052e2a85full},
    {"102_6", 0x25c32ba3bfff3cc8ull, 0x0008e0132f5704e9ull},
    {"102_7", 0xbfaed47ceb4c1fedull, 0x754bd66e7cc2b318ull},
    {"102_8", 0x2634be2a9165f7f1ull, 0x0f1eca5387eb33d7ull},
    {"103_1", 0x56d4ef469bb08b9dull, 0x346aa7e6365847b5ull},
    {"103_2", 0x78c5f2c8e949ac96ull, 0xd6d29a43412ac2cdull},
    {"103_3", 0x82c962e5f6cc1160ull, 0x5d546a60474776b6ull},
    {"103_4", 0x99539373cc4d4fd1ull, 0x1668a551fee5c54bull},
    {"103_5", 0x520eb7c14413e742ull, 0xcb6a465bd26b467full},
    {"103_6", 0xe0c0ad4814accb73ull, 0x1123c07dcea28894ull},
    {"103_7", 0x29d2ddea62e36c45ull, 0x93ba311c7a2f51f9ull},
    {"103_8", 0x8477624a47274d57ull, 0x8eb81844ed8ab0f5ull},
    {"104_1", 0x7fe9bd73acb0114cull, 0x04ead4603a99932cull},
    {"104_2", 0x69dd05f2344a40cfull, 0x841b303efe740e61ull},
    {"104_3", 0x23ff2220ea35c977ull, 0x8b50d0f2f97a68c3ull},
    {"104_4", 0x25c517d9e6e4d3b9ull, 0xc7d217a3acfb6ec9ull},
    {"104_5", 0x07605483ee4f9addull, 0x683d5388ab6e30bcull},
    {"104_6", 0x33f0eea81dc150f5ull, 0x205b1cbde4726a8aull},
    {"104_7", 0x6de200a0ce62c3afull, 0x6552e4a047e1cd21ull},
    {"104_8", 0xd0f58e3abe7acdf9ull, 0xb148c9d44812e0a7ull},
    {"105_1", 0x89594fc7d7ed74bdull, 0x1e83bcbb1305810bull},
    {"105_2", 0x8b565a63a5c971a0ull, 0xe2c5d7f4e012be8eull},
    {"105_3", 0xf4855324f4f4d800ull, 0x567ddbb8a2c3c9dcull},
    {"105_4", 0x83fe384018943783ull, 0xe6bff7f6a6e02fdcull},
    {"105_5", 0x650238d1cc097d19ull, 0x130f8fd11976d80aull},
    {"105_6", 0xeefcceceb66dd08full, 0xfeed0ce9d32273b3ull},
    {"105_7", 0xe360c45c6630dcf6ull, 0xa2ffed90bd3c4a58ull},
    {"105_8", 0x55d3cf8a2cc09cd3ull, 0x1c4052b7cce5c633ull},
    {"106_1", 0x65bb4284a37ce32eull, 0x3e63828d39deaba0ull},
    {"106_2", 0x8d97822a6b71d24eull, 0xca954f662b4c501bull},
    {"106_3", 0x41661f0d4283b2c8ull, 0xf868e2c43e4b456bull},
    {"106_4", 0x3b52bf1d01e550d0ull, 0xbe4f21942de37492ull},
    {"106_5", 0xc2bf066bbc7bd8c2ull, 0xf7897d8038d27c18ull},
    {"106_6", 0x924dd51d6811346dull, 0x3a312247b958de92ull},
    {"106_7", 0xf7ea21ac97a7fff5ull, 0xd4af7b68eedd4f21ull},
    {"106_8", 0x625121faf25f4dc3ull, 0x912226c648fa36b8ull},
    {"107_1", 0x666d0ce82bc2acd8ull, 0x7cbc3f1e4b8d0187ull},
    {"107_2", 0xf6de574e84351badull, 0x6b69afa39f3a1d8bull},
    {"107_3", 0x55b862ccd8dda484ull, 0xa278ac119df65992ull},
    {"107_4", 0xef1c20c029079fffull, 0x09c5523a80a528a8ull},
    {"107_5", 0x3f11ac52d63cb6f1ull, 0xcd2d759234e26309ull},
    {"107_6", 0x456ff355e41ab935ull, 0x6e397975d8b2f17bull},
    {"107_7", 0x9c5fb213a605d2b8ull, 0xdefc23eb2e7a6c1dull},
    {"107_8", 0xa3f910b917029c03ull, 0xef01f2ad3a39ef23ull},
    {"108_1", 0xb5d873714378c663ull, 0x0cfbf7de1a02af54ull},
    {"108_2", 0xf45346a270829d6cull, 0xd4327e5605e381bfull},
    {"108_3", 0x746285c878d5ec87ull, 0xe9305a2c45f809edull},
    {"108_4", 0x7516f9d92b68d464ull, 0xba72c322f5b22114ull},
    {"108_5", 0xd6a17133e160e4ffull, 0xe92adb784d9fb15cull},
    {"108_6", 0xdf3e3dde7dd3379eull, 0x2a08ac7590cb4fcdull},
    {"108_7", 0x8df8f10ce90b118eull, 0xe6d4f17bc85a155eull},
    {"108_8", 0xe7aa2cb812cbaccdull, 0x6bc942d0aa82e0ebull},
    {"109_1", 0x0f8ce744d14dae21ull, 0x46bfdb5a2828f093ull},
    {"109_2", 0x8cf2cb65ef7f5f96ull, 0xd6f61af9fabbfd6cull},
    {"109_3", 0x11efda4343f531cdull, 0x625ed7075503ae02ull},
    {"109_4", 0x6ad6834d4a833546ull, 0x6592f2890e1be2feull},
    {"109_5", 0x6a01bae93a41b31bull, 0xb376c4a62eedd360ull},
    {"109_6", 0xc1c5ef74a5e932f3ull, 0x3e7b6a548760b455ull},
    {"109_7", 0x5aa913c48876e605ull, 0xab65cad8913e0424ull},
    {"109_8", 0x71bbaf39070ca8b7ull, 0x1e48dbcb331102a4ull},
    {"110_1", 0x5c5b2c83102b1bc5ull, 0x708bed4b9f730a34ull},
    {"110_2", 0x2d2725eaf5b3816aull, 0xac76da48ea552697ull},
    {"110_3", 0x6f1e2340471b798aull, 0x11badd8b7a76d780ull},
    {"110_4", 0x7e6d1fe62ad6538cull, 0x8965c8fb2e3131cdull},
    {"110_5", 0xe1f5a19ccb2b45a1ull, 0xd6e30193068a87ecull},
    {"110_6", 0x6d25bec5ed7c0e09ull, 0x08003a5bb4ff815dull},
    {"110_7", 0x7b0dd40a6f5e7169ull, 0x75056d9b7cfd47b6ull},
    {"110_8", 0x862d0fec0c7e8dc9ull, 0x4b4289566ccaa47full},
};

}  // namespace ridgel::test
