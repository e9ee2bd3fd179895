#pragma once

#include "platform/settings.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace vexlo {

// Secrets (a proxy's password) kept in the desktop's secret store (the
// Secret Service on Linux, the Keychain on macOS) under the service
// "Vexlo". Every call is answered on the calling thread's event loop and
// never blocks it. Where no store answers, callers keep the secret in the
// owner-only settings file instead.
namespace secret_store {

struct Lookup
{
    bool storeAnswered = false;  // false: no secret store runs here
    std::optional<QString> secret; // none stored under the name
};

QCoro::Task<Lookup> read(QString name);
// True when the store took the secret.
QCoro::Task<bool> write(QString name, QString secret);
// True when the store answered (whether or not it held the name).
QCoro::Task<bool> remove(QString name);

} // namespace secret_store

// A proxy list's text split in two: what the settings file may hold (each
// proxy's password taken out, "user@host:port" kept) and whether there was
// a password to take out.
struct ProxyText
{
    QString withoutPasswords;
    bool hadPassword = false;
};
ProxyText splitProxyPasswords(const QString &proxyList);

// Stores a proxy text under `key`: with a password in it, the password goes
// to the secret store (under the key's name) and the settings file keeps the
// rest; where no store answers, the settings file (mode 600) keeps it all.
// Of two stores of one key, the later one wins.
QCoro::Task<void> storeProxyText(SettingKey<QString> key, QString text);
// The text stored under `key` with its passwords back from the secret
// store. A password the settings file holds in clear moves to the store
// when one answers.
QCoro::Task<QString> loadProxyText(SettingKey<QString> key);

} // namespace vexlo
