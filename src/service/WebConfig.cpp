/*
 * Parses the web configuration YAML into a WebConfig, refusing whatever it does not know or cannot
 * honour with a message naming the file and line. Helpers inside parse throw a Refused holding the
 * YAML mark of the offending node; parseWebConfig catches it, or a YAML syntax error, and turns
 * the mark into "name line N: ". Files named in the text are read through the supplied ReadFile
 * relative to the given directory, and the TLS certificate, key and CA are loaded into GnuTLS
 * during parsing, so bad material is reported here. loadWebConfig supplies a reader backed by the
 * file system and the configuration file's own directory.
 */
#include "service/WebConfig.h"

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tessivar::service {

namespace {

// A refusal carries the place in the file it is about.
struct Refused {
    // When the node has no position in the text this is a null mark, and the message then names
    // only the file.
    YAML::Mark at;
    std::string why;
};

// The two arrays line up by index, 0 for TLS 1.0 to 3 for TLS 1.3: versionIndex returns a position
// in the first, and the priority string takes the same position from the second.
constexpr std::array<const char*, 4> kVersions = {"TLS10", "TLS11", "TLS12", "TLS13"};
constexpr std::array<const char*, 4> kGnuTlsVersions = {"VERS-TLS1.0", "VERS-TLS1.1", "VERS-TLS1.2",
                                                        "VERS-TLS1.3"};

std::string scalar(const YAML::Node& node, const std::string& key) {
    // A mapping, a sequence or a null node (a key with nothing after it) is refused, so an
    // accepted key always has text.
    if (!node.IsScalar())
        throw Refused{node.Mark(), key + " is a single value"};
    return node.Scalar();
}

// The entries of a mapping, each key once: a key given twice would leave which one counts to
// the parser.
std::vector<std::pair<std::string, YAML::Node>> entries(const YAML::Node& node,
                                                        const std::string& what) {
    if (node.IsNull())
        return {};
    if (!node.IsMap())
        throw Refused{node.Mark(), what + " is a mapping of keys to values"};
    std::vector<std::pair<std::string, YAML::Node>> out;
    for (const auto& entry : node) {
        if (!entry.first.IsScalar())
            throw Refused{entry.first.Mark(), "a key of " + what + " is not a name"};
        const std::string key = entry.first.Scalar();
        // A repeated key is refused at its second appearance.
        for (const auto& [seen, value] : out)
            if (seen == key)
                throw Refused{entry.first.Mark(), key + " is given twice"};
        out.emplace_back(key, entry.second);
    }
    return out;
}

// bcrypt as crypt writes it: $2a$, $2b$ or $2y$, a two-digit cost, 53 characters of salt and
// digest.
bool isBcrypt(const std::string& hash) {
    // Positions for $2b$10$ and 53 characters: 0, 3 and 6 are the dollars, 1 is the 2, 2 the
    // variant letter, 4 and 5 the cost; 60 characters in all.
    if (hash.size() != 60 || hash[0] != '$' || hash[1] != '2' || hash[3] != '$' || hash[6] != '$')
        return false;
    if (hash[2] != 'a' && hash[2] != 'b' && hash[2] != 'y')
        return false;
    if (!std::isdigit(static_cast<unsigned char>(hash[4])) ||
        !std::isdigit(static_cast<unsigned char>(hash[5])))
        return false;
    // For $2b$10$ the cost is 1 * 10 + 0 = 10; only 4 to 31 is accepted.
    const int cost = (hash[4] - '0') * 10 + (hash[5] - '0');
    if (cost < 4 || cost > 31)
        return false;
    // The 53 characters after the third dollar must be letters, digits, dots or slashes.
    return std::all_of(hash.begin() + 7, hash.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '/';
    });
}

std::string joinPath(const std::string& directory, const std::string& path) {
    // Absolute and empty paths are used as written; an empty result is refused by the caller
    // rather than read.
    if (path.empty() || path.front() == '/' || directory.empty())
        return path;
    // The directory "/" gives "/monitor.crt" without a doubled slash, and "." gives
    // "./monitor.crt".
    return directory.back() == '/' ? directory + path : directory + "/" + path;
}

int versionIndex(const YAML::Node& node, const std::string& key) {
    const std::string text = scalar(node, key);
    for (std::size_t i = 0; i < kVersions.size(); ++i)
        if (text == kVersions[i])
            return static_cast<int>(i);
    // The comparison is exact: lowercase tls12 or TLS1.2 is refused.
    throw Refused{node.Mark(), key + " is one of TLS10, TLS11, TLS12, TLS13, not \"" + text + "\""};
}

// The TLS material as GnuTLS will take it when the endpoint starts: found wanting now, it is a
// message naming the file rather than a server that does not start.
void checkTlsMaterial(const TlsSettings& tls, const YAML::Node& certAt, const YAML::Node& caAt,
                      const YAML::Node& top) {
    gnutls_certificate_credentials_t credentials = nullptr;
    // Nothing has been loaded yet, so this failure is reported at the top of the section.
    if (gnutls_certificate_allocate_credentials(&credentials) != GNUTLS_E_SUCCESS)
        throw Refused{top.Mark(), "GnuTLS could not be set up"};
    // The datum points into the string without copying, so it is valid only while tls lives, which
    // covers every use below.
    const auto datum = [](const std::string& text) {
        return gnutls_datum_t{reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())),
                              static_cast<unsigned>(text.size())};
    };
    const gnutls_datum_t cert = datum(tls.certificate);
    const gnutls_datum_t key = datum(tls.key);
    // No password and no flags are passed, so an encrypted key fails here; the failure is reported
    // at cert_file.
    int result = gnutls_certificate_set_x509_key_mem2(credentials, &cert, &key, GNUTLS_X509_FMT_PEM,
                                                      nullptr, 0);
    // The reason is held rather than thrown at once, so the credentials are freed on every path
    // before leaving.
    std::optional<Refused> refused;
    if (result < 0)
        refused = Refused{certAt.Mark(), std::string("the certificate and key are not a usable "
                                                     "pair (PEM, key without a password): ") +
                                             gnutls_strerror(result)};
    if (!refused && !tls.clientCa.empty()) {
        const gnutls_datum_t ca = datum(tls.clientCa);
        result = gnutls_certificate_set_x509_trust_mem(credentials, &ca, GNUTLS_X509_FMT_PEM);
        // The call returns the number of certificates taken, so zero as well as a negative error
        // means the file gave none.
        if (result <= 0)
            refused = Refused{caAt.Mark(), "client_ca_file holds no PEM certificate"};
    }
    gnutls_certificate_free_credentials(credentials);
    if (refused)
        throw *refused;
}

