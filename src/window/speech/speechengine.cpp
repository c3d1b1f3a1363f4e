// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "speechengine.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace velmora {

bool isMandarinVoice(const SpeechVoice &voice)
{
    if (voice.locale.language() == QLocale::Chinese)
        return true;
    return voice.locale.language() == QLocale::C
        && voice.name.contains(QLatin1String("Mandarin"), Qt::CaseInsensitive);
}

bool isMandarinLanguage(const QString &code)
{
    const QStringList tags = code.toLower().split(QRegularExpression(QStringLiteral("[-_]")));
    if (tags.first() == u"cmn")
        return true;
    if (tags.first() != u"zh")
        return false;
    static const QStringList others = {QStringLiteral("yue"), QStringLiteral("hak"), QStringLiteral("nan"),
                                       QStringLiteral("wuu"), QStringLiteral("hsn"), QStringLiteral("gan"),
                                       QStringLiteral("hk"),  QStringLiteral("mo")};
    return std::none_of(tags.begin() + 1, tags.end(), [](const QString &t) { return others.contains(t); });
}

QLocale mandarinLocale(const QString &code)
{
    QString name = code;
    name.replace(u'-', u'_');
    if (name.startsWith(QLatin1String("cmn"), Qt::CaseInsensitive))
        name.replace(0, 3, QStringLiteral("zh"));
    const QLocale locale(name);
    return locale.language() == QLocale::Chinese ? locale : QLocale(QLocale::Chinese, QLocale::China);
}

void SpeechEngine::setState(State state, const QString &error)
{
    m_error = error;
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

} // namespace velmora
