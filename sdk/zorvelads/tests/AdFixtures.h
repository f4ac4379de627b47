// Answers of the ad server written by hand from the AdResponse schema's field order, for the
// decoder's and the exchange's tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace AdFixtures {

using Bytes = std::vector<uint8_t>;

inline Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A string as Avro writes it: its length (zig-zag varint, one byte below 64) and its bytes.
inline Bytes text(const std::string& value)
{
    Bytes bytes{uint8_t(value.size() * 2)};
    for (char c : value)
        bytes.push_back(uint8_t(c));
    return bytes;
}

// One unit with one frame: a takeover layout and two rules for "clicked", the later (with no
// actions) replacing the earlier; then one error text.
// clang-format off
inline const Bytes FixedResponseBytes = join({
    {0x02},                                         // adUnits: one
    text("S"), {0x0E},                              // adSpace, expiration 7
    {0x02},                                         // adFrames: one
    {0x04}, text("<b>"), text("c"),                 // binding 2, display, content
    {0x80, 0x05, 0x64}, text("both"), text("takeover"), text("b-c"), // layout 320 x 50
    {0x04},                                         // callbacks: two
    text("clicked"), {0x02}, text("a"), {0x00},     //   "clicked": ["a"]
    text("clicked"), {0x00},                        //   "clicked": []
    {0x00},                                         // end of callbacks
    text("g"),                                      // adGuid
    {0x00},                                         // end of frames
    {0x02}, text("grp"), text("h"),                 // combinable 1, groupId, idHash
    {0xD0, 0x0F, 0x06, 0x01, 0x00},                 // serveTime 1000, newCap 3, previousCap -1, type 0
    {0xA0, 0x1F},                                   // expirationTime 2000
    {0x00},                                         // end of units
    {0x02}, text("e"), {0x00},                      // errors: ["e"]
});
// clang-format on

} // namespace AdFixtures
