// SHA-256 against the test vectors of FIPS 180-4 (NIST's examples of the
// standard), messages whose padding falls on either side of a block's end,
// and the same bytes added in pieces.
#include <gtest/gtest.h>

#include <string>

#include "digest/sha256.h"

namespace {

struct Vector {
  const char* name;
  std::string message;
  const char* digest;
};

const Vector vectors[] = {
    // The standard's examples: one block, two blocks, the empty message,
    // the 896-bit message and a million times "a".
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"896 bits",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    // 55 bytes leave room for the length in the last block, 56 do not; 64
    // fill a block exactly and the padding takes one of its own.
    {"55 bytes", std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
    {"56 bytes", std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
    {"63 bytes", std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
    {"64 bytes", std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    {"65 bytes", std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
    {"119 bytes", std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
    // Bytes above 0x7f are bytes, not signed characters.
    {"high bytes", std::string("\x00\xff\x80", 3), "f742b965f156c10374bc23aea96e3a8aff8facd6fc079defeaa30219ad86f211"},
};

TEST(Sha256, GivesTheStandardsDigests) {
  for (const Vector& v : vectors) {
    EXPECT_EQ(digest::sha256_hex(v.message), v.digest) << v.name;
    EXPECT_TRUE(digest::is_sha256_hex(v.digest)) << v.name;
  }
}

TEST(Sha256, GivesTheSameDigestForBytesAddedInPieces) {
  for (const Vector& v : vectors) {
    for (const std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(63), std::size_t(64), std::size_t(65)}) {
      digest::Sha256 hash;
      for (std::size_t at = 0; at < v.message.size(); at += piece) hash.add(std::string_view(v.message).substr(at, piece));
      EXPECT_EQ(digest::hex(hash.finish()), v.digest) << v.name << " in pieces of " << piece;
    }
  }
  // finish starts again: the next digest is of what is added after it.
  digest::Sha256 hash;
  hash.add("something else");
  hash.finish();
  hash.add("abc");
  EXPECT_EQ(digest::hex(hash.finish()), vectors[0].digest);
}

TEST(Sha256, KnowsTheDigestsItWrites) {
  const std::string good = vectors[0].digest;
  EXPECT_TRUE(digest::is_sha256_hex(good));
  for (const std::string& bad : {good.substr(1), good + "0", std::string(64, 'A'), std::string(63, '0') + "g",
                                std::string(63, '0') + " ", std::string()})
    EXPECT_FALSE(digest::is_sha256_hex(bad)) << bad;
}

}  // namespace
