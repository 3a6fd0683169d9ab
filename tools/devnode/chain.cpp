/*
 * Computes the blocks of the fixed chain on request instead of storing them. Identifiers come from
 * hex_id, which hashes a domain and two numbers, so functions that use the same arguments agree
 * without sharing state: block_json can name its neighbours' hashes, and the checkpoint matches
 * the tip block. The reverse step, from hash to height, is a search over the whole chain. A change
 * to mix or to the arguments of a hex_id call changes the identifiers that clients see.
 */
#include "chain.h"

#include <array>
#include <vector>

namespace devnode {

namespace {

// One domain per kind of identifier, so a block hash never equals a transaction id.
enum class Domain : std::uint64_t { block = 1, transaction = 2, key = 3, signature = 4, merkle = 5 };

// Each step can be undone, so two different inputs cannot give the same output. The sums and
// products are unsigned and wrap by definition, which keeps the result the same on every machine.
// Without the first addition zero would map to zero.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

/// `bytes` pseudo-random bytes in hex, fixed by the domain and the two numbers.
std::string hex_id(Domain domain, std::uint64_t a, std::uint64_t b, std::size_t bytes = 32) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes * 2);
  // The numbers are mixed one inside the other, not just combined with xor, so swapping a and b
  // gives another seed.
  std::uint64_t state = mix(static_cast<std::uint64_t>(domain) ^ mix(a ^ mix(b)));
  for (std::size_t i = 0; i < bytes; ++i) {
    // One state yields eight bytes, lowest first, and is then mixed again. A 20-byte key uses
    // three states and just half of the third. A shorter id is the beginning of a longer one with
    // the same arguments.
    if (i % 8 == 0) state = mix(state);
    auto byte = static_cast<unsigned>((state >> ((i % 8) * 8)) & 0xff);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xf];
  }
  return hex;
}

json::JsonValue text(std::string_view s) { return json::JsonValue::string(s); }
json::JsonValue number(std::uint64_t n) { return json::JsonValue::unsigned_integer(n); }

// Block times count from here in steps of 600 seconds, so the tip at height 120 has the time
// 1700072000.
constexpr std::uint64_t kGenesisTime = 1700000000;
constexpr std::uint64_t kBulkTransactions = 8200;

// Ordinary blocks hold one to four transactions: height 120 gives 1 and height 7 gives 4. The
// count is never zero, so transaction 0, the coinbase, is in every block.
std::uint64_t transaction_count(std::uint64_t height, BlockDetail detail) {
  return detail == BlockDetail::bulk ? kBulkTransactions : 1 + height % 4;
}

/// An amount in coins with eight decimals, as nodes print them.
json::JsonValue amount(std::uint64_t height, std::uint64_t tx, std::uint64_t n) {
  // The remainder stays below 5000000000 units, so the largest value is 49.99999999 coins. A
  // double holds whole numbers of this size exactly before the division.
  std::uint64_t units = mix(height * 1000003 + tx * 7919 + n) % 5000000000;
  return json::JsonValue::floating(static_cast<double>(units) / 1e8);
}

json::JsonValue output_json(std::uint64_t height, std::uint64_t tx, std::uint64_t n) {
  // Height and transaction are packed into one number because hex_id takes two and the output
  // index needs the other. Transaction numbers stay below 1000003, so two pairs cannot meet.
  std::string key = hex_id(Domain::key, height * 1000003 + tx, n, 20);
  // The same 40 digits run through the script, the address and the descriptor: the first 32 form
  // the address, and the last 8 follow the # in desc.
  return json::JsonValue::object({
      {"value", amount(height, tx, n)},
      {"n", number(n)},
      {"scriptPubKey", json::JsonValue::object({
                           {"asm", text("0 " + key)},
                           {"desc", text("addr(wdrt1q" + key.substr(0, 32) + ")#" + key.substr(32, 8))},
                           {"hex", text("0014" + key)},
                           {"address", text("wdrt1q" + key.substr(0, 32))},
                           {"type", text("witness_v0_keyhash")},
                       })},
  });
}

json::JsonValue input_json(std::uint64_t height, std::uint64_t tx) {
  // The first transaction of a block is its coinbase, which spends no earlier output and so has no
  // txid or vout.
  if (tx == 0) {
    return json::JsonValue::object({
        {"coinbase", text("01" + hex_id(Domain::transaction, height, 0, 2) + "0101")},
        {"sequence", number(4294967295)},
    });
  }
  // The spent id uses the previous height, with a check that keeps height 0 from wrapping around.
  // Adding 1000 puts the index past the four transactions an ordinary block can list, so a lookup
  // there finds no such id.
  return json::JsonValue::object({
      {"txid", text(hex_id(Domain::transaction, height > 0 ? height - 1 : height, tx + 1000))},
      {"vout", number(tx % 2)},
      {"scriptSig", json::JsonValue::object({{"asm", text("")}, {"hex", text("")}})},
      {"txinwitness", json::JsonValue::array({
                          text(hex_id(Domain::signature, height * 1000003 + tx, 0, 71) + "01"),
                          text("02" + hex_id(Domain::key, height * 1000003 + tx, 99, 32)),
                      })},
      {"sequence", number(4294967293)},
  });
}