WebConfig parse(const YAML::Node& root, const std::string& directory, const ReadFile& read) {
    WebConfig config;
    if (root.IsNull())
        return config;
    // Reads the file a key names, relative to directory, at once, so a missing file is refused at
    // the key that names it.
    const auto readAt = [&](const YAML::Node& node, const std::string& key) {
        const std::string path = joinPath(directory, scalar(node, key));
        if (path.empty())
            throw Refused{node.Mark(), key + " is empty"};
        auto text = read(path);
        if (!text.value)
            throw Refused{node.Mark(), "cannot read " + key + " " + path + ": " + text.message};
        return std::move(*text.value);
    };

    for (const auto& [key, value] : entries(root, "the web configuration")) {
        if (key == "tls_server_config") {
            TlsSettings tls;
            YAML::Node certAt, keyAt, caAt, authAt;
            // Defaults are positions in kVersions: TLS12 through TLS13 when neither bound is
            // given.
            int minVersion = 2;
            int maxVersion = 3;
            YAML::Node minAt;
            // Keys are handled in the order written, each file read as soon as its key is seen.
            for (const auto& [name, node] : entries(value, key)) {
                if (name == "cert_file") {
                    certAt = node;
                    tls.certificate = readAt(node, name);
                } else if (name == "key_file") {
                    keyAt = node;
                    tls.key = readAt(node, name);
                } else if (name == "client_ca_file") {
                    caAt = node;
                    tls.clientCa = readAt(node, name);
                } else if (name == "client_auth_type") {
                    authAt = node;
                    const std::string type = scalar(node, name);
                    if (type == "NoClientCert")
                        tls.clientAuth = ClientAuth::None;
                    else if (type == "VerifyClientCertIfGiven")
                        tls.clientAuth = ClientAuth::VerifyIfGiven;
                    else if (type == "RequireAndVerifyClientCert")
                        tls.clientAuth = ClientAuth::RequireAndVerify;
                    else if (type == "RequestClientCert" || type == "RequireAnyClientCert")
                        throw Refused{node.Mark(),
                                      type + " takes a client certificate without checking "
                                             "it, which this monitor does not do: "
                                             "VerifyClientCertIfGiven or "
                                             "RequireAndVerifyClientCert"};
                    else
                        throw Refused{node.Mark(), "client_auth_type is NoClientCert, "
                                                   "VerifyClientCertIfGiven or "
                                                   "RequireAndVerifyClientCert, not \"" +
                                                       type + "\""};
                } else if (name == "min_version") {
                    minAt = node;
                    minVersion = versionIndex(node, name);
                } else if (name == "max_version") {
                    // No node is kept for max_version: a conflict between the bounds is reported
                    // at min_version, or at the section when min_version was not given.
                    maxVersion = versionIndex(node, name);
                } else if (name == "cipher_suites" || name == "curve_preferences" ||
                           name == "prefer_server_cipher_suites") {
                    throw Refused{node.Mark(), name + " names Go's suites; this monitor "
                                                      "takes GnuTLS's defaults for the "
                                                      "versions allowed: leave it out"};
                } else {
                    throw Refused{node.Mark(), "tls_server_config has no key " + name};
                }
            }
            // Nodes left default-constructed are null, so a missing cert_file or key_file shows
            // here; a key given with no value was already refused by scalar.
            if (certAt.IsNull() || keyAt.IsNull())
                throw Refused{value.Mark(), "tls_server_config needs cert_file and key_file"};
            if (minVersion > maxVersion)
                throw Refused{minAt.IsDefined() && !minAt.IsNull() ? minAt.Mark() : value.Mark(),
                              "min_version is above max_version"};
            // The CA and a checking client_auth_type must come together: either one alone is
            // refused at the key that was given.
            if (tls.clientAuth == ClientAuth::None && !tls.clientCa.empty())
                throw Refused{caAt.Mark(), "client_ca_file without a client_auth_type that "
                                           "checks client certificates"};
            if (tls.clientAuth != ClientAuth::None && tls.clientCa.empty())
                throw Refused{authAt.Mark(),
                              "client_auth_type needs client_ca_file to check certificates"};
            // With the defaults this becomes NORMAL:-VERS-ALL:+VERS-TLS1.2:+VERS-TLS1.3: every
            // version is removed, then each allowed one from min to max is added back.
            tls.priorities = "NORMAL:-VERS-ALL";
            for (int v = minVersion; v <= maxVersion; ++v)
                tls.priorities += std::string(":+") + kGnuTlsVersions[static_cast<std::size_t>(v)];
            // Run only after every key of the section has been read, so a CA given after cert_file
            // is still checked.
            checkTlsMaterial(tls, certAt, caAt, value);
            config.tls = std::move(tls);
        } else if (key == "basic_auth_users") {
            for (const auto& [user, node] : entries(value, key)) {
                // Basic auth splits user from password at the first colon, so a colon in the name
                // would make the credentials ambiguous.
                if (user.empty() || user.find(':') != std::string::npos)
                    throw Refused{node.Mark(), "a user name is not empty and has no \":\""};
                const std::string hash = scalar(node, user);
                if (!isBcrypt(hash))
                    throw Refused{node.Mark(), "the password of " + user +
                                                   " is not a bcrypt hash ($2b$10$ and 53 "
                                                   "characters; tessivar-monitor "
                                                   "--hash-password makes one)"};
                // entries has already refused a repeated user, so this never overwrites a hash.
                config.users[user] = hash;
            }
        } else if (key == "unauthenticated_paths") {
            if (!value.IsSequence())
                throw Refused{value.Mark(), key + " is a list of paths"};
            for (const auto& node : value) {
                const std::string path = scalar(node, key);
                // The path must match exactly: /healthz/ or /healthz with a query is refused.
                if (path != "/healthz")
                    throw Refused{node.Mark(), "only /healthz may be served without "
                                               "credentials, not \"" +
                                                   path + "\""};
                // A set, so /healthz listed twice is kept once.
                config.openPaths.insert(path);
            }
        } else if (key == "http_server_config") {
            throw Refused{value.Mark(), "http_server_config is not taken here: the monitor "
                                        "speaks HTTP/1.1 and sets its own headers"};
        } else {
            throw Refused{value.Mark(), "the web configuration has no key " + key};
        }
    }
    // Checked after the whole file, so the order of the top-level keys does not matter.
    if (!config.openPaths.empty() && config.users.empty())
        throw Refused{root.Mark(), "unauthenticated_paths without basic_auth_users: every "
                                   "path is open already"};
    return config;
}

} // namespace

