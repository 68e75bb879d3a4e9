#pragma once

#include <QString>

namespace orvalia::domain {

// The product's fixed identity, shared by the host's application context and the record store.
inline QString productName() {
    return QStringLiteral("Orvalia");
}
inline QString productVersion() {
    return QStringLiteral("1.1.0");
}
// Names the per-user folders in which the record store and the installation's settings live.
inline QString applicationIdentifier() {
    return QStringLiteral("com.orvalia.Orvalia");
}
inline QString productDescription() {
    return QStringLiteral("Orvalia - Gestion hôtellerie, restauration, stock et facturation");
}

} // namespace orvalia::domain
