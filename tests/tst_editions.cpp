// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "entryloader.h"
#include "scriptconverter.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <map>

using namespace velmora;

Q_DECLARE_METATYPE(velmora::Script)

// Both Traditional editions, every entry and contents row, against the
// table of reviewed forms in edition-forms.txt.
class TestEditions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void forms_data();
    void forms();
    void quotationMarks_data();
    void quotationMarks();
    void shownCharactersFoldBack_data();
    void shownCharactersFoldBack();

private:
    struct Texts
    {
        QStringList source, shown;
    };
    Texts m_texts[2]; // Taiwan, Hong Kong
};

namespace {

QStringList contentsRows()
{
    QFile plan(QStringLiteral(VELMORA_CONTENT_DIR "/contents.txt"));
    if (!plan.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList rows;
    for (const QString &line : QString::fromUtf8(plan.readAll()).split(u'\n'))
        if (!line.startsWith(u'#') && line.contains(u'\t'))
            rows << line.section(u'\t', 1);
    return rows;
}

int occurrences(const QStringList &texts, const QString &word)
{
    int n = 0;
    for (const QString &t : texts)
        n += int(t.count(word));
    return n;
}

} // namespace

void TestEditions::initTestCase()
{
    if (!traditionalDisplayAvailable())
        QSKIP("built without the Traditional editions");
    const QStringList rows = contentsRows();
    QCOMPARE(rows.size(), storedEntryCount());
    for (const Script script : {Script::Taiwan, Script::HongKong}) {
        ScriptConverter c;
        QVERIFY2(c.setScript(script), qPrintable(c.errorString()));
        Texts &t = m_texts[script == Script::Taiwan ? 0 : 1];
        for (int row = 0; row < storedEntryCount(); ++row)
            t.source << loadEntryText(row).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.source += rows;
        for (const QString &s : t.source)
            t.shown << c.convert(s);
    }
}

void TestEditions::forms_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("simplified"); // empty: the form must never appear
    QFile table(QStringLiteral(VELMORA_FORMS_TABLE));
    QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
    int line = 0;
    for (const QString &l : QString::fromUtf8(table.readAll()).split(u'\n')) {
        ++line;
        if (l.isEmpty() || l.startsWith(u'#'))
            continue;
        const QStringList f = l.split(u'\t');
        const bool never = f.size() == 3 && f[1] == u"never";
        const bool always = f.size() == 4 && f[1] == u"always";
        QVERIFY2(never || always, qPrintable(QStringLiteral("edition-forms.txt:%1: %2").arg(line).arg(l)));
        for (const QString &name : f[0].split(u',')) {
            QVERIFY2(name == u"zh-TW" || name == u"zh-HK",
                     qPrintable(QStringLiteral("edition-forms.txt:%1").arg(line)));
            const Script script = name == u"zh-TW" ? Script::Taiwan : Script::HongKong;
            QTest::addRow("%s %s %s", qPrintable(name), qPrintable(f[1]), qPrintable(f[2]))
                << script << f[2] << (always ? f[3] : QString());
        }
    }
}

void TestEditions::forms()
{
    QFETCH(Script, script);
    QFETCH(QString, form);
    QFETCH(QString, simplified);
    const Texts &t = m_texts[script == Script::Taiwan ? 0 : 1];
    if (simplified.isEmpty()) {
        for (qsizetype i = 0; i < t.shown.size(); ++i)
            QVERIFY2(!t.shown[i].contains(form),
                     qPrintable(QStringLiteral("text %1: …%2…")
                                    .arg(i + 1)
                                    .arg(t.shown[i].mid(qMax<qsizetype>(0, t.shown[i].indexOf(form) - 8),
                                                        form.size() + 16))));
        return;
    }
    const int wanted = occurrences(t.source, simplified);
    QVERIFY2(wanted > 0, qPrintable(simplified + QStringLiteral(" is not in the handbook")));
    QCOMPARE(occurrences(t.shown, form), wanted);
}

void TestEditions::quotationMarks_data()
{
    QTest::addColumn<Script>("script");
    QTest::newRow("Taiwan") << Script::Taiwan;
    QTest::newRow("Hong Kong") << Script::HongKong;
}

// “…” as 「…」 and ‘…’ as 『…』, every one of them.
void TestEditions::quotationMarks()
{
    QFETCH(Script, script);
    const Texts &t = m_texts[script == Script::Taiwan ? 0 : 1];
    for (const QChar mark : QStringLiteral("“”‘’"))
        QCOMPARE(occurrences(t.shown, mark), 0);
    const int opening = occurrences(t.source, QStringLiteral("“")),
              inner = occurrences(t.source, QStringLiteral("‘"));
    QVERIFY(opening > 0);
    QCOMPARE(occurrences(t.shown, QStringLiteral("「")),
             opening + occurrences(t.source, QStringLiteral("「")));
    QCOMPARE(occurrences(t.shown, QStringLiteral("『")), inner + occurrences(t.source, QStringLiteral("『")));
}

void TestEditions::shownCharactersFoldBack_data()
{
    quotationMarks_data();
}

// A search folds both sides: every character an edition shows must fold as
// the one it most often stands for, or a query copied from the pane would
// miss. (A phrase of the same length, 軟體 for 软件, also puts 體 where 件
// was: the search's words read that back.) Folding twice changes nothing.
void TestEditions::shownCharactersFoldBack()
{
    QFETCH(Script, script);
    ScriptConverter c;
    QVERIFY(c.setScript(script));
    ScriptFolder folder;
    QVERIFY(folder.isActive());
    std::map<QChar, std::map<QChar, int>> standsFor;
    for (int row = 0; row < storedEntryCount(); ++row) {
        const QString source = loadEntryText(row).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        ConversionMap map;
        const QString shown = c.convert(source, &map);
        QCOMPARE(folder.foldCharacters(folder.foldCharacters(shown)), folder.foldCharacters(shown));
        for (qsizetype i = 0; i < source.size(); ++i) {
            const TextSpan s = map.toConverted(TextSpan{i, 1});
            if (s.length == 1 && source[i].unicode() >= 0x3400)
                ++standsFor[shown[s.start]][source[i]];
        }
    }
    QVERIFY(standsFor.size() > 1000);
    for (const auto &[shown, sources] : standsFor) {
        const auto most = std::max_element(sources.begin(), sources.end(),
                                           [](const auto &a, const auto &b) { return a.second < b.second; });
        // Only where the character is what its source becomes on its own: a
        // word of the project's vocabulary (A肝 for 甲肝) is read back by the
        // search's words, not by folding characters.
        if (c.convert(QString(most->first)) != QString(shown))
            continue;
        QVERIFY2(folder.foldCharacters(QString(shown)) == folder.foldCharacters(QString(most->first)),
                 qPrintable(QStringLiteral("%1 shown for %2").arg(shown).arg(most->first)));
    }
}

QTEST_GUILESS_MAIN(TestEditions)
#include "tst_editions.moc"
