/*
 * Builds three large JSON texts by appending pieces to one string, with fixed literals for the
 * structure and a small seeded generator for the varying parts. Each public builder starts its own
 * generator from a constant seed and appends whole elements until the string nears the target
 * size, then closes the brackets. The helpers share only the output string and the generator.
 * Every draw advances the generator, so adding, dropping or reordering one changes all the random
 * content after it.
 */
#include "json_docs.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace json_docs {

namespace {

// The state has to start non-zero: the shifts and xors map zero to zero, and every draw would then
// be 0. The seeds used below are all non-zero constants.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {  // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  // Gives 0 to n - 1; n must not be 0, as it is the divisor.
  std::uint64_t below(std::uint64_t n) { return next() % n; }

 private:
  std::uint64_t state_;
};

void hex(std::string& out, Rng& rng, std::size_t digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.push_back('"');
  for (std::size_t i = 0; i < digits; ++i) out.push_back(kDigits[rng.below(16)]);
  out.push_back('"');
}

// The largest 64-bit value has 20 digits, so the conversion always fits and its error code needs
// no check.
void unsigned_number(std::string& out, std::uint64_t v) {
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// An amount with eight decimals, such as 0.00012345 or 12.5.
void amount(std::string& out, Rng& rng) {
  // One amount in eight ranges up to 49.99999999, the rest stay below 0.001.
  const std::uint64_t units = rng.below(8) == 0 ? rng.below(5'000'000'000) : rng.below(100'000);
  unsigned_number(out, units / 100'000'000);
  out.push_back('.');
  char frac[9];
  std::uint64_t f = units % 100'000'000;
  // Filled from the last digit backwards, which keeps the leading zeros: 12345 units give
  // 00012345. Trailing zeros are then cut down to one digit at least, so 1250000000 units become
  // 12.5 and 0 becomes 0.0.
  for (int i = 7; i >= 0; --i, f /= 10) frac[i] = static_cast<char>('0' + f % 10);
  int n = 8;
  while (n > 1 && frac[n - 1] == '0') --n;
  out.append(frac, static_cast<std::size_t>(n));
}

// Nothing is escaped here, so k must be free of quotes, backslashes and control characters.
void key(std::string& out, std::string_view k) {
  out.push_back('"');
  out.append(k);
  out.append("\":");
}

void input(std::string& out, Rng& rng) {
  out.push_back('{');
  key(out, "txid"); hex(out, rng, 64);
  out.append(","); key(out, "vout"); unsigned_number(out, rng.below(8));
  out.append(","); key(out, "scriptSig");
  out.append("{\"asm\":"); hex(out, rng, 140); out.append(",\"hex\":"); hex(out, rng, 142); out.push_back('}');
  out.append(","); key(out, "txinwitness");
  out.push_back('['); hex(out, rng, 144); out.push_back(','); hex(out, rng, 66); out.push_back(']');
  out.append(","); key(out, "sequence"); unsigned_number(out, 4294967295);
  out.append(","); key(out, "prevout");
  out.append("{\"generated\":"); out.append(rng.below(2) ? "true" : "false");
  out.append(",\"height\":"); unsigned_number(out, rng.below(900'000));
  out.append(",\"value\":"); amount(out, rng);
  out.append(",\"scriptPubKey\":{\"type\":\"witness_v0_keyhash\",\"hex\":"); hex(out, rng, 44);
  out.append("}}}");
}

void output(std::string& out, Rng& rng, std::uint64_t n) {
  out.push_back('{');
  key(out, "value"); amount(out, rng);
  out.append(","); key(out, "n"); unsigned_number(out, n);
  out.append(","); key(out, "scriptPubKey");
  out.append("{\"type\":\"pubkeyhash\",\"hex\":"); hex(out, rng, 50);
  out.append(",\"desc\":"); hex(out, rng, 64);
  out.append(",\"address\":"); hex(out, rng, 40);
  out.append(",\"asm\":"); hex(out, rng, 96); out.append("}}");
}

// The fields are drawn independently: size, vsize and weight agree neither with each other nor
// with the length of hex. Only the shape is realistic.
void transaction(std::string& out, Rng& rng) {
  out.push_back('{');
  key(out, "txid"); hex(out, rng, 64);
  out.append(","); key(out, "hash"); hex(out, rng, 64);
  out.append(","); key(out, "version"); unsigned_number(out, 2);
  out.append(","); key(out, "size"); unsigned_number(out, 200 + rng.below(700));
  out.append(","); key(out, "vsize"); unsigned_number(out, 150 + rng.below(500));
  out.append(","); key(out, "weight"); unsigned_number(out, 600 + rng.below(3000));
  // The second draw happens only when the first gives 0, so three in four are 0.
  out.append(","); key(out, "locktime"); unsigned_number(out, rng.below(4) ? 0 : rng.below(1u << 31));
  out.append(","); key(out, "vin"); out.push_back('[');
  for (std::uint64_t i = 0, n = 1 + rng.below(3); i < n; ++i) {
    if (i) out.push_back(',');
    input(out, rng);
  }
  out.append("],"); key(out, "vout"); out.push_back('[');
  for (std::uint64_t i = 0, n = 1 + rng.below(3); i < n; ++i) {
    if (i) out.push_back(',');
    output(out, rng, i);
  }
  out.append("],"); key(out, "fee"); amount(out, rng);
  // An even count of digits from 400 to 998, hence whole bytes.
  out.append(","); key(out, "hex"); hex(out, rng, 400 + 2 * rng.below(300));
  out.append(","); key(out, "blockhash"); hex(out, rng, 64);
  out.append(","); key(out, "confirmations"); unsigned_number(out, rng.below(1000));
  out.append(","); key(out, "time"); unsigned_number(out, 1'700'000'000 + rng.below(10'000'000));
  out.append(","); key(out, "blocktime"); unsigned_number(out, 1'700'000'000 + rng.below(10'000'000));
  out.push_back('}');
}

}  // namespace

std::string verbose_block(std::size_t target_size) {
  Rng rng(20240601);
  std::string out;
  out.reserve(target_size + 16 * 1024);
  out.append("{\"result\":{\"hash\":"); hex(out, rng, 64);
  out.append(",\"confirmations\":1,\"height\":120,\"version\":536870912,\"versionHex\":\"20000000\",\"merkleroot\":");
  hex(out, rng, 64);
  out.append(",\"time\":1700000000,\"mediantime\":1699990000,\"nonce\":2083236893,\"bits\":\"1d00ffff\"");
  out.append(",\"difficulty\":95672703408223.94,\"chainwork\":"); hex(out, rng, 64);
  out.append(",\"previousblockhash\":"); hex(out, rng, 64);
  out.append(",\"tx\":[");
  // target_size must be at least 4096, or the unsigned subtraction wraps round to a huge limit.
  // The last transaction may pass the target slightly; the extra 16 KiB reserved above leaves room
  // for it.
  for (bool first = true; out.size() < target_size - 4096; first = false) {
    if (!first) out.push_back(',');
    transaction(out, rng);
  }
  out.append("]},\"error\":null,\"id\":null}");
  return out;
}

std::string number_heavy(std::size_t target_size) {
  Rng rng(7);
  std::string out;
  out.reserve(target_size + 1024);
  out.push_back('[');
  for (bool first = true; out.size() < target_size - 1024; first = false) {
    if (!first) out.push_back(',');
    out.push_back('[');
    for (int i = 0; i < 16; ++i) {
      if (i) out.push_back(',');
      char buffer[32];
      switch (i % 4) {
        // The random shift spreads the values over all lengths from 1 to 20 digits. Since C++17
        // the left operand of a shift is evaluated first, which fixes the order of the two draws.
        case 0: unsigned_number(out, rng.next() >> rng.below(64)); break;
        // Shifting by at least 1 and adding 1 gives 1 to 2^63, so the negative number fits a
        // signed 64-bit integer and is never -0.
        case 1: out.push_back('-'); unsigned_number(out, 1 + (rng.next() >> (1 + rng.below(63)))); break;
        case 2: amount(out, rng); break;
        default: {
          // Any finite double, written in its shortest form.
          double d;
          // Draws again on NaN, which differs from itself, and on infinity, where d - d is NaN and
          // so not 0.
          do d = std::bit_cast<double>(rng.next()); while (d != d || d - d != 0);
          out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, d).ptr);
        }
      }
    }
    out.push_back(']');
  }
  out.push_back(']');
  return out;
}

std::string string_heavy(std::size_t target_size) {
  // Each piece is already JSON-escaped and complete in itself: no UTF-8 sequence, escape or
  // surrogate pair is split between two, so they can be joined in any order.
  static constexpr std::string_view kPieces[] = {
      "plain words ", "caf\xc3\xa9 ", "\xe4\xb8\xad\xe6\x96\x87 ", "\xf0\x9f\x98\x80", "\\\"quoted\\\" ",
      "back\\\\slash ", "line\\nbreak ", "tab\\t", "\\u00e9", "\\ud83d\\ude00", "\\u0001", "a/b\\/c ",
      "0123456789abcdef", "\\r\\n",
  };
  Rng rng(99);
  std::string out;
  out.reserve(target_size + 1024);
  out.push_back('[');
  for (bool first = true; out.size() < target_size - 1024; first = false) {
    if (!first) out.push_back(',');
    out.append("{\"name\":\"");
    for (std::uint64_t i = 0, n = 2 + rng.below(6); i < n; ++i) out.append(kPieces[rng.below(std::size(kPieces))]);
    out.append("\",\"note\":\"");
    for (std::uint64_t i = 0, n = 4 + rng.below(20); i < n; ++i) out.append(kPieces[rng.below(std::size(kPieces))]);
    out.append("\",\"tags\":[\"\xce\xb1\xce\xb2\xce\xb3\",\"x\\u0041y\",\"\"]}");
  }
  out.push_back(']');
  return out;
}

}  // namespace json_docs
