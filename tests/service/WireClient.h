#pragma once
// Clients of the monitor's endpoint as the tests need them: a blocking connection over
// loopback, in the clear or over TLS (GnuTLS), that writes whatever bytes it is given and
// reads one response; and a small certificate authority that issues the server's and the
// clients' certificates for a test, so no key material lives in the repository.

#include <arpa/inet.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

namespace tessivar::testing {

struct PemPair {
    std::string certificate;
    std::string key;
};

// An authority that signs certificates for loopback: servers for 127.0.0.1 and "localhost",
// clients by name. Each authority has a key of its own, so a certificate of another one is a
// stranger's.
class TestAuthority {
public:
    explicit TestAuthority(const std::string& name) {
        key_ = newKey();
        gnutls_x509_crt_init(&crt_);
        fill(crt_, key_, name, 1);
        gnutls_x509_crt_set_basic_constraints(crt_, 1, -1);
        gnutls_x509_crt_set_key_usage(crt_, GNUTLS_KEY_KEY_CERT_SIGN | GNUTLS_KEY_CRL_SIGN);
        check(gnutls_x509_crt_sign2(crt_, crt_, key_, GNUTLS_DIG_SHA256, 0), "self-sign");
    }
    ~TestAuthority() {
        gnutls_x509_crt_deinit(crt_);
        gnutls_x509_privkey_deinit(key_);
    }
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    std::string certificate() const { return pem(crt_); }

    PemPair issue(const std::string& name, bool server) {
        gnutls_x509_privkey_t key = newKey();
        gnutls_x509_crt_t crt;
        gnutls_x509_crt_init(&crt);
        fill(crt, key, name, ++serial_);
        gnutls_x509_crt_set_basic_constraints(crt, 0, -1);
        gnutls_x509_crt_set_key_usage(crt, GNUTLS_KEY_DIGITAL_SIGNATURE);
        gnutls_x509_crt_set_key_purpose_oid(
            crt, server ? GNUTLS_KP_TLS_WWW_SERVER : GNUTLS_KP_TLS_WWW_CLIENT, 0);
        if (server) {
            const unsigned char loopback[4] = {127, 0, 0, 1};
            gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, loopback, 4,
                                                 GNUTLS_FSAN_SET);
            gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_DNSNAME, "localhost", 9,
                                                 GNUTLS_FSAN_APPEND);
        }
        check(gnutls_x509_crt_sign2(crt, crt_, key_, GNUTLS_DIG_SHA256, 0), "sign");
        PemPair out{pem(crt), pem(key)};
        gnutls_x509_crt_deinit(crt);
        gnutls_x509_privkey_deinit(key);
        return out;
    }

private:
    static void check(int result, const char* what) {
        if (result < 0)
            throw std::runtime_error(std::string(what) + ": " + gnutls_strerror(result));
    }
    static gnutls_x509_privkey_t newKey() {
        gnutls_x509_privkey_t key;
        gnutls_x509_privkey_init(&key);
        check(gnutls_x509_privkey_generate(key, GNUTLS_PK_ECDSA,
                                           GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0),
              "key");
        return key;
    }
    static void fill(gnutls_x509_crt_t crt, gnutls_x509_privkey_t key, const std::string& name,
                     unsigned serial) {
        gnutls_x509_crt_set_version(crt, 3);
        const unsigned char number[2] = {static_cast<unsigned char>(serial >> 8),
                                         static_cast<unsigned char>(serial & 0xff)};
        gnutls_x509_crt_set_serial(crt, number, sizeof number);
        const std::string dn = "CN=" + name;
        check(gnutls_x509_crt_set_dn(crt, dn.c_str(), nullptr), "dn");
        const std::time_t now = std::time(nullptr);
        gnutls_x509_crt_set_activation_time(crt, now - 3600);
        gnutls_x509_crt_set_expiration_time(crt, now + 86400);
        gnutls_x509_crt_set_key(crt, key);
    }
    static std::string pem(gnutls_x509_crt_t crt) {
        gnutls_datum_t out{};
        check(gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_PEM, &out), "export");
        std::string text(reinterpret_cast<char*>(out.data), out.size);
        gnutls_free(out.data);
        return text;
    }
    static std::string pem(gnutls_x509_privkey_t key) {
        gnutls_datum_t out{};
        check(gnutls_x509_privkey_export2(key, GNUTLS_X509_FMT_PEM, &out), "export key");
        std::string text(reinterpret_cast<char*>(out.data), out.size);
        gnutls_free(out.data);
        return text;
    }

    gnutls_x509_privkey_t key_;
    gnutls_x509_crt_t crt_;
    unsigned serial_ = 1;
};

// What a TLS client trusts and shows.
struct ClientTls {
    std::string trusted;        // the authority of the server's certificate
    std::optional<PemPair> own; // a client certificate, when it shows one
};

// A blocking client whose reads give up after patience.
class WireClient {
public:
    using Millis = std::chrono::milliseconds;

