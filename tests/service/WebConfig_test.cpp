// The web configuration file: what it switches on, its paths read beside it, and every way
// it can be wrong refused with the line that is wrong.

#include "service/Credentials.h"
#include "service/WebConfig.h"
#include "service/WireClient.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace tessivar {
namespace {

using service::ClientAuth;
using service::WebConfig;

// A fixture whose parse reads every path from an in-memory map rather than the disk, so each case
// meets the same certificates and files and a missing path fails the same way every time.
class WebConfigFile : public ::testing::Test {
protected:
    // Runs once for the suite. One authority issues both pairs, so monitor.key fits monitor.crt
    // while other.key, though from the same authority, belongs to a different certificate.
    // garbage.pem is plain text with no PEM block in it.
    static void SetUpTestSuite() {
        testing::TestAuthority authority("web config authority");
        const testing::PemPair server = authority.issue("monitor", true);
        const testing::PemPair other = authority.issue("other", true);
        files_ = {
            {"/etc/tessivar/monitor.crt", server.certificate},
            {"/etc/tessivar/monitor.key", server.key},
            {"/etc/tessivar/other.key", other.key},
            {"/etc/tessivar/clients-ca.crt", authority.certificate()},
            {"/etc/tessivar/garbage.pem", "not a certificate\n"},
        };
        // A bcrypt cost of 4 keeps making the hash quick. These tests only need a well-formed
        // bcrypt hash and never check a password against it.
        hash_ = service::bcryptHash("pw", 4);
    }

    // Parses text as the file web.yml in the folder /etc/tessivar, so a relative name like
    // monitor.crt resolves to /etc/tessivar/monitor.crt. The reader gives the file's text, or no
    // value with the system's wording for a missing file, which the refusal message then carries.
    Checked<WebConfig> parse(const std::string& text) const {
        return service::parseWebConfig(text, "web.yml", "/etc/tessivar",
                                       [](const std::string& path) -> Checked<std::string> {
                                           // The lookup uses the path after resolution, so a
                                           // relative name finds its entry only once it is joined
                                           // to the base folder.
                                           const auto file = files_.find(path);
                                           if (file == files_.end())
                                               return {std::nullopt, "No such file or directory"};
                                           return {file->second, {}};
                                       });
    }

