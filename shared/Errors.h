// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Errors raised inside an event handler. The application's error handler shows
// message() in a plain box and abandons the handler that raised it.
class Exception : public std::exception
{
public:
    explicit Exception(const QString& message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// "Cannot open file %s"
class EFOpenError : public Exception
{
public:
    explicit EFOpenError(const QString& path);
};

// "Cannot create file %s"
class EFCreateError : public Exception
{
public:
    explicit EFCreateError(const QString& path);
};

// Raised by the settings store; the message names the value concerned.
class ERegistryException : public Exception
{
public:
    using Exception::Exception;
    static ERegistryException invalidType(const QString& valueName);
    static ERegistryException writeFailed(const QString& valueName);
};
