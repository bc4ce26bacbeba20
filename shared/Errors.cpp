// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"

// Each error builds its whole message at construction; the base keeps it with a UTF-8 copy, so the
// pointer from what() stays valid for as long as the exception object does, and what() itself
// allocates nothing.
Exception::Exception(const QString& message) : m_message(message), m_utf8(message.toUtf8()) {}

EFOpenError::EFOpenError(const QString& path)
    : Exception(QStringLiteral("Cannot open file %1").arg(path))
{
}

EFCreateError::EFCreateError(const QString& path)
    : Exception(QStringLiteral("Cannot create file %1").arg(path))
{
}

ERegistryException ERegistryException::invalidType(const QString& valueName)
{
    return ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(valueName));
}

ERegistryException ERegistryException::writeFailed(const QString& valueName)
{
    return ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(valueName));
}
