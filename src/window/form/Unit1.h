// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "scriptconverter.h"
#include "search.h"
#include "ui_Unit1.h"

#include <QWidget>

#include <memory>

namespace velmora {
class CrossReferenceLinks;
class EntryOutline;
class FindBar;
class FindBars;
class FixedColourGuard;
class HitMarker;
class LinkPreview;
class ReadingTypography;
class PaneZoom;
class ReadAloud;
class ReaderCommands;
class ReadingNavigator;
class ScriptDisplay;
class SearchPopup;
} // namespace velmora

// The main window: the contents list and reading pane, the timetable, the
// About page, the publisher links and the exit button. Every control and text
// comes from Unit1.ui; this class holds the event handlers and hands each
// reading aid the controls it acts on.
class TForm1 : public QWidget, public Ui::TForm1
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    // Reading aloud stops as the panes go; its signals must not reach a half-destroyed form.
    ~TForm1() override;

    // The client area's fixed size in Unit1.ui, in design pixels: known
    // before any form exists, to choose the scale the window fits at.
    static constexpr QSize designSize() { return {761, 598}; }

    // The creation event: raised once the definition is loaded, before the
    // window is first shown.
    void create();

    void FormCreate(QObject *Sender);
    void ListBox1Click(QObject *Sender);
    void Button1Click(QObject *Sender);
    void Button2Click(QObject *Sender);
    void Label1Click(QObject *Sender);
    void Label3Click(QObject *Sender);

    // The reading aids, for tests and benchmarks.
    velmora::ReaderCommands *commands() const { return m_commands; }
    velmora::ReadingNavigator *navigator() const { return m_navigator; }
    velmora::SearchPopup *searchPopup();
    const velmora::HandbookSearch &handbookSearch() const { return m_search; }
    velmora::HitMarker *hitsOf(const QPlainTextEdit *pane) const;
    velmora::PaneZoom *zoomOf(const QPlainTextEdit *pane) const;
    velmora::ScriptDisplay *scriptDisplay() const { return m_scripts; }
    // Shows the window in a script for this session; says so in the status
    // bar when it cannot, and stays as it was.
    bool showScript(velmora::Script script);
    velmora::FindBar *findBarOf(QPlainTextEdit *pane);
    velmora::ReadingTypography *typography() const { return m_typography; }
    velmora::CrossReferenceLinks *links() const { return m_links; }
    velmora::LinkPreview *linkPreview() const { return m_preview; }
    velmora::EntryOutline *outline() const { return m_outline; }
    void openSearch();
    void openFindBar();
    velmora::ReadAloud *readAloud() const { return m_readAloud; }
    velmora::FixedColourGuard *colourGuard() const { return m_colours; }
    // Reads the pane that has focus (or the shown page's text) aloud.
    void readAloudHere();

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setUpReadingAids();
    void nameShownPage();
    void showComposedTexts();
    QString licenceTextsPlace() const;
    void buildSearchIndex();
    void makeFolder();
    void showFound(int document, const QString &query);
    void zoomCurrentPane(int steps);
    void printShownPage();
    void updateCommandsForPage();
    QString paneName(const QPlainTextEdit *pane) const;
    void setUpScripts();
    void showContextMenu(QPlainTextEdit *pane, const QPoint &pos);
    void setUpReadAloud();
    void nameEntryPane();
    void announceOpened(QPlainTextEdit *pane);

    velmora::HandbookSearch m_search;
    std::unique_ptr<velmora::ScriptFolder> m_folder; // made with the search index or the first find
    velmora::ScriptDisplay *m_scripts = nullptr;
    // The declared Simplified texts the search indexes, whatever is shown.
    QStringList m_rows;
    QString m_timetableTitle;
    QString m_timetableText;
    velmora::SearchPopup *m_popup = nullptr;
    velmora::ReaderCommands *m_commands = nullptr;
    velmora::ReadingNavigator *m_navigator = nullptr;
    velmora::HitMarker *m_entryHits = nullptr;
    velmora::HitMarker *m_timetableHits = nullptr;
    velmora::PaneZoom *m_entryZoom = nullptr;
    velmora::PaneZoom *m_timetableZoom = nullptr;
    velmora::FindBars *m_finding = nullptr;
    velmora::ReadingTypography *m_typography = nullptr;
    velmora::CrossReferenceLinks *m_links = nullptr;
    velmora::LinkPreview *m_preview = nullptr;
    velmora::EntryOutline *m_outline = nullptr;
    velmora::ReadAloud *m_readAloud = nullptr;
    velmora::FixedColourGuard *m_colours = nullptr;
    bool m_iconAsked = false;
};

extern TForm1 *Form1;
