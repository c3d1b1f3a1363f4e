// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "crossreferences.h"

#include <QFrame>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;

namespace velmora {

class CrossReferenceLinks;

// Where a link goes, without leaving the page: a short while after the
// pointer rests on a link, or Tab selects one, a small panel near it shows
// the target entry's title and its key points. Moving off the link, Esc,
// scrolling or a new text closes it. Screen readers hear the same summary
// as the selected link's description.
class LinkPreview : public QFrame
{
    Q_OBJECT

public:
    static constexpr int Delay = 500; // milliseconds, as tooltips wait
    static constexpr int MostPoints = 5;

    struct Summary
    {
        QString title;
        QStringList points; // the key points without their indent and bullet
        QString lead; // a heading entry's list, or the first paragraph, when there are no key points
    };

    // entryText gives an entry's declared text (it may throw velmora::Exception);
    // shown turns declared text into the script shown.
    LinkPreview(
        CrossReferenceLinks *links, QPlainTextEdit *pane, QWidget *window,
        std::function<QString(int entry)> entryText,
        std::function<QString(const QString &)> shown = [](const QString &s) { return s; });

    // The title and the first run of key points of an entry's text.
    static Summary summarise(QStringView text);
    // An entry's summary in the script shown; empty when it cannot be read.
    Summary summaryOf(int entry) const;
    // The summary as one line to be heard: title, then the points.
    QString spokenSummary(int entry) const;

    // The link whose preview is shown.
    std::optional<CrossReference> shownLink() const { return isVisible() ? m_shown : std::nullopt; }
    void dismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Source { Pointer, Keyboard };
    void schedule(const CrossReference &link, Source source);
    void showPending();

    CrossReferenceLinks *m_links;
    QPlainTextEdit *m_pane;
    QWidget *m_viewport;
    std::function<QString(int)> m_entryText;
    std::function<QString(const QString &)> m_shownText;
    QLabel *m_title;
    QLabel *m_points;
    QTimer m_delay;
    std::optional<CrossReference> m_pending;
    std::optional<CrossReference> m_shown;
    Source m_source = Source::Pointer;
};

} // namespace velmora