json::JsonValue transaction_json(std::uint64_t height, std::uint64_t tx) {
  // Must use the same arguments as the ids-only branch in block_json, or the two detail levels
  // would name the same transaction differently.
  std::string id = hex_id(Domain::transaction, height, tx);
  std::vector<json::JsonValue> outputs;
  for (std::uint64_t n = 0; n < 2; ++n) outputs.push_back(output_json(height, tx, n));
  // A coinbase repeats its txid as hash. Others take an index shifted by 500000, far above the
  // largest transaction number, 8199, so the two ids come from different inputs.
  std::vector<json::JsonMember> members = {
      {"txid", text(id)},
      {"hash", text(tx == 0 ? id : hex_id(Domain::transaction, height, tx + 500000))},
      {"version", number(2)},
      {"size", number(tx == 0 ? 168 : 222)},
      {"vsize", number(141)},
      {"weight", number(tx == 0 ? 564 : 561)},
      {"locktime", number(tx == 0 ? 0 : height)},
      {"vin", json::JsonValue::array({input_json(height, tx)})},
      {"vout", json::JsonValue::array(std::move(outputs))},
  };
  // A coinbase pays no fee, so the member is left out there instead of being set to zero.
  if (tx != 0) members.emplace_back("fee", json::JsonValue::floating(0.0000141));
  return json::JsonValue::object(std::move(members));
}

}  // namespace

std::string block_hash(std::uint64_t height) { return hex_id(Domain::block, height, 0); }

// The hash cannot be turned back into a height, so up to 121 hashes are computed and compared as
// text. Digits in upper case or a wrong length match nothing and give nullopt.
std::optional<std::uint64_t> block_height(std::string_view hash) {
  for (std::uint64_t height = 0; height <= kTipHeight; ++height) {
    if (block_hash(height) == hash) return height;
  }
  return std::nullopt;
}

// The height must not exceed kTipHeight: confirmations are an unsigned difference, 1 at the tip
// and 121 at height 0, and would wrap for heights further up. The callers check this first.
json::JsonValue block_json(std::uint64_t height, BlockDetail detail) {
  std::uint64_t count = transaction_count(height, detail);
  std::vector<json::JsonValue> transactions;
  transactions.reserve(count);
  for (std::uint64_t tx = 0; tx < count; ++tx) {
    transactions.push_back(detail == BlockDetail::txids ? text(hex_id(Domain::transaction, height, tx))
                                                        : transaction_json(height, tx));
  }
  // Several members follow from count, so the bulk form of a block differs from the other forms in
  // merkleroot, nTx and the sizes while its hash stays the same. The median time is that of the
  // block five back, held at height 0 for the first blocks to avoid wrapping below zero.
  std::vector<json::JsonMember> members = {
      {"hash", text(block_hash(height))},
      {"confirmations", number(kTipHeight - height + 1)},
      {"height", number(height)},
      {"version", number(536870912)},
      {"versionHex", text("20000000")},
      {"merkleroot", text(hex_id(Domain::merkle, height, count))},
      {"time", number(kGenesisTime + height * 600)},
      {"mediantime", number(kGenesisTime + (height > 5 ? height - 5 : 0) * 600)},
      {"nonce", number(mix(height) % 4294967296)},
      {"bits", text("207fffff")},
      {"difficulty", json::JsonValue::floating(4.656542373906925e-10)},
      {"chainwork", text(hex_id(Domain::merkle, height, 0xc4a1))},
      {"nTx", number(count)},
      {"size", number(80 + count * 222)},
      {"strippedsize", number(80 + count * 141)},
      {"weight", number(320 + count * 561)},
      {"tx", json::JsonValue::array(std::move(transactions))},
  };
  // The first block names no predecessor and the tip no successor, so a client that walks the
  // links in either direction comes to an end.
  if (height > 0) members.emplace_back("previousblockhash", text(block_hash(height - 1)));
  if (height < kTipHeight) members.emplace_back("nextblockhash", text(block_hash(height + 1)));
  return json::JsonValue::object(std::move(members));
}

// Repeats the hash, chainwork and time formulas of block_json for the tip. They have to change
// together, or the checkpoint would no longer match the block that getblock returns.
json::JsonValue release_checkpoint_json() {
  std::string hash = block_hash(kTipHeight);
  std::string chainwork = hex_id(Domain::merkle, kTipHeight, 0xc4a1);
  std::string time = std::to_string(kGenesisTime + kTipHeight * 600);
  std::string snippet = "ReleaseCheckpoint {\n    height: " + std::to_string(kTipHeight) + ",\n    hash: \"" + hash +
                        "\",\n    chain_work: \"" + chainwork + "\",\n    time: " + time + ",\n}";
  return json::JsonValue::object({
      {"height", number(kTipHeight)},
      {"hash", text(hash)},
      {"chainwork", text(chainwork)},
      {"time", number(kGenesisTime + kTipHeight * 600)},
      {"rust_snippet", text(snippet)},
  });
}

}  // namespace devnode
