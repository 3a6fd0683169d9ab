#!/usr/bin/env python3
"""Writes the fixed replies of the end-to-end benchmark into a folder: small.json (a getblockcount
reply), block.json (a verbose block of just under the client's 10485760-byte reply limit) and three
shapes of about the same size that cost a reader the most per byte: digits.json (one-digit numbers),
empties.json (empty arrays) and repeated.json (one key a million times). The same seed gives the same
bytes on every machine."""
import json
import random
import sys

REPLY_LIMIT = 10485760
TARGET = 10_300_000  # a few per cent below the limit, so the envelope always fits


def hex_string(rng, n_bytes):
    return rng.randbytes(n_bytes).hex()


def transaction(rng, index):
    vin = [{"txid": hex_string(rng, 32), "vout": rng.randrange(8),
            "script_sig": {"hex": hex_string(rng, 107)},
            "witness": [hex_string(rng, 72), hex_string(rng, 33)],
            "sequence": 4294967295} for _ in range(rng.randrange(1, 4))]
    vout = [{"value": round(rng.random() * 50, 8), "n": n,
             "script_pub_key": {"hex": hex_string(rng, 25), "address": "wd1" + hex_string(rng, 20),
                                "type": rng.choice(["keyhash", "scripthash", "witness_v0"])}}
            for n in range(rng.randrange(1, 4))]
    return {"txid": hex_string(rng, 32), "hash": hex_string(rng, 32), "version": 2,
            "size": rng.randrange(200, 900), "weight": rng.randrange(600, 3600),
            "locktime": 0 if index % 5 else rng.randrange(1 << 31),
            "fee": round(rng.random() / 1000, 8), "memo": "tx #%d caf\u00e9 \"q\"\t/" % index,
            "vin": vin, "vout": vout}


def block_reply(rng):
    block = {"hash": hex_string(rng, 32), "confirmations": 1, "height": 120, "version": 536870912,
             "merkleroot": hex_string(rng, 32), "time": 1700000000, "nonce": 2083236893,
             "bits": "1d00ffff", "difficulty": 95672703408223.94, "chainwork": hex_string(rng, 32),
             "previousblockhash": hex_string(rng, 32), "tx": []}
    size = len(json.dumps({"result": block, "error": None, "id": None}, separators=(",", ":")))
    while size < TARGET:
        tx = transaction(rng, len(block["tx"]))
        size += len(json.dumps(tx, separators=(",", ":"), ensure_ascii=False).encode()) + 1
        block["tx"].append(tx)
    block["ntx"] = len(block["tx"])
    text = json.dumps({"result": block, "error": None, "id": None},
                      separators=(",", ":"), ensure_ascii=False).encode()
    assert len(text) <= REPLY_LIMIT, len(text)
    return text


def envelope(result_text):
    return b'{"result":' + result_text + b',"error":null,"id":null}'


def main():
    folder = sys.argv[1]
    with open(folder + "/small.json", "wb") as f:
        f.write(b'{"result":120,"error":null,"id":null}')
    with open(folder + "/block.json", "wb") as f:
        f.write(block_reply(random.Random(20240601)))
    shapes = {"digits": b"[" + b",".join([b"1"] * (TARGET // 2)) + b"]",
              "empties": b"[" + b",".join([b"[]"] * (TARGET // 3)) + b"]",
              "repeated": b"{" + b",".join([b'"abcde":1'] * 1_000_000) + b"}"}
    for name, result in shapes.items():
        with open(f"{folder}/{name}.json", "wb") as f:
            f.write(envelope(result))


if __name__ == "__main__":
    main()