    // source: the loopback address to connect from (127.0.0.1 unless given).
    WireClient(std::uint16_t port, const ClientTls* tls = nullptr, Millis patience = Millis(5000),
               const char* source = nullptr) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (source != nullptr) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            inet_pton(AF_INET, source, &from.sin_addr);
            ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
        }
        timeval tv{static_cast<time_t>(patience.count() / 1000),
                   static_cast<suseconds_t>((patience.count() % 1000) * 1000)};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        const int yes = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        if (tls != nullptr && connected_)
            connected_ = startTls(*tls);
    }
    ~WireClient() {
        if (session_ != nullptr)
            gnutls_deinit(session_);
        if (credentials_ != nullptr)
            gnutls_certificate_free_credentials(credentials_);
        ::close(fd_);
    }
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    // Connected, and over TLS the handshake done and the server's certificate good.
    bool connected() const { return connected_; }
    const std::string& tlsError() const { return tlsError_; }

    // False when the peer has closed meanwhile.
    bool send(const std::string& bytes) {
        if (session_ != nullptr) {
            std::size_t sent = 0;
            while (sent < bytes.size()) {
                const ssize_t n =
                    gnutls_record_send(session_, bytes.data() + sent, bytes.size() - sent);
                if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED)
                    continue;
                if (n <= 0)
                    return false;
                sent += static_cast<std::size_t>(n);
            }
            return true;
        }
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // One response: its head, and the body its Content-Length announces (none for HEAD).
    // Status 0 when the peer closed or said nothing in time.
    struct Response {
        int status = 0;
        std::string head;
        std::string body;
        std::string header(const std::string& name) const {
            const std::string key = "\r\n" + name + ": ";
            const auto at = head.find(key);
            if (at == std::string::npos)
                return {};
            const auto from = at + key.size();
            return head.substr(from, head.find("\r\n", from) - from);
        }
    };
    Response response(bool headOnly = false) {
        Response r;
        std::size_t end;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (!fill())
                return r;
        r.head = buffer_.substr(0, end + 2);
        buffer_.erase(0, end + 4);
        r.status = std::stoi(r.head.substr(9, 3));
        if (headOnly)
            return r;
        // A body written as it is made comes in chunks, each after its length in hex, until
        // one of length 0.
        if (r.header("Transfer-Encoding") == "chunked") {
            for (;;) {
                std::size_t line;
                while ((line = buffer_.find("\r\n")) == std::string::npos)
                    if (!fill())
                        return r;
                const std::size_t length = std::stoul(buffer_.substr(0, line), nullptr, 16);
                while (buffer_.size() < line + 2 + length + 2)
                    if (!fill())
                        return r;
                r.body += buffer_.substr(line + 2, length);
                buffer_.erase(0, line + 2 + length + 2);
                if (length == 0)
                    return r;
            }
        }
        std::size_t length = 0;
        if (const std::string announced = r.header("Content-Length"); !announced.empty())
            length = std::stoul(announced);
        while (buffer_.size() < length)
            if (!fill())
                return r;
        r.body = buffer_.substr(0, length);
        buffer_.erase(0, length);
        return r;
    }
    // Whether the peer closes the connection (rather than the wait running out).
    bool closedByPeer() {
        for (;;) {
            char chunk[4096];
            const ssize_t n = readSome(chunk, sizeof chunk);
            if (n > 0)
                continue;
            return n == 0;
        }
    }

private:
    bool startTls(const ClientTls& tls) {
        gnutls_certificate_allocate_credentials(&credentials_);
        const gnutls_datum_t ca{
            reinterpret_cast<unsigned char*>(const_cast<char*>(tls.trusted.data())),
            static_cast<unsigned>(tls.trusted.size())};
        gnutls_certificate_set_x509_trust_mem(credentials_, &ca, GNUTLS_X509_FMT_PEM);
        if (tls.own) {
            const gnutls_datum_t cert{
                reinterpret_cast<unsigned char*>(const_cast<char*>(tls.own->certificate.data())),
                static_cast<unsigned>(tls.own->certificate.size())};
            const gnutls_datum_t key{
                reinterpret_cast<unsigned char*>(const_cast<char*>(tls.own->key.data())),
                static_cast<unsigned>(tls.own->key.size())};
            gnutls_certificate_set_x509_key_mem(credentials_, &cert, &key, GNUTLS_X509_FMT_PEM);
        }
        gnutls_init(&session_, GNUTLS_CLIENT);
        gnutls_set_default_priority(session_);
        gnutls_credentials_set(session_, GNUTLS_CRD_CERTIFICATE, credentials_);
        gnutls_server_name_set(session_, GNUTLS_NAME_DNS, "localhost", 9);
        gnutls_session_set_verify_cert(session_, "localhost", 0);
        gnutls_transport_set_int(session_, fd_);
        // A server that has cut the connection is a broken pipe, not the end of the test.
        gnutls_transport_set_push_function(
            session_, [](gnutls_transport_ptr_t fd, const void* data, std::size_t size) {
                return ::send(static_cast<int>(reinterpret_cast<std::intptr_t>(fd)), data, size,
                              MSG_NOSIGNAL);
            });
        int result;
        do
            result = gnutls_handshake(session_);
        while (result < 0 && gnutls_error_is_fatal(result) == 0 && result != GNUTLS_E_AGAIN);
        if (result < 0) {
            tlsError_ = gnutls_strerror(result);
            return false;
        }
        return true;
    }
    // > 0 bytes, 0 the peer closed, < 0 nothing in time.
    ssize_t readSome(char* into, std::size_t size) {
        if (session_ == nullptr) {
            const ssize_t n = ::recv(fd_, into, size, 0);
            if (n < 0 && errno == ECONNRESET)
                return 0;
            return n;
        }
        for (;;) {
            const ssize_t n = gnutls_record_recv(session_, into, size);
            if (n == GNUTLS_E_INTERRUPTED)
                continue;
            if (n == GNUTLS_E_AGAIN)
                return -1;
            if (n < 0) // a connection cut without TLS's goodbye, or reset
                return 0;
            return n;
        }
    }
    bool fill() {
        char chunk[4096];
        const ssize_t n = readSome(chunk, sizeof chunk);
        if (n <= 0)
            return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    std::string buffer_;
    std::string tlsError_;
    gnutls_session_t session_ = nullptr;
    gnutls_certificate_credentials_t credentials_ = nullptr;
};

} // namespace tessivar::testing
