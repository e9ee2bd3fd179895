#pragma once

#include <QByteArray>

namespace vexlo::component_signature {

// Checks a detached Ed25519 signature given as base64 text (white space
// around it ignored) over `content` with a 32-byte public key. Safe on any
// thread.
bool verify(const QByteArray &content, const QByteArray &signatureText,
            const QByteArray &publicKey);

} // namespace vexlo::component_signature
