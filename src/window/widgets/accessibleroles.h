// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace velmora {

// Roles that Qt's own interfaces get wrong for a screen reader: a top-level
// QWidget is exposed as a client area (AT-SPI "filler"), not a window, and a
// QFrame that floats over a pane as a frame, which Orca takes for a window of
// its own and whose events it drops because it is never active.
namespace accessibleroles {

// Installs the factory once; called at start-up, before any interface exists.
void install();

// The widget is exposed with this role, its other answers as Qt's own.
void setRole(QWidget *widget, QAccessible::Role role);

// The label is a notification: its text is its accessible name, and each
// announce() shows it afresh, which Orca speaks (status-bar notifications
// are read on showing).
void makeNotification(QLabel *label);
void announce(QLabel *label, const QString &text);

// The pane gives screen readers its spoken text (spokentext.h): the same
// offsets, without bullets and indent lines heard as punctuation or silence.
void makeSpokenText(QPlainTextEdit *pane);

} // namespace accessibleroles

} // namespace velmora
