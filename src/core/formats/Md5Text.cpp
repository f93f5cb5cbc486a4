/*
 * Computes MD5 digests through OpenSSL's EVP interface and renders them as hexadecimal text. An
 * object keeps one running context: Update feeds it, and Final reads the result and restarts it,
 * so the same object can serve the next message. Of hashes a buffer in one call without an object,
 * while OfFile feeds a local object piece by piece.
 */
#include "core/formats/Md5Text.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace rf::core {
namespace {

EVP_MD_CTX* Ctx(void* p) {
    return static_cast<EVP_MD_CTX*>(p);
}

void Start(EVP_MD_CTX* ctx) {
    if (EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 is not available");
}

}  // namespace

Md5Text::Md5Text() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_) throw std::bad_alloc();
    Start(Ctx(ctx_));
}

Md5Text::~Md5Text() {
    EVP_MD_CTX_free(Ctx(ctx_));
}

void Md5Text::Update(std::span<const std::uint8_t> bytes) {
    // An empty span may carry a null pointer, so it never reaches OpenSSL; the digest is the same
    // without it.
    if (!bytes.empty()) EVP_DigestUpdate(Ctx(ctx_), bytes.data(), bytes.size());
}

std::string Md5Text::Final(bool upper) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(Ctx(ctx_), md, &len);
    // A finalized context takes no more data until it is initialized again.
    Start(Ctx(ctx_));
    return ToHex(std::span<const std::uint8_t>(md, len), upper);
}

std::string Md5Text::ToHex(std::span<const std::uint8_t> digest, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out(digest.size() * 2, '0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        // High half first: byte 0xAF gives digits[10] and digits[15], which is "AF" in upper case.
        out[2 * i] = digits[digest[i] >> 4];
        out[2 * i + 1] = digits[digest[i] & 15];
    }
    return out;
}

std::string Md5Text::Of(std::span<const std::uint8_t> bytes, bool upper) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 is not available");
    }
    return ToHex(std::span<const std::uint8_t>(md, len), upper);
}

std::string Md5Text::OfFile(const std::filesystem::path& path, bool upper) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
    Md5Text md5;
    std::vector<std::uint8_t> buf(1 << 20);
    for (;;) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            // A signal interrupted the read before any data came, so it is simply repeated.
            if (errno == EINTR) continue;
            // Saved first, because close may overwrite errno.
            int err = errno;
            ::close(fd);
            throw std::system_error(err, std::generic_category(), "cannot read " + path.string());
        }
        if (n == 0) break;
        md5.Update(std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(n)));
    }
    ::close(fd);
    return md5.Final(upper);
}

std::string Md5Hex(std::span<const std::uint8_t> bytes, bool upper) {
    return Md5Text::Of(bytes, upper);
}

}  // namespace rf::core
