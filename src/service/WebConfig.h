#pragma once
// Who may read the monitor's endpoint and over what: TLS and basic auth, in the web
// configuration file format the Prometheus exporters share, so a facility configures this
// monitor as it configures its node exporters:
//
//   tls_server_config:
//     cert_file: monitor.crt          # relative paths are read beside this file
//     key_file: monitor.key
//     client_ca_file: clients-ca.crt  # optional, with client_auth_type
//     client_auth_type: RequireAndVerifyClientCert
//     min_version: TLS12              # optional: TLS10 .. TLS13, likewise max_version
//   basic_auth_users:
//     prometheus: $2b$10$...          # bcrypt, as htpasswd -B or --hash-password writes it
//   unauthenticated_paths: [/healthz] # this monitor's own key: a health check without
//                                     # credentials, for a load balancer or a service check
//
// What the file does not say stays as it is without it: no TLS, no credentials asked. A key
// this monitor does not know, or one it cannot honour, is an error naming its line rather
// than a setting silently ignored.

#include "link/ComSelect.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace tessivar::service {

enum class ClientAuth {
    None,             // NoClientCert
    VerifyIfGiven,    // VerifyClientCertIfGiven
    RequireAndVerify, // RequireAndVerifyClientCert
};

struct TlsSettings {
    // PEM text, read when the file is loaded: a file that changes later changes nothing.
    std::string certificate;
    std::string key;
    std::string clientCa;
    ClientAuth clientAuth = ClientAuth::None;
    // A GnuTLS priority string with the versions allowed.
    std::string priorities;
};

struct WebConfig {
    std::optional<TlsSettings> tls;
    // User name to its bcrypt hash; empty: no credentials asked.
    std::map<std::string, std::string> users;
    // Paths served without credentials while users are configured.
    std::set<std::string> openPaths;

    bool asksCredentials(const std::string& path) const {
        return !users.empty() && openPaths.count(path) == 0;
    }
};

// Reads a file's whole text, or says why it cannot.
using ReadFile = std::function<Checked<std::string>(const std::string& path)>;

// The configuration in text, with the files it names read through read relative to
// directory. The reason, naming where the text says what cannot be, when it is refused.
Checked<WebConfig> parseWebConfig(const std::string& text, const std::string& name,
                                  const std::string& directory, const ReadFile& read);
// The file at path, as above.
Checked<WebConfig> loadWebConfig(const std::string& path);

} // namespace tessivar::service
