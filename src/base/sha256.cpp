/*
 * Hashes with OpenSSL's EVP interface, in one call for whole input or through a context held
 * across updates, and returns the digest as hex text. The context is initialised on construction
 * and again after each finish, so update always meets one that is ready.
 */
#include "base/sha256.hpp"

#include <openssl/evp.h>

#include <array>
#include <new>

#include "base/hex.hpp"

namespace wendle::base {

namespace {

// A view of the same memory, not a copy: it is valid only as long as the text is.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

struct Sha256::Context {
  struct Free {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> ctx{EVP_MD_CTX_new()};

  void init() {
    // Covers both a failed allocation of the context and a failed initialisation.
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
  }
};

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    throw std::bad_alloc();
  }
  return to_hex(digest);
}

std::string sha256_hex(std::string_view bytes) { return sha256_hex(as_bytes(bytes)); }

Sha256::Sha256() : context_(std::make_unique<Context>()) { context_->init(); }
// Defaulted here, where Context is complete: unique_ptr cannot delete the type that the header
// only declares.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::span<const std::uint8_t> bytes) {
  // EVP_DigestUpdate on an initialised SHA-256 context only adds to its
  // buffers; it has no failure mode for this digest.
  EVP_DigestUpdate(context_->ctx.get(), bytes.data(), bytes.size());
}

void Sha256::update(std::string_view bytes) { update(as_bytes(bytes)); }

std::string Sha256::finish() {
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->ctx.get(), digest.data(), &length);
  // Finalising ends the digest; without a new initialisation the context could take no further
  // input.
  context_->init();
  return to_hex(digest);
}

}  // namespace wendle::base
