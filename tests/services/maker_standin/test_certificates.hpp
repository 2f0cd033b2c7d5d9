// Certificates made at test time: a test CA and a server certificate it signed for 127.0.0.1 and
// localhost (or for another host name), so HTTPS runs on loopback without any key kept in the
// tree.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace wendle::test {

struct TestCertificates {
  std::filesystem::path ca_file;           // the CA's certificate (PEM): what a client trusts
  std::filesystem::path certificate_file;  // the server's certificate (PEM)
  std::filesystem::path key_file;          // the server's private key (PEM)
};

// Writes the three files into `folder` ("ca.pem", "server.pem", "server-key.pem"). With a
// `host_name`, the server's certificate is for that DNS name alone. The error's code names the
// step that failed.
[[nodiscard]] base::Result<TestCertificates> make_test_certificates(
    const std::filesystem::path& folder, std::string_view host_name = {});

}  // namespace wendle::test