Checked<WebConfig> parseWebConfig(const std::string& text, const std::string& name,
                                  const std::string& directory, const ReadFile& read) {
    const auto where = [&name](const YAML::Mark& at) {
        std::string place = name;
        // yaml-cpp counts lines from 0, hence the + 1; a null mark adds no line.
        if (!at.is_null())
            place += " line " + std::to_string(at.line + 1);
        return place + ": ";
    };
    try {
        const YAML::Node root = YAML::Load(text);
        // A value with an empty message means the file is accepted.
        return {parse(root, directory, read), {}};
    } catch (const Refused& refused) {
        return {std::nullopt, where(refused.at) + refused.why};
    } catch (const YAML::Exception& e) {
        // Syntax errors carry their own mark and message from yaml-cpp.
        return {std::nullopt, where(e.mark) + e.msg};
    }
}

Checked<WebConfig> loadWebConfig(const std::string& path) {
    const ReadFile read = [](const std::string& file) -> Checked<std::string> {
        // errno is cleared so a value left by earlier calls is not reported; when the stream fails
        // without setting it, EIO is reported.
        errno = 0;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        if (in)
            text << in.rdbuf();
        if (!in || in.bad())
            return {std::nullopt, std::strerror(errno != 0 ? errno : EIO)};
        return {text.str(), {}};
    };
    const auto text = read(path);
    if (!text.value)
        return {std::nullopt, "cannot read the web configuration " + path + ": " + text.message};
    const std::size_t slash = path.rfind('/');
    // A path without a slash lies in the working directory; for /web.yml the slash is at 0 and the
    // substring would be empty, so "/" is passed instead.
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    return parseWebConfig(*text.value, path, slash == 0 ? "/" : directory, read);
}

} // namespace tessivar::service
