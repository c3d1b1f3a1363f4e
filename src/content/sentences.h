// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "textspan.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace velmora {

// The sentences of a text, for reading aloud one at a time. A sentence ends at
// 。！？；… (and their Latin forms); a run of such marks stays together, and
// closing quotes and brackets stay with the sentence they close. A full stop
// inside a number or a word (1.5, tarsilo.example) ends nothing. A line break
// ends a sentence only where a new line begins something of its own: a blank
// line, an indented paragraph, a bullet or a numbered item; a line that was
// merely broken to fit a width (the introduction's, the timetable's) goes on
// into the next. Spaces around a sentence are left out, and pieces with
// nothing to say (blank, or marks alone) are skipped.
QList<TextSpan> splitSentences(QStringView text);

// What a voice should be given for a sentence as it is shown: its content,
// not its layout or marks, so that a listener hears no punctuation names.
// A leading bullet and indents are dropped, a line broken inside the sentence
// is joined (with a space only between Latin words), a range's "~" or "-"
// between numbers or times is read 到, a clock time 9:00 is read 9点,
// 【】 around search hits are dropped, and a line of tone-marked pinyin alone
// gives nothing (it would be spelt out letter by letter).
QString speakableText(QStringView sentence);

} // namespace velmora
