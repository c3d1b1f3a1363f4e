// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "readercommands.h"

#include "scriptconverter.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace velmora {

namespace {

QList<QKeySequence> merged(QKeySequence::StandardKey standard, const QList<QKeySequence> &alternatives)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    for (const QKeySequence &k : alternatives)
        if (!keys.contains(k))
            keys.append(k);
    return keys;
}

QString keysOf(const QList<QAction *> &actions)
{
    QStringList keys;
    for (const QAction *a : actions)
        for (const QKeySequence &k : a->shortcuts()) {
            const QString text = k.toString(QKeySequence::NativeText);
            if (!keys.contains(text))
                keys.append(text);
        }
    return keys.join(QStringLiteral("、"));
}

} // namespace

ReaderCommands::ReaderCommands(QWidget *window) : QObject(window), m_window(window)
{
    findInEntry = add(QKeySequence::keyBindings(QKeySequence::Find));
    find = add({QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)});
    findNext = add({QKeySequence(Qt::Key_F3)});
    findPrevious = add({QKeySequence(Qt::SHIFT | Qt::Key_F3)});
    zoomIn = add(
        merged(QKeySequence::ZoomIn,
               {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)}));
    zoomOut = add(merged(QKeySequence::ZoomOut, {}));
    zoomReset = add({QKeySequence(Qt::CTRL | Qt::Key_0)});
    nextEntry = add({QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    previousEntry = add({QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    // Alt with the arrows: neither the panes nor the list take them.
    nextHeading = add({QKeySequence(Qt::ALT | Qt::Key_Down)});
    previousHeading = add({QKeySequence(Qt::ALT | Qt::Key_Up)});
    outline = add({QKeySequence(Qt::CTRL | Qt::Key_L)});
    for (int i = 0; i < 3; ++i)
        pages.append(add({QKeySequence(Qt::CTRL | (Qt::Key_1 + i))}));
    switchPane = add({QKeySequence(Qt::Key_F6)});
    print = add(merged(QKeySequence::Print, {}));
    printPreview = add({});
    back = add(merged(QKeySequence::Back, {QKeySequence(Qt::ALT | Qt::Key_Left)}));
    forward = add(merged(QKeySequence::Forward, {QKeySequence(Qt::ALT | Qt::Key_Right)}));
    back->setEnabled(false);
    forward->setEnabled(false);
    readAloud = add({QKeySequence(Qt::Key_F5)});
    pauseReading = add({QKeySequence(Qt::SHIFT | Qt::Key_F5)});
    // Esc only while reading: the search box closes with it otherwise.
    stopReading = add({QKeySequence(Qt::Key_Escape)});
    slower = add({QKeySequence(Qt::ALT | Qt::Key_Minus)});
    faster = add({QKeySequence(Qt::ALT | Qt::Key_Equal)});
    pauseReading->setEnabled(false);
    stopReading->setEnabled(false);
    // Mouse buttons go to the widget under the pointer, which may take them
    // for itself: they are caught before any widget of the window sees them.
    qApp->installEventFilter(this);

    scripts = new QActionGroup(this);
    scripts->setExclusive(true);
    // Each script is named in its own, whichever is shown: not translated.
    for (const QString &name :
         {QStringLiteral("简体"), QStringLiteral("繁體（台灣）"), QStringLiteral("繁體（香港）")}) {
        QAction *choice = add({});
        choice->setText(name);
        choice->setCheckable(true);
        scripts->addAction(choice);
        scriptChoices.append(choice);
    }
    scriptChoices.first()->setChecked(true);
    nextScript = add({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)});
    retranslate();
    const bool traditional = traditionalDisplayAvailable();
    scripts->setVisible(traditional);
    nextScript->setEnabled(traditional);
    nextScript->setVisible(traditional);
}

void ReaderCommands::retranslate()
{
    findInEntry->setText(tr("查找…"));
    find->setText(tr("搜索全书…"));
    findNext->setText(tr("下一处"));
    findPrevious->setText(tr("上一处"));
    zoomIn->setText(tr("放大"));
    zoomOut->setText(tr("缩小"));
    zoomReset->setText(tr("还原大小"));
    nextEntry->setText(tr("下一条"));
    previousEntry->setText(tr("上一条"));
    nextHeading->setText(tr("下一个小标题"));
    previousHeading->setText(tr("上一个小标题"));
    outline->setText(tr("本条小标题…"));
    for (int i = 0; i < pages.size(); ++i)
        pages[i]->setText(tr("第 %1 页").arg(i + 1));
    switchPane->setText(tr("在目录和正文之间切换"));
    print->setText(tr("打印…"));
    printPreview->setText(tr("打印预览…"));
    back->setText(tr("后退"));
    forward->setText(tr("前进"));
    readAloud->setText(tr("朗读"));
    pauseReading->setText(m_resumes ? tr("继续朗读") : tr("暂停朗读"));
    stopReading->setText(tr("停止朗读"));
    slower->setText(tr("减慢语速"));
    faster->setText(tr("加快语速"));
    nextScript->setText(tr("切换简体、繁体"));
}

void ReaderCommands::setPauseResumes(bool resumes)
{
    m_resumes = resumes;
    pauseReading->setText(resumes ? tr("继续朗读") : tr("暂停朗读"));
}

QList<QAction *> ReaderCommands::convertible() const
{
    QList<QAction *> all = m_window->actions();
    all.removeIf([this](QAction *a) { return a->parent() != this || scriptChoices.contains(a); });
    return all;
}

bool ReaderCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == m_window) {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        QAction *action = button == Qt::BackButton ? back : button == Qt::ForwardButton ? forward : nullptr;
        if (action) {
            if (action->isEnabled())
                action->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QAction *ReaderCommands::add(const QList<QKeySequence> &keys)
{
    auto *action = new QAction(this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    m_window->addAction(action);
    return action;
}

QString ReaderCommands::keyList() const
{
    const QString gap = QStringLiteral("\u3000");
    QStringList lines{
        keysOf({findInEntry}) + gap + tr("在本条中查找；") + keysOf({find}) + gap
            + tr("搜索全书（Esc 关闭）"),
        // Two short commands share a line: the page has room for no more lines.
        keysOf({findNext, findPrevious}) + gap + tr("下一处、上一处；") + keysOf({print}) + gap
            + tr("打印当前条目"),
        keysOf({nextEntry, previousEntry}) + gap + tr("下一条、上一条"),
        keysOf({nextHeading, previousHeading}) + gap + tr("下一个、上一个小标题；") + keysOf({outline}) + gap
            + tr("小标题列表"),
        keysOf({back, forward}) + gap + tr("后退、前进（鼠标侧键同样可用）"),
        keysOf(pages) + gap + tr("切换页面"),
        keysOf({switchPane}) + gap + switchPane->text() + tr("；正文中 Tab 到下一个链接，Enter 打开"),
        tr("Ctrl+滚轮") + QStringLiteral("、") + keysOf({zoomIn, zoomOut}) + gap
            + tr("缩放正文，%1 还原").arg(keysOf({zoomReset})),
        keysOf({readAloud, pauseReading, stopReading}) + gap
            + tr("朗读（从光标所在句或选中的文字起）、暂停或继续、停止；") + keysOf({slower, faster}) + gap
            + tr("减慢、加快"),
    };
    if (nextScript->isEnabled())
        lines.append(keysOf({nextScript}) + gap + tr("切换简体、繁体显示"));
    return lines.join(u'\n');
}

} // namespace velmora
