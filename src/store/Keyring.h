#pragma once

#include <QString>

#include <optional>

namespace orvalia::store {

// A place where this desk keeps a secret under a key.
class SecretPlace {
public:
    virtual ~SecretPlace() = default;
    // The secret kept under `key`; nothing when none is, or when the place cannot be reached.
    virtual std::optional<QString> read(const QString &key) const = 0;
    // Keeps the secret under `key`; false when the place cannot (none on this computer, refused).
    virtual bool write(const QString &key, const QString &secret) const = 0;
    virtual void forget(const QString &key) const = 0;
};

// The system's keyring (the Secret Service of the desktop, KWallet, …) through QtKeychain, under
// the service "Orvalia". Each request waits for its answer in an event loop of its own, never
// longer than `boundMs`: a computer with no keyring or no session bus answers at once, and one
// whose keyring does not answer never holds the desk for long.
class SystemKeyring final : public SecretPlace {
public:
    explicit SystemKeyring(int boundMs = 3000)
        : m_boundMs(boundMs) {}
    // The keyring the program uses.
    static const SystemKeyring &instance();

    std::optional<QString> read(const QString &key) const override;
    bool write(const QString &key, const QString &secret) const override;
    void forget(const QString &key) const override;

private:
    int m_boundMs;
};

} // namespace orvalia::store
