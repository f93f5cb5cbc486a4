#pragma once
// A throwaway certificate authority and a server certificate it signs for 127.0.0.1, ::1 and
// localhost, made in memory with OpenSSL and written as PEM files.
#include <filesystem>

namespace rfserve {

class Certificates {
  public:
    // Writes ca.pem, server.pem and server.key into folder (the key readable by the owner only).
    // Throws std::runtime_error on failure.
    static void Make(const std::filesystem::path& folder);
};

}  // namespace rfserve