    // These are static so the reader lambda, which captures nothing, can still reach them, and the
    // suite setup fills them once for every test.
    static std::map<std::string, std::string> files_;
    static std::string hash_;
};

std::map<std::string, std::string> WebConfigFile::files_;
std::string WebConfigFile::hash_;

TEST_F(WebConfigFile, WhatTheFileSaysIsWhatTheEndpointDoes) {
    // An empty file is accepted: there is no TLS, and no path asks for credentials.
    const auto empty = parse("");
    ASSERT_TRUE(empty.value) << empty.message;
    EXPECT_FALSE(empty.value->tls);
    EXPECT_FALSE(empty.value->asksCredentials("/metrics"));

    // key_file is given absolute and the other paths relative; both forms must reach the same map.
    // The second user name is single-quoted and its hash double-quoted, and both must come out
    // without quotes.
    const auto full = parse("# a facility's monitor\n"
                            "tls_server_config:\n"
                            "  cert_file: monitor.crt\n"
                            "  key_file: /etc/tessivar/monitor.key\n"
                            "  client_ca_file: clients-ca.crt\n"
                            "  client_auth_type: RequireAndVerifyClientCert\n"
                            "  min_version: TLS13\n"
                            "basic_auth_users:\n"
                            "  prometheus: " +
                            hash_ +
                            "\n"
                            "  'grafana': \"" +
                            hash_ +
                            "\"\n"
                            "unauthenticated_paths: [/healthz]\n");
    ASSERT_TRUE(full.value) << full.message;
    ASSERT_TRUE(full.value->tls);
    EXPECT_EQ(full.value->tls->certificate, files_.at("/etc/tessivar/monitor.crt"));
    EXPECT_EQ(full.value->tls->key, files_.at("/etc/tessivar/monitor.key"));
    EXPECT_EQ(full.value->tls->clientCa, files_.at("/etc/tessivar/clients-ca.crt"));
    EXPECT_EQ(full.value->tls->clientAuth, ClientAuth::RequireAndVerify);
    // min_version TLS13 becomes a GnuTLS priority string that drops every version and then adds
    // back 1.3 alone.
    EXPECT_EQ(full.value->tls->priorities, "NORMAL:-VERS-ALL:+VERS-TLS1.3");
    EXPECT_EQ(full.value->users.size(), 2U);
    EXPECT_EQ(full.value->users.at("grafana"), hash_);
    // With users configured, every path asks for credentials except the ones listed in
    // unauthenticated_paths.
    EXPECT_TRUE(full.value->asksCredentials("/metrics"));
    EXPECT_TRUE(full.value->asksCredentials("/events"));
    EXPECT_FALSE(full.value->asksCredentials("/healthz"));

    // TLS 1.2 and 1.3 unless the file narrows or widens it.
    const auto tlsOnly = parse("tls_server_config:\n"
                               "  cert_file: monitor.crt\n"
                               "  key_file: monitor.key\n");
    ASSERT_TRUE(tlsOnly.value) << tlsOnly.message;
    // With neither min_version nor max_version given, TLS 1.2 and 1.3 are allowed.
    EXPECT_EQ(tlsOnly.value->tls->priorities, "NORMAL:-VERS-ALL:+VERS-TLS1.2:+VERS-TLS1.3");
    EXPECT_EQ(tlsOnly.value->tls->clientAuth, ClientAuth::None);
    // TLS alone turns on no authentication, even with a certificate present.
    EXPECT_FALSE(tlsOnly.value->asksCredentials("/metrics"));

    const auto authOnly = parse("basic_auth_users:\n  prometheus: " + hash_ + "\n");
    ASSERT_TRUE(authOnly.value) << authOnly.message;
    EXPECT_FALSE(authOnly.value->tls);
    // Without unauthenticated_paths, even /healthz asks for credentials.
    EXPECT_TRUE(authOnly.value->asksCredentials("/healthz"));
}

TEST_F(WebConfigFile, AMistakeIsRefusedWithItsLine) {
    const std::string tls = "tls_server_config:\n"
                            "  cert_file: monitor.crt\n"
                            "  key_file: monitor.key\n";
    // Each case gives a file's text and the start of the refusal it must produce.
    const struct {
        std::string text;
        const char* says; // "web.yml line N: ..." starts with this
    } cases[] = {
        {"tls_server_config:\n  cert_file: [monitor.crt\n", "web.yml line 3: "},
        {"tls_config:\n  cert_file: a\n", "web.yml line 2: the web configuration has no key "
                                          "tls_config"},
        {tls + "  cert_fle: monitor.crt\n", "web.yml line 4: tls_server_config has no key "
                                            "cert_fle"},
        {"tls_server_config:\n  cert_file: monitor.crt\n", "web.yml line 2: tls_server_config "
                                                           "needs cert_file and key_file"},
        {"tls_server_config:\n  cert_file: missing.crt\n  key_file: monitor.key\n",
         "web.yml line 2: cannot read cert_file /etc/tessivar/missing.crt: No such file"},
        {"tls_server_config:\n  cert_file: monitor.crt\n  key_file: other.key\n",
         "web.yml line 2: the certificate and key are not a usable pair"},
        {"tls_server_config:\n  cert_file: garbage.pem\n  key_file: monitor.key\n",
         "web.yml line 2: the certificate and key are not a usable pair"},
        {tls + "  client_ca_file: garbage.pem\n  client_auth_type: VerifyClientCertIfGiven\n",
         "web.yml line 4: client_ca_file holds no PEM certificate"},
        {tls + "  client_ca_file: clients-ca.crt\n",
         "web.yml line 4: client_ca_file without a client_auth_type"},
        {tls + "  client_auth_type: RequireAndVerifyClientCert\n",
         "web.yml line 4: client_auth_type needs client_ca_file"},
        {tls + "  client_auth_type: RequireAnyClientCert\n",
         "web.yml line 4: RequireAnyClientCert takes a client certificate without checking"},
        {tls + "  client_auth_type: Maybe\n", "web.yml line 4: client_auth_type is "
                                              "NoClientCert, VerifyClientCertIfGiven or"},
        {tls + "  min_version: TLS14\n", "web.yml line 4: min_version is one of TLS10"},
        {tls + "  min_version: TLS13\n  max_version: TLS12\n",
         "web.yml line 4: min_version is above max_version"},
        {tls + "  cipher_suites: [TLS_AES_128_GCM_SHA256]\n",
         "web.yml line 4: cipher_suites names Go's suites"},
        {tls + "  cert_file: monitor.crt\n", "web.yml line 4: cert_file is given twice"},
        {"basic_auth_users:\n  prometheus: secret\n",
         "web.yml line 2: the password of prometheus is not a bcrypt hash"},
        {"basic_auth_users:\n  prometheus: $1$abc$def\n",
         "web.yml line 2: the password of prometheus is not a bcrypt hash"},
        {"basic_auth_users:\n  'a:b': " + hash_ + "\n",
         "web.yml line 2: a user name is not empty and has no \":\""},
        {"basic_auth_users: [prometheus]\n",
         "web.yml line 1: basic_auth_users is a mapping of keys to values"},
        {"basic_auth_users:\n  prometheus: " + hash_ + "\nunauthenticated_paths: [/metrics]\n",
         "web.yml line 3: only /healthz may be served without credentials"},
        {"unauthenticated_paths: [/healthz]\n",
         "web.yml line 1: unauthenticated_paths without basic_auth_users"},
        {"http_server_config:\n  http2: false\n", "web.yml line 2: http_server_config is not "
                                                  "taken here"},
        {"- a list\n", "web.yml line 1: the web configuration is a mapping"},
    };
    // rfind with position 0 only finds a match that starts at the very beginning, so this checks
    // for a prefix. A message may go on past the expected text, as with "No such file" followed by
    // " or directory".
    for (const auto& c : cases) {
        const auto parsed = parse(c.text);
        // Every case must be refused outright, with no partial configuration returned.
        EXPECT_FALSE(parsed.value) << c.text;
        EXPECT_EQ(parsed.message.rfind(c.says, 0), 0U)
            << "said: " << parsed.message << "\nwanted: " << c.says << "\nfor:\n"
            << c.text;
    }
}

// Reads a real file from disk, where relative paths resolve against the folder that holds it, here
// the temporary directory.
TEST(WebConfigLoad, AFileIsReadAndItsPathsBesideIt) {
    testing::TempDir dir;
    testing::TestAuthority authority("load authority");
    const testing::PemPair server = authority.issue("monitor", true);
    // Each ofstream is a temporary that is flushed and closed at the end of its statement, so
    // every file is complete before it is loaded.
    std::ofstream(dir.file("m.crt")) << server.certificate;
    std::ofstream(dir.file("m.key")) << server.key;
    std::ofstream(dir.file("web.yml")) << "tls_server_config:\n"
                                          "  cert_file: m.crt\n"
                                          "  key_file: m.key\n";
    const auto loaded = service::loadWebConfig(dir.file("web.yml"));
    ASSERT_TRUE(loaded.value) << loaded.message;
    EXPECT_EQ(loaded.value->tls->certificate, server.certificate);

    // A file that cannot be read is refused with its full path and the system's reason, and with
    // no line number, since nothing was parsed.
    const auto missing = service::loadWebConfig(dir.file("none.yml"));
    EXPECT_FALSE(missing.value);
    EXPECT_EQ(missing.message, "cannot read the web configuration " + dir.file("none.yml") +
                                   ": No such file or directory");
}

} // namespace
} // namespace tessivar
