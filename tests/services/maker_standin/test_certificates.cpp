/*
 * Makes a throwaway certificate authority and a server certificate signed by it, and writes them
 * as PEM files for an HTTPS server and its client. Both certificates start in new_certificate(),
 * get their extensions through add_extension() and are signed last, because the signature covers
 * all that was set before. The authority's key is used for both signatures and is never written to
 * disk.
 */
#include "test_certificates.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <string>

namespace wendle::test {
namespace {

// These deleters let unique_ptr free the OpenSSL objects on every return path.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// Builds an extension from OpenSSL's configuration text, such as "critical,CA:TRUE". The context
// supplies the certificates that "hash" and "keyid" are worked out from, so their keys must
// already be set.
bool add_extension(X509* issuer, X509* subject, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, subject, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr) return false;
  const bool added = X509_add_ext(subject, extension, -1) == 1;
  // X509_add_ext stores a copy, so the extension is freed here whether or not it was added.
  X509_EXTENSION_free(extension);
  return added;
}

// A certificate for `common_name` valid from an hour ago for a day, not yet signed.
Certificate new_certificate(const char* common_name, long serial, EVP_PKEY* key) {
  Certificate certificate(X509_new());
  if (!certificate) return nullptr;
  // The version field counts from zero: 2 means X.509 version 3, the one that allows extensions.
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
  // This pointer belongs to the certificate, so adding an entry changes the subject in place and
  // nothing is freed here.
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  if (X509_set_pubkey(certificate.get(), key) != 1) return nullptr;
  return certificate;
}

// `write` gets the open file and returns 1 on success, as the PEM_write functions do.
bool write_pem(const std::filesystem::path& path, auto write) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  const bool written = write(file) == 1;
  // fclose stands first so that the file is closed even after a failed write. Its result counts
  // too, because buffered data may only reach the disk at this point.
  return std::fclose(file) == 0 && written;
}

}  // namespace

base::Result<TestCertificates> make_test_certificates(const std::filesystem::path& folder,
                                                      std::string_view host_name) {
  Key ca_key(EVP_EC_gen("P-256"));
  Key server_key(EVP_EC_gen("P-256"));
  if (!ca_key || !server_key) return base::fail("test_key_generation_failed");

  Certificate ca = new_certificate("Wendle test CA", 1, ca_key.get());
  // The authority signs itself, so its issuer is its own subject. The subject key identifier is
  // added here because the server certificate's authority key identifier is later copied from it.
  if (!ca || X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get())) != 1 ||
      !add_extension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !add_extension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
      !add_extension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
      X509_sign(ca.get(), ca_key.get(), EVP_sha256()) == 0) {
    return base::fail("test_ca_failed");
  }

  const std::string common_name = host_name.empty() ? "127.0.0.1" : std::string(host_name);
  const std::string names =
      host_name.empty() ? "IP:127.0.0.1,DNS:localhost" : "DNS:" + std::string(host_name);
  Certificate server = new_certificate(common_name.c_str(), 2, server_key.get());
  // Here issuer and subject differ: the name and key identifier come from the authority, and its
  // key signs. A client that trusts ca.pem can therefore verify this certificate.
  if (!server || X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get())) != 1 ||
      !add_extension(ca.get(), server.get(), NID_basic_constraints, "critical,CA:FALSE") ||
      !add_extension(ca.get(), server.get(), NID_ext_key_usage, "serverAuth") ||
      !add_extension(ca.get(), server.get(), NID_subject_alt_name, names.c_str()) ||
      !add_extension(ca.get(), server.get(), NID_authority_key_identifier, "keyid:always") ||
      X509_sign(server.get(), ca_key.get(), EVP_sha256()) == 0) {
    return base::fail("test_server_certificate_failed");
  }

  TestCertificates files{folder / "ca.pem", folder / "server.pem", folder / "server-key.pem"};
  if (!write_pem(files.ca_file, [&](std::FILE* f) { return PEM_write_X509(f, ca.get()); }) ||
      !write_pem(files.certificate_file,
                 [&](std::FILE* f) { return PEM_write_X509(f, server.get()); }) ||
      !write_pem(files.key_file, [&](std::FILE* f) {
        // Without a cipher the key is written unencrypted, so the server can load it without a
        // passphrase.
        return PEM_write_PrivateKey(f, server_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
      })) {
    return base::fail("test_certificate_write_failed");
  }
  return files;
}

}  // namespace wendle::test
