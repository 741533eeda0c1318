#pragma once
// The addresses that the client does not get from its local database. Each
// has a built-in value and can be pointed elsewhere (the demo and the tests
// point them at loopback) through an environment variable.

#include <QString>

namespace platform::config {

// Base URL of the cloud host, without a trailing slash ("SORVANTO_CLOUD").
// The service paths ("/sorvanto/remotedb/Version3b/", ...) are appended.
QString cloudBaseUrl();
// Host and user of the built-in document FTP account
// ("SORVANTO_FTP_HOST", "SORVANTO_FTP_USER").
QString defaultFtpHost();
QString defaultFtpUser();
// The update server, scheme, host and port without a trailing slash
// ("SORVANTO_UPDATE"); the info file is asked for over plain HTTP on the
// default port unless the variable says otherwise.
QString updateHost();
// Where the update server keeps the info file of this client.
inline constexpr const char *kUpdateInfoPath = "/update/Sorvanto-WindowsClient/Sorvanto_LiveUpdate.INF";
// The info file's URL: updateHost() + kUpdateInfoPath.
QString updateInfoUrl();
// A CA bundle that HTTPS clients trust in addition to the system's
// ("SORVANTO_CA_FILE"); empty when not set.
QString caFile();
// Why the file caFile() names cannot be used (missing, unreadable, a
// folder), as a log text; empty when none is set or it can be read.
QString caFileProblem();

// The service URLs of the cloud host.
QString remoteDbUrlB(); // ".../sorvanto/remotedb/Version3b/", tried first
QString remoteDbUrlA(); // ".../sorvanto/remotedb/Version3a/", the fall-back
QString sparkleUrlB();
QString sparkleUrlA();

// Built-in account of the remote-database service and the key of the
// version endpoint.
inline constexpr const char *kRemoteDbUser = "[3C7D21E0-94B6-4A8F-B2D5-6E0F18C9A347]";
inline constexpr const char *kRemoteDbPassword = "[E6A2C8D1-07F4-4B3E-9C1A-5D72E0B8F46C]";
inline constexpr const char *kSyncVersionKey = "C94B3D06-2E7A-4F19-A5C3-6B08D4E1F7A9";

} // namespace platform::config
