// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "scriptconverter.h"

#include <QString>

namespace velmora {

// The program's own words, and Qt's (its dialogs and standard menus), in the
// script shown: Simplified is what the sources say; Taiwan and Hong Kong come
// from the translations compiled into the program and Debian's Qt
// translations. Installing them makes Qt send every widget a LanguageChange,
// and each one shows its words again from tr().
class ProgramLanguage
{
public:
    // Installs the translations for the script. False, with nothing
    // changed, when the program's translation for it is missing.
    static bool show(Script script);
    static Script shown();

    // The resource holding the program's translation for the script; empty
    // for Simplified.
    static QString programTranslation(Script script);
    // Qt's own translation file for the script, from the installed ones:
    // Hong Kong falls back to Taiwan's where Qt has none of its own. Empty if
    // none is installed.
    static QString qtTranslation(Script script);
};

} // namespace velmora
