// SHA-256 of a run of bytes, as FIPS 180-4 defines it: a plan names the
// brief it was made for by this digest, and an input is fingerprinted by it.
//
// Our own rather than a library's: no Debian package gives SHA-256 to all
// three builds alike (OpenSSL and its kin are not packaged for the mingw-w64
// target), and the digest must be the same on every host. The tests check
// it against the standard's test vectors.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace digest {

inline constexpr std::size_t sha256_bytes = 32;
// The digest in lower-case hexadecimal, as files carry it.
inline constexpr std::size_t sha256_hex_digits = 2 * sha256_bytes;

using Sha256Digest = std::array<std::uint8_t, sha256_bytes>;

// The digest of bytes given in pieces: the same as of all of them at once.
class Sha256 {
 public:
  Sha256();
  void add(std::string_view bytes);
  // The digest of everything added; the object then starts again, empty.
  Sha256Digest finish();

 private:
  void compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> block_{};
  std::size_t filled_ = 0;      // bytes waiting in block_
  std::uint64_t length_ = 0;    // bytes added, counted modulo 2^64
};

Sha256Digest sha256(std::string_view bytes);

// 64 lower-case hexadecimal digits.
std::string hex(const Sha256Digest& digest);
std::string sha256_hex(std::string_view bytes);

// Whether `text` is a digest as sha256_hex writes it.
bool is_sha256_hex(std::string_view text);

}  // namespace digest
