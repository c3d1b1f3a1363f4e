// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <exception>

namespace velmora {

// Base of every error the program reports to the user. The message is what
// the error box shows (it adds the closing full stop itself).
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) { }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A named resource is not in the module.
class EResNotFound : public Exception
{
public:
    explicit EResNotFound(const QString &name) : Exception(QStringLiteral("Resource %1 not found").arg(name))
    {
    }
};

// The message as an error box shows it: a full stop is added when the last
// character sorts after '.'.
inline QString withFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

} // namespace velmora
