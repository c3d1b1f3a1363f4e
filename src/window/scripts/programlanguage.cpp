// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "programlanguage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace velmora {

namespace {

struct Installed
{
    Script script = Script::Simplified;
    bool any = false;
    QTranslator program;
    QTranslator qt;
};

Installed &installed()
{
    static Installed i;
    return i;
}

} // namespace

QString ProgramLanguage::programTranslation(Script script)
{
    switch (script) {
    case Script::Simplified:
        return {};
    case Script::Taiwan:
        return QStringLiteral(":/velmora/translations/velmora_zh_TW.qm");
    case Script::HongKong:
        return QStringLiteral(":/velmora/translations/velmora_zh_HK.qm");
    }
    return {};
}

QString ProgramLanguage::qtTranslation(Script script)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QStringList names;
    switch (script) {
    case Script::Simplified:
        names = {QStringLiteral("qtbase_zh_CN")};
        break;
    case Script::Taiwan:
        names = {QStringLiteral("qtbase_zh_TW")};
        break;
    case Script::HongKong:
        names = {QStringLiteral("qtbase_zh_HK"), QStringLiteral("qtbase_zh_TW")};
        break;
    }
    for (const QString &name : names) {
        const QString path = folder + u'/' + name + QStringLiteral(".qm");
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

bool ProgramLanguage::show(Script script)
{
    Installed &i = installed();
    if (i.any && script == i.script)
        return true;
    const QString program = programTranslation(script);
    if (!program.isEmpty() && !QFileInfo::exists(program))
        return false;
    // Each install and removal tells every widget; they are sent together
    // once the event loop runs, or when the caller sends them.
    QCoreApplication::removeTranslator(&i.program);
    QCoreApplication::removeTranslator(&i.qt);
    if (!program.isEmpty() && i.program.load(program))
        QCoreApplication::installTranslator(&i.program);
    const QString qt = qtTranslation(script);
    if (!qt.isEmpty() && i.qt.load(qt))
        QCoreApplication::installTranslator(&i.qt);
    i.script = script;
    i.any = true;
    return true;
}

Script ProgramLanguage::shown()
{
    return installed().script;
}

} // namespace velmora
