// SPDX-FileCopyrightText: 2026 The tarnwick authors
// SPDX-License-Identifier: MIT

#include "editor_laws.h"

#include <plinto/yaml.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utime.h>

using laws::Entries;
using laws::parsed;
using plinto::yaml::Editor;
using plinto::yaml::Reader;

// An edit as a test writes it: "set KEY=A" (scalar), "list KEY=A|B" (list
// form, "list KEY=" for none), "remove KEY"; KEY and items as Latin-1 bytes.
using Script = QStringList;

// Test class for the YAML editor: each slot loads bytes written into m_dir, runs edits or saves,
// and checks the editor's bytes, its reader, its error text or the file on disk.
class tst_Editor : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot adds columns and rows; QtTest runs the slot of the same name once per row,
    // and that slot takes the row's values with QFETCH.
    void laws_data();
    void laws();
    void written_data();
    void written();
    void refused_data();
    void refused();
    void numbers_data();
    void numbers();
    void saveMerges();
    void saveMergesAtBlockEdges_data();
    void saveMergesAtBlockEdges();
    void saveKeepsTheFileKind_data();
    void saveKeepsTheFileKind();
    void saveAgain_data();
    void saveAgain();
    void saveWaitsForALiveLock_data();
    void saveWaitsForALiveLock();
    void loadAndSaveFailures_data();
    void loadAndSaveFailures();

private:
    // Writes content to a file in m_dir and returns its path; a given name overwrites that file,
    // which is how later tests change a file behind a loaded editor.
    QString write(const QByteArray &content, const QString &name = QString());
    // Holds every file the tests create; QTemporaryDir removes the directory with the test object.
    QTemporaryDir m_dir;
    // Counter that write(), saveKeepsTheFileKind and loadAndSaveFailures share, so each row's file
    // gets a name no other row used.
    int m_files = 0;
};

// A line that opens N brackets and closes M, after a plain line that brings
// it to the offset: within one 64-byte block (130) or across two (186), as
// the pass over lines that open nothing reads them (which reads whole blocks:
// a long line after them); then a line of k.
static const QList<QPair<QByteArray, bool>> bracketLines{{"a: 1", false},   {"a: [1,", true},      {"a: 1]", false},
                                                         {"a: [1]", false}, {"a: [[1], 2,", true}, {"a: [[1]]", false}};
// Builds a file whose bracket line starts at byte offset: "p: " is 3 bytes, then offset - 4 x's
// and a line feed, so for 130 that is 3 + 126 + 1 = 130. The "k: 3]" line closes the bracket if
// the line left it open, so k is part of that value for open lines and a key of its own otherwise.
// written_data and refused_data split the rows on that flag.
static QByteArray bracketFile(const QByteArray &line, int offset)
{
    // offset must be at least 4, or the x count goes negative.
    return "p: " + QByteArray(offset - 4, 'x') + "\n" + line + "\nk: 3]\nz: " + QByteArray(150, 'y') + "\n";
}

QString tst_Editor::write(const QByteArray &content, const QString &name)
{
    // With no name, the file is "N.yaml", where N is the next count, for example "1.yaml" and then
    // "2.yaml".
    const QString path = m_dir.filePath(name.isEmpty() ? QString::number(++m_files) + QStringLiteral(".yaml") : name);
    QFile file(path);
    // A short write counts as a failure too, and qFatal ends the whole run, so every caller may
    // rely on the file holding all of content.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Runs the script; the store that it should leave, and the keys it names.
static void run(Editor &editor, const Script &script, Entries &expected, QSet<QString> &keys, bool &allTaken)
{
    // Starts true and is ANDed with each step's result, so a single refused step leaves it false;
    // written() reads it as "all taken", refused() as "not all".
    allTaken = true;
    for (const QString &step : script) {
        // A step splits at its first blank into the verb and the rest, and the rest splits at its
        // first '=' into key and value. For example, "set a= x" gives key "a" and value " x", "set
        // =v" gives an empty key, and "remove gone" gives key "gone" and an empty value.
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString rest = step.section(QLatin1Char(' '), 1);
        const QString key = rest.section(QLatin1Char('='), 0, 0);
        const QString value = rest.section(QLatin1Char('='), 1);
        // Only "list KEY=" gives no items. Any other value splits on '|', so "list d=| y|z" gives
        // "", " y" and "z", and an empty value for other verbs gives one empty item, which set
        // ignores anyway.
        const QStringList items
                = value.isEmpty() && verb == QLatin1String("list") ? QStringList() : value.split(QLatin1Char('|'));
        bool taken = false;
        // Any verb other than set or list is taken as remove.
        if (verb == QLatin1String("set"))
            taken = editor.setEntryForKey(key, value);
        else if (verb == QLatin1String("list"))
            taken = editor.setListEntryForKey(key, items);
        else
            taken = editor.removeEntryForKey(key);
        // expected follows the editor only for steps it took; a refused step leaves expected as it
        // was, so callers compare against the edits that took effect. A set is stored as a
        // one-item list.
        if (taken && verb == QLatin1String("remove"))
            expected.remove(key);
        else if (taken)
            expected.insert(key, verb == QLatin1String("set") ? QStringList{value} : items);
        // Ties the return value to the error text for every step: the text is empty exactly when
        // the step was taken.
        QCOMPARE(editor.errorString().isEmpty(), taken);
        // Every named key is collected, taken or refused, for laws::nothingElseMoved.
        keys.insert(key);
        allTaken = allTaken && taken;
    }
}

// Crosses every file (the inline edge cases, each "input" file under the data tree, and each
// top-level .yaml file) with the same ten scripts.
void tst_Editor::laws_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Script>("script");

    // Each inline file targets one edge: line endings, a BOM at the start or in the middle, an
    // embedded NUL, a missing final line feed, duplicate keys, bytes above 127 and an empty key.
    QList<QPair<QString, QByteArray>> files{
            {"empty", ""},
            {"CRLF", "a: 1\r\nb: [x, y]\r\n# note\r\n"},
            {"BOM",
             "\xEF\xBB\xBF"
             "a: 1\nb: 2\n"},
            {"BOM, and its bytes again",
             "a: 1\n\xEF\xBB\xBF"
             "b: 2\n"},
            {"NUL", QByteArray("a: 1\0junk: 2\nb: 3\n", 18)},
            {"no final line feed", "a: 1\nb: 2"},
            {"entry for want of a line feed", "a: 1\nb: v:"},
            {"no entry for want of a line feed", "a: 1\nb:"},
            {"duplicate keys", "a: 1\nb: 2\na: [3, 4]\nb: 5"},
            {"comment read as an entry", "# note: x\na: 1\n"},
            {"bytes above 127", "cl\xE9: \xA0v\xA0\n\xE0: 1\n"},
            {"empty key", " : v\nk:\n"},
    };
    // Takes every file named exactly "input" in any subdirectory; the row is named after the
    // directory that holds it.
    QDirIterator inputs(QStringLiteral(TARNWICK_TEST_DATA), {QStringLiteral("input")}, QDir::Files,
                        QDirIterator::Subdirectories);
    while (inputs.hasNext()) {
        QFile input(inputs.next());
        // Files that cannot be opened, and files of 1 << 20 bytes (1 MiB) or more, are skipped.
        if (input.open(QIODevice::ReadOnly) && input.size() < (1 << 20))
            files.append({QFileInfo(input.fileName()).dir().dirName(), input.readAll()});
    }
    // Without the Subdirectories flag, only .yaml files directly in this directory are taken.
    QDirIterator yamlShaped(QStringLiteral(TARNWICK_TEST_YAML), {QStringLiteral("*.yaml")}, QDir::Files);
    while (yamlShaped.hasNext()) {
        QFile input(yamlShaped.next());
        if (input.open(QIODevice::ReadOnly))
            files.append({QFileInfo(input.fileName()).fileName(), input.readAll()});
    }
    for (const auto &[name, content] : files) {
        const Entries entries = parsed(content);
        // An empty parse falls back to "a" and "b", keys the file lacks, so "set existing" adds a
        // key and "remove" is refused there.
        const QString first = entries.isEmpty() ? QStringLiteral("a") : entries.firstKey();
        const QString last = entries.isEmpty() ? QStringLiteral("b") : entries.lastKey();
        // Scripts mix steps the editor takes with steps it refuses ("a:b" as a key, a double quote
        // in an item, removing an empty key that is not there). laws() holds for both, since
        // refused steps leave expected unchanged.
        const QList<QPair<const char *, Script>> scripts{
                {"set existing", {"set " + first + "=42"}},
                {"set new", {"list fresh=x| y |"}},
                {"set the last key", {"list " + last + "=", "set new= padded "}},
                {"remove", {"remove " + first}},
                {"remove then set", {"remove " + last, "set " + last + "=[1]", "set other=#x"}},
                {"empty key", {"set =v", "remove "}},
                {"refused key", {"set a:b=1"}},
                {"refused item", {"set " + first + "=a\"b"}},
                {"the same key again, between others",
                 {"set " + first + "=1", "set " + first + "=2", "set other=3", "remove " + last,
                  "set " + first + "=4"}},
                {"removed, set, removed", {"remove " + first, "set " + first + "=1", "remove " + first}},
        };
        // Row names read "file, edit", for example "CRLF, remove".
        for (const auto &[edit, script] : scripts)
            QTest::addRow("%s, %s", qPrintable(name), edit) << content << script;
    }
}

// Whatever the file and the edits, the edited bytes read as the loaded file
// with the edits applied, and every line of another key stays in its place.
void tst_Editor::laws()
{
    QFETCH(QByteArray, content);
    QFETCH(Script, script);
    Editor editor;
    // Loading returns the bytes unchanged, so contents() equals the file before any edit.
    QVERIFY(editor.load(write(content)));
    QCOMPARE(editor.contents(), content);
    Entries expected = parsed(content);
    QSet<QString> keys;
    bool taken = false;
    run(editor, script, expected, keys, taken);
    // The edited bytes, parsed again, must give the original entries with the taken edits applied,
    // and the editor's own reader must agree.
    QCOMPARE(parsed(editor.contents()), expected);
    QCOMPARE(editor.reader().entries, expected);
    // Lines of keys no step named must stay where they were, byte for byte.
    QVERIFY(laws::nothingElseMoved(content, editor.contents(), keys));
}

void tst_Editor::written_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QByteArray>("expected");

    // clang-format off
    QTest::newRow("CRLF kept") << QByteArray("a: 1\r\nb: 2\r\n") << Script{"set a=3", "set c=x"} << QByteArray("a: 3\r\nb: 2\r\nc: x\r\n");
    // A new line takes the ending of the file's last line ("\n" here), not of its first ("\r\n").
    QTest::newRow("a new line ends as the last line") << QByteArray("a: 1\r\nb: 2\n") << Script{"set c=x"} << QByteArray("a: 1\r\nb: 2\nc: x\n");
    // Both lines of key k go; the "k" that is the first line's value is no key and does not
    // matter.
    QTest::newRow("the key in its own value") << QByteArray("k: k\nx: 1\nk: 2\n") << Script{"remove k"} << QByteArray("x: 1\n");
    // Blanks and the tab around the key, the colon and the value stay, as does the CRLF; only the
    // value and its "# c" comment are replaced.
    QTest::newRow("what stands around the value") << QByteArray("  k  :\t v  # c  \r\n") << Script{"list k=1|2"} << QByteArray("  k  :\t [1, 2]  \r\n");
    // A bare "k:" gets a blank before its new value.
    QTest::newRow("a blank after a bare colon") << QByteArray("k:\nj::\n") << Script{"set k=1", "set j=2"} << QByteArray("k: 1\nj:: 2\n");
    // With duplicate keys, only the last line changes, the one a reader keeps; the earlier line
    // stays.
    QTest::newRow("the last line of a key") << QByteArray("k: 1\nk: 2\n") << Script{"set k=3"} << QByteArray("k: 1\nk: 3\n");
    // Remove takes every line of the key, the indented "  k : 2" under x too, which leaves "x:"
    // empty.
    QTest::newRow("remove every line") << QByteArray("k: 1\nx:\n  k : 2\ny: 0\n") << Script{"remove k"} << QByteArray("x:\ny: 0\n");
    // A complete last line without a line feed gets one before the new line.
    QTest::newRow("last line given a line feed") << QByteArray("a: 1\nb: 2") << Script{"set c=x"} << QByteArray("a: 1\nb: 2\nc: x\n");
    // A last line that becomes an entry only once a line feed follows ("k: v:" or "k:") stays last
    // and unterminated, and the new line goes in before it.
    QTest::newRow("new line before k: v:") << QByteArray("a: 1\nk: v:") << Script{"set c=x"} << QByteArray("a: 1\nc: x\nk: v:");
    QTest::newRow("new line before k:") << QByteArray("a: 1\nk:") << Script{"set c=x"} << QByteArray("a: 1\nc: x\nk:");
    // The leading BOM stays when the first line goes.
    QTest::newRow("BOM stays") << QByteArray("\xEF\xBB\xBFk: 1\nb: 2\n") << Script{"remove k"} << QByteArray("\xEF\xBB\xBF" "b: 2\n");
    // Once "a: 1" is gone, the BOM that starts key b's bytes would open the file and read as a
    // file's BOM; a second one is written in front, so the key keeps its bytes.
    QTest::newRow("BOM for a key that starts with one") << QByteArray("a: 1\n\xEF\xBB\xBF" "b: 2\n") << Script{"remove a"}
                                                        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "b: 2\n");
    // An empty key is written as a blank before the colon.
    QTest::newRow("empty key") << QByteArray() << Script{"set =v"} << QByteArray(" : v\n");
    // A key removed and set again goes to the end, not back to its old place.
    QTest::newRow("remove, then set at the end") << QByteArray("k: 1\nx: 0\n") << Script{"remove k", "set k=2"} << QByteArray("x: 0\nk: 2\n");
    // The length 10 keeps the NUL and "rest\n" in both byte arrays.
    QTest::newRow("NUL and what follows kept") << QByteArray("k: 1\0rest\n", 10) << Script{"set k=2"} << QByteArray("k: 2\0rest\n", 10);
    // Quoted are a leading blank, an empty value, a value that starts with a bracket, and empty or
    // blank-led list items; "z" is not quoted, and no items give "[]".
    QTest::newRow("quotes where needed") << QByteArray() << Script{"set a= x", "set b=", "set c=[1]", "list d=| y|z", "list e="}
                                         << QByteArray("a: \" x\"\nb: \"\"\nc: \"[1]\"\nd: [\"\", \" y\", z]\ne: []\n");
    // '#' forces quotes at the start or after a blank ("#x", "x #y") but not inside a word
    // ("x#y"); "- x" is quoted, while "-1" is not.
    QTest::newRow("quotes for YAML") << QByteArray() << Script{"set a=#x", "set b=x #y", "set c=x#y", "set d=- x", "set e=-1", "set f=\\ #"}
                                     << QByteArray("a: \"#x\"\nb: \"x #y\"\nc: x#y\nd: \"- x\"\ne: -1\nf: \\ #\n");
    // Latin-1 characters are written one byte each, up to 0xFF.
    QTest::newRow("bytes above 127") << QByteArray() << Script{QString::fromLatin1("set k\xA0=\xE9\xA0")} << QByteArray("k\xA0: \xE9\xA0\n");
    QTest::newRow("Latin-1's last character") << QByteArray() << Script{QString::fromLatin1("set \xFF=\xFF")} << QByteArray("\xFF: \xFF\n");
    QTest::newRow("lists of 0, 1 and 2 items") << QByteArray("a: 1\nb: 1\nc: 1\n") << Script{"list a=", "list b=x", "list c=x|y"}
                                              << QByteArray("a: []\nb: [x]\nc: [x, y]\n");
    // Quoted are values that start with '*', '\'' or '?', a lone '?' or '-', a tab and a '{';
    // "-1", "-x" and "x#y" stay bare.
    QTest::newRow("quotes for YAML, and none") << QByteArray() << Script{"set a=*x", "set b='q", "set c=?", "set d=-1", "set e=-x", "set f=x#y", "set g=a\tb", "list h={a}|?x|-x|-|-1"}
                                               << QByteArray("a: \"*x\"\nb: \"'q\"\nc: \"?\"\nd: -1\ne: -x\nf: x#y\ng: \"a\tb\"\nh: [\"{a}\", \"?x\", -x, \"-\", -1]\n");
    // The key found wherever it stands against the blocks its search reads.
    for (int pad = 12; pad <= 18; ++pad) {
        // The key starts at byte pad + 4, from 16 to 22, on a last line with no line feed, which
        // stays without one.
        const QByteArray before = QByteArray(pad, 'p') + ": 0\n";
        QTest::addRow("a key at %d bytes, the last line", pad + 4) << before + "wanted: 1" << Script{"set wanted=2"} << before + "wanted: 2";
    }
    // For a line that closes every bracket it opens, "k: 3]" is an entry of its own and is
    // replaced whole by "k: 5".
    for (const auto &[line, open] : bracketLines) {
        for (const int offset : {130, 186}) {
            if (!open)
                QTest::addRow("%s at %d, then a key", line.constData(), offset)
                        << bracketFile(line, offset) << Script{"set k=5"} << bracketFile(line, offset).replace("k: 3]", "k: 5");
        }
    }
    // A document marker with a comment does not hide the indented key below it.
    QTest::newRow("a document marker with a comment") << QByteArray("--- # doc\n  k: 1\n") << Script{"set k=2"}
                                                       << QByteArray("--- # doc\n  k: 2\n");
    // A comment that reads as entry "# a" does not make the indented b below part of its value.
    QTest::newRow("a comment line that reads as an entry, then an indented key")
            << QByteArray("# a: 1\n  b: 2\n") << Script{"set b=3"} << QByteArray("# a: 1\n  b: 3\n");
    // k under a bare dash is set in place.
    QTest::newRow("a dash alone, its item below") << QByteArray("l:\n  -\n    k: 1\n") << Script{"set k=2"}
                                                  << QByteArray("l:\n  -\n    k: 2\n");
    // A quoted key with a block list below does not swallow the k line after it.
    QTest::newRow("a key in quotes, its value below") << QByteArray("\"q\":\n  - 1\nk: 1\n") << Script{"set k=2"}
                                                       << QByteArray("\"q\":\n  - 1\nk: 2\n");
    // An ampersand inside a word is no anchor, so a may change freely.
    QTest::newRow("an ampersand in a word, no anchor") << QByteArray("a: x&y\nb: *y\n") << Script{"set a=2"}
                                                       << QByteArray("a: 2\nb: *y\n");
    // The alias *xy names the anchor xy, not x, so changing a, which holds &x, is allowed.
    QTest::newRow("an alias of a longer anchor's name") << QByteArray("a: &x 1\nb: &xy 2\nc: *xy\n") << Script{"set a=2"}
                                                        << QByteArray("a: 2\nb: &xy 2\nc: *xy\n");
    // The key here is the comment line "# a", and the &x on it anchors nothing, so it may change.
    QTest::newRow("an anchor in a comment line, which YAML ignores")
            << QByteArray("# a: &x 1\nb: *x\n") << Script{"set # a=2"} << QByteArray("# a: 2\nb: *x\n");
    // A value's lines go with it.
    QTest::newRow("flow list over lines") << QByteArray("data: [1,\n  2,\n  3]\nnext: 1\n") << Script{"list data=7"} << QByteArray("data: [7]\nnext: 1\n");
    // Comment lines inside a multi-line flow list go with its value.
    QTest::newRow("comments in a flow list") << QByteArray("a: [1, # c\n  # x\n  2]\nb: 1\n") << Script{"set a=5"} << QByteArray("a: 5\nb: 1\n");
    // A bracket inside double quotes does not close the list.
    QTest::newRow("a bracket in quotes in a flow list") << QByteArray("a: [\"x]\", 1,\n  2]\nb: 1\n") << Script{"set a=5"} << QByteArray("a: 5\nb: 1\n");
    QTest::newRow("flow mapping over lines") << QByteArray("f: {a,\n  b}\nn: 1\n") << Script{"set f=x"} << QByteArray("f: x\nn: 1\n");
    // The doubled '' and the escaped \" do not end the quoted value, so all its lines go.
    QTest::newRow("single quotes over lines") << QByteArray("q: 'it''s\n  long'\nn: 1\n") << Script{"set q=x"} << QByteArray("q: x\nn: 1\n");
    QTest::newRow("double quotes over lines") << QByteArray("q: \"a \\\"b\n  c\"\nn: 1\n") << Script{"set q=x"} << QByteArray("q: x\nn: 1\n");
    // A block scalar's lines go, blank lines inside included; the blank line after it stays.
    QTest::newRow("block scalar, blank line after") << QByteArray("s: |\n  one\n\n  two\n\nn: 1\n") << Script{"set s=x"} << QByteArray("s: x\n\nn: 1\n");
    // "# next" at the margin ends the folded scalar and stays.
    QTest::newRow("folded scalar, comment after") << QByteArray("s: >- # c\n  a\n# next\nn: 1\n") << Script{"set s=x"} << QByteArray("s: x\n# next\nn: 1\n");
    // A plain scalar runs on over a blank line, and a comment at the margin ends it: "# d" and the
    // "  e" after it stay.
    QTest::newRow("plain scalar over lines") << QByteArray("p: a\n  b\n\n  c\n# d\n  e\n") << Script{"set p=x"} << QByteArray("p: x\n# d\n  e\n");
    // A block list may sit at the key's own indentation ("m:" then "- c"), and a flow list inside
    // an item may run on to the margin.
    QTest::newRow("block lists at both indentations") << QByteArray("l:\n  - a\n  # c\n  - b\nm:\n- c\n- [d,\ne]\nn: 1\n") << Script{"set l=x", "remove m"}
                                                      << QByteArray("l: x\nn: 1\n");
    // An anchor and a tag on the key's line do not stop the block below from going with the value.
    QTest::newRow("anchor and tag before a block") << QByteArray("d: &base !!map\n  - 1\nn: 1\n") << Script{"set d=x"} << QByteArray("d: x\nn: 1\n");
    // Lines that read as entries of keys such as "# c" and "  # d" stay even inside a value that
    // is removed or replaced; only the other value lines go.
    QTest::newRow("comment entries among value lines stay") << QByteArray("k: [1,\n# c: 2\n  3]\nx: |\n  # d: 4\n  y\n") << Script{"remove k", "set x=z"}
                                                           << QByteArray("# c: 2\nx: z\n  # d: 4\n");
    // Setting "# rate" changes the comment line and leaves the real rate line alone.
    QTest::newRow("a comment line that reads as an entry") << QByteArray("# rate: 5\nrate: 1\n") << Script{"set # rate=6"} << QByteArray("# rate: 6\nrate: 1\n");
    // The inner k is part of the outer k's value and goes with it.
    QTest::newRow("a key nested in itself") << QByteArray("k:\n  k: 1\nx: 2\n") << Script{"remove k"} << QByteArray("x: 2\n");
    // Removed value lines under CRLF leave the rest intact, and the added m line takes CRLF from
    // the last line.
    QTest::newRow("value lines, CRLF") << QByteArray("g: [1,\r\n  2]\r\nn: 1\r\n") << Script{"list g=3", "set m=4"} << QByteArray("g: [3]\r\nn: 1\r\nm: 4\r\n");
    // A value that runs to the end of the file without a line feed gets one once it is replaced.
    QTest::newRow("value lines to the end, no final line feed") << QByteArray("a: 1\nl: [1,\n  2]") << Script{"set l=x"} << QByteArray("a: 1\nl: x\n");
    // The unclosed quote in the plain scalar's second line does not make k part of that value, and
    // the second set finds k just as the first did.
    QTest::newRow("a second set read on from the first one's place") << QByteArray("note: this is\n  \"quoted\nk: 2\n") << Script{"set k=3", "set k=4"}
                                                                     << QByteArray("note: this is\n  \"quoted\nk: 4\n");
    // The unterminated last value line gets a line feed before the new line.
    QTest::newRow("new line after value lines, no final line feed") << QByteArray("l: [1,\n  2]") << Script{"set n=1"} << QByteArray("l: [1,\n  2]\nn: 1\n");
    // clang-format on
}

// The bytes an edit writes.
void tst_Editor::written()
{
    QFETCH(QByteArray, content);
    QFETCH(Script, script);
    QFETCH(QByteArray, expected);
    Editor editor;
    QVERIFY(editor.load(write(content)));
    Entries entries;
    QSet<QString> keys;
    bool taken = false;
    run(editor, script, entries, keys, taken);
    // Every step in these rows must be taken; entries is filled but not compared.
    QVERIFY(taken);
    QCOMPARE(editor.contents(), expected);
}

void tst_Editor::refused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("why");
    // One plain entry serves most rows, so a refusal can only come from the edit itself.
    const QByteArray k = "k: 1\n";
    QTest::newRow("key with a colon") << k << Script{"set a:b=1"} << "a key may not hold a colon";
    QTest::newRow("key with a line feed") << k << Script{"set a\nb=1"} << "a key may not hold a line feed";
    QTest::newRow("key with a NUL") << k << Script{QStringLiteral("set a") + QChar(0) + QStringLiteral("=1")}
                                    << "a key may not hold a NUL byte";
    QTest::newRow("key with a blank at its end")
            << k << Script{"set a =1"} << "a key may not start or end with white space";
    QTest::newRow("key with a tab at its start")
            << k << Script{"set \ta=1"} << "a key may not start or end with white space";
    QTest::newRow("key not Latin-1") << k << Script{QStringLiteral("set \u20ac=1")}
                                     << "a key may hold only Latin-1 characters, a byte each";
    QTest::newRow("item with a colon") << k << Script{"set k=06:30"} << "an item may not hold a colon";
    QTest::newRow("item with a line feed") << k << Script{"list k=a|b\nc"} << "an item may not hold a line feed";
    QTest::newRow("item with a double quote") << k << Script{"set k=\"a\""} << "an item may not hold a double quote";
    QTest::newRow("list item with a comma") << k << Script{"list k=a,b"} << "an item of a list may not hold a comma";
    QTest::newRow("list item with a bracket")
            << k << Script{"list k=[a]"} << "an item of a list may not hold a bracket";
    // Removing a key that is absent, or already removed, is refused.
    QTest::newRow("remove of a key not there") << k << Script{"remove gone"} << "the key is not there";
    QTest::newRow("remove of a key removed") << k << Script{"remove k", "remove k"} << "the key is not there";
    // What YAML readers would not keep.
    const QString drop = QStringLiteral(": changing it would drop them, or break the file for YAML");
    const QString breaks = QStringLiteral(": changing it would break the file for YAML");
    QTest::newRow("a nested mapping")
            << QByteArray("m:\n  a: 1\n") << Script{"set m=1"}
            << "the value of key \"m\" on line 1 goes on to line 2 and holds other keys (\"a\" on line 2)" + drop;
    QTest::newRow("a key in single quotes, its flow list at the margin")
            << QByteArray("m:\n  'a''b': [1,\n2]\nn: 1\n") << Script{"set m=1"}
            << "the value of key \"m\" on line 1 goes on to line 3 and holds other keys (\"'a''b'\" on line 2)" + drop;
    // The key named is "- a", the item's first key.
    QTest::newRow("a list of mappings")
            << QByteArray("x: 0\nl:\n- a: 1\n  b: 2\n") << Script{"remove l"}
            << "the value of key \"l\" on line 2 goes on to line 4 and holds other keys (\"- a\" on line 3)" + drop;
    // "- a" parses as a key here, but YAML reads the line as a list item.
    QTest::newRow("an item of a list") << QByteArray("l:\n  - '5432:5432'\n  - a: 1\n") << Script{"set - a=2"}
                                       << "key \"- a\" on line 3 is an item of a list to YAML, not a key" + breaks;
    QTest::newRow("in a block scalar") << QByteArray("s: |\n  a: 1\n") << Script{"set a=2"}
                                       << "key \"a\" on line 2 is part of the value that line 1 begins, to YAML"
                    + breaks;
    QTest::newRow("in a flow mapping") << QByteArray("f: {x,\n  a: 1}\n") << Script{"remove a"}
                                       << "key \"a\" on line 2 is part of the value that line 1 begins, to YAML"
                    + breaks;
    // An unclosed double quote carries the value on over the margin line "b: 1\"".
    QTest::newRow("in double quotes, at the margin")
            << QByteArray("q: \"a\nb: 1\"\nc: 2\n") << Script{"set b=2"}
            << "key \"b\" on line 2 is part of the value that line 1 begins, to YAML" + breaks;
    QTest::newRow("in double quotes") << QByteArray("q: \"x\n\n  # a: 1\"\n") << Script{"set # a=2"}
                                      << "key \"# a\" on line 3 is part of the value that line 1 begins, to YAML"
                    + breaks;
    QTest::newRow("in a plain scalar") << QByteArray("p: x\n  a:1\n") << Script{"set a=2"}
                                       << "key \"a\" on line 2 is part of the value that line 1 begins, to YAML"
                    + breaks;
    // Changing a value that holds an anchor another line aliases is refused, whether the anchor
    // sits on the key's line, a nested line or a flow list's next line.
    QTest::newRow("an anchor used elsewhere")
            << QByteArray("a: [&x 1]\nb: *x\n") << Script{"set a=2"}
            << "the value of key \"a\" on line 1 holds the anchor &x, which line 2 uses" + breaks;
    QTest::newRow("an anchor on a nested block's line")
            << QByteArray("a:\n  - 1\n  - &x 2\nb: *x\n") << Script{"set a=2"}
            << "the value of key \"a\" on line 1 holds the anchor &x, which line 4 uses" + breaks;
    QTest::newRow("an anchor on a flow list's next line")
            << QByteArray("b: 0\na: [1,\n  &x 2]\nb: [*x]\n") << Script{"remove a"}
            << "the value of key \"a\" on line 2 holds the anchor &x, which line 4 uses" + breaks;
    for (const auto &[line, open] : bracketLines) {
        for (const int offset : {130, 186}) {
            if (open)
                QTest::addRow("%s at %d, then a key within it", line.constData(), offset)
                        << bracketFile(line, offset) << Script{"set k=5"}
                        << "key \"k\" on line 3 is part of the value that line 2 begins, to YAML" + breaks;
        }
    }
    QTest::newRow("in a flow list after a key in quotes with an escape")
            << QByteArray("\"a\\\"b\": [1,\n  k: 2]\n") << Script{"set k=3"}
            << "key \"k\" on line 2 is part of the value that line 1 begins, to YAML" + breaks;
    // U+0100 is the first character past Latin-1, while 0xFF is taken (see written_data).
    QTest::newRow("a key just past Latin-1")
            << k << Script{QStringLiteral("set \u0100=1")} << "a key may hold only Latin-1 characters, a byte each";
    QTest::newRow("an item just past Latin-1")
            << k << Script{QStringLiteral("set k=\u0100")} << "an item may hold only Latin-1 characters, a byte each";
    // "<<" under m is the merge key; no scalar or list this editor writes may stand there.
    QTest::newRow("the merge key")
            << QByteArray("m:\n  <<: *base\n") << Script{"set <<=1"}
            << "key \"<<\" on line 2 merges mappings for YAML, which no value of this format is: setting it"
               " would break the file for YAML";
}

// Refused: false, why, and nothing changed.
void tst_Editor::refused()
{
    QFETCH(QByteArray, content);
    QFETCH(Script, script);
    QFETCH(QString, why);
    Editor editor;
    QVERIFY(editor.load(write(content)));
    Entries entries = parsed(content);
    QSet<QString> keys;
    // Starts true so that run() must be what makes it false.
    bool taken = true;
    run(editor, script, entries, keys, taken);
    QVERIFY(!taken);
    QCOMPARE(editor.errorString(), why);
    // Entries equal to the parsed original show that no refused step changed anything.
    QCOMPARE(parsed(editor.contents()), entries);
    // Bytes are compared only for one-step scripts, since in "remove k, remove k" the first step
    // is taken.
    if (script.size() == 1)
        QCOMPARE(editor.contents(), content);
}

void tst_Editor::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("0.1") << 0.1 << QByteArray("0.1");
    // The sign of zero is kept.
    QTest::newRow("-0") << -0.0 << QByteArray("-0");
    // Seventeen significant digits are the shortest text that reads back to this double.
    QTest::newRow("1/3") << 1.0 / 3 << QByteArray("0.3333333333333333");
    QTest::newRow("1e300") << 1e300 << QByteArray("1e+300");
    // The smallest subnormal double comes out as "5e-324".
    QTest::newRow("smallest") << std::numeric_limits<double>::denorm_min() << QByteArray("5e-324");
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << QByteArray("-inf");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << QByteArray("nan");
    // A NaN's sign is dropped: both come out as "nan".
    QTest::newRow("-nan") << -std::numeric_limits<double>::quiet_NaN() << QByteArray("nan");
}

// The shortest text that reads back bit for bit (a NaN as a NaN), in C
// notation whatever the locale; whole numbers and yes or no likewise.
void tst_Editor::numbers()
{
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    // Saves the default locale, then sets German, whose decimal comma would show if the editor
    // formatted numbers by locale.
    const QLocale locale = QLocale();
    QLocale::setDefault(QLocale(QLocale::German));
    Editor editor;
    QVERIFY(editor.setRealEntryForKey(QStringLiteral("r"), value));
    QVERIFY(editor.setRealVectorEntryForKey(QStringLiteral("v"), {value, 2.5}));
    QVERIFY(editor.setIntegerEntryForKey(QStringLiteral("i"), std::numeric_limits<qint64>::min()));
    QVERIFY(editor.setBoolEntryForKey(QStringLiteral("b"), false));
    // Restored before the contents check, so a failed comparison there cannot leave German as the
    // default for later tests.
    QLocale::setDefault(locale);
    // The smallest qint64 is written in full, and false as "false".
    QCOMPARE(editor.contents(), "r: " + expected + "\nv: [" + expected + ", 2.5]\ni: -9223372036854775808\nb: false\n");
    const Reader reader = editor.reader();
    const double read = reader.realEntryForKey(QStringLiteral("r"));
    // memcmp compares bits, so -0 must not come back as 0; NaN never equals itself, so for it only
    // isnan is checked.
    QVERIFY(std::isnan(value) ? std::isnan(read) : std::memcmp(&read, &value, sizeof value) == 0);
    QCOMPARE(reader.integerEntryForKey(QStringLiteral("i")), std::numeric_limits<qint64>::min());
}

// Another program's change since load stays where it names another key; for
// the same key, the last save wins. Both editors then show the merged file.
void tst_Editor::saveMerges()
{
    // Two editors load the same file; second saves first, so first's save must merge second's
    // change.
    const QString file = write("# settings\na: 1\nb: 2\n");
    Editor first;
    Editor second;
    QVERIFY(first.load(file));
    QVERIFY(second.load(file));
    QVERIFY(second.setEntryForKey(QStringLiteral("b"), QStringLiteral("20")));
    QVERIFY(second.setEntryForKey(QStringLiteral("c"), QStringLiteral("30")));
    QVERIFY(second.save());
    QVERIFY(first.setEntryForKey(QStringLiteral("a"), QStringLiteral("10")));
    QVERIFY(first.setEntryForKey(QStringLiteral("c"), QStringLiteral("31")));
    // first's merge keeps b: 20 from disk, its own a: 10, and its c: 31 over second's c: 30.
    QVERIFY(first.save());
    const QByteArray merged = "# settings\na: 10\nb: 20\nc: 31\n";
    QCOMPARE(first.contents(), merged);
    // second's edits were already written; applying them again would put c back to 30.
    QVERIFY(second.save()); // its edits are saved: nothing to apply again
    QCOMPARE(second.contents(), merged);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), merged);
    // Hidden files are listed too, so a lock or temporary file beside the saved file would show up
    // here.
    QCOMPARE(QDir(m_dir.path()).entryList({QFileInfo(file).fileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(file).fileName()}); // no lock or temporary file left
}

// Another program's change of one byte, the size kept, is found wherever it
// stands against the blocks in which the file is read again under the lock.
void tst_Editor::saveMergesAtBlockEdges_data()
{
    QTest::addColumn<int>("at");
    for (const int at : {65535, 65536, 65537, 70004})
        QTest::addRow("a byte at %d", at) << at;
}

void tst_Editor::saveMergesAtBlockEdges()
{
    QFETCH(int, at);
    // "k: 1\n" and "p: " take 8 bytes, so the x's fill bytes 8 to 70007, and each changed position
    // lies among them, at or around the 65536 mark.
    const QByteArray content = "k: 1\np: " + QByteArray(70000, 'x') + "\n";
    const QString file = write(content);
    Editor editor;
    QVERIFY(editor.load(file));
    QVERIFY(editor.setEntryForKey(QStringLiteral("k"), QStringLiteral("2")));
    QByteArray other = content;
    // The size stays the same, so only the bytes themselves can show the change.
    other[at] = 'y';
    // Overwrites the loaded file by name, as another program would.
    write(other, QFileInfo(file).fileName());
    QVERIFY2(editor.save(), qPrintable(editor.errorString()));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved file holds both the other change and the editor's k edit.
    QCOMPARE(saved.readAll(), other.replace("k: 1", "k: 2"));
}

void tst_Editor::saveKeepsTheFileKind_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"permission bits 0640", "permission bits 0600", "symbolic link", "dangling link",
                             "missing", "missing, no edit", "hard link, set as it was"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// A save writes what it names: the permission bits stay, a link stays a link,
// a file that does not exist is created; a save that changes nothing writes
// nothing, so that a hard link stays one.
void tst_Editor::saveKeepsTheFileKind()
{
    QFETCH(QString, kind);
    const QString name = QStringLiteral("kind-") + QString::number(++m_files);
    const QString target = m_dir.filePath(name + QStringLiteral(".target"));
    QString file = m_dir.filePath(name);
    // The missing rows and the dangling link have no target file before the save.
    const bool missing = kind.startsWith(QLatin1String("missing")) || kind == QLatin1String("dangling link");
    // Only the hard link row sets k to the value it already has, so its save changes nothing.
    const bool unchanged = kind.startsWith(QLatin1String("hard link"));
    const QByteArray before = missing ? "" : "k: 1\n";
    if (!before.isEmpty())
        write(before, QFileInfo(target).fileName());
    // The symbolic and dangling link rows end in "link"; the hard link row ends in "was". The link
    // holds the target's bare name, which resolves in the same directory.
    if (kind.endsWith(QLatin1String("link")))
        QVERIFY(QFile::link(QFileInfo(target).fileName(), file));
    else if (unchanged)
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(file).constData()), 0);
    else
        file = target;
    const mode_t mode = kind.endsWith(QLatin1String("0600")) ? 0600 : 0640;
    if (!before.isEmpty())
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode), 0);
    struct stat old;
    // stat must succeed exactly when the target should exist.
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &old) == 0, !missing);

    Editor editor;
    QVERIFY(editor.load(file));
    const bool edit = kind != QLatin1String("missing, no edit");
    if (edit)
        QVERIFY(editor.setEntryForKey(QStringLiteral("k"), QString::fromLatin1(unchanged ? "1" : "2")));
    // Every kind must save, including a missing file with no edit, which the save creates empty.
    QVERIFY2(editor.save(), qPrintable(editor.errorString()));
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray(!edit ? "" : unchanged ? "k: 1\n" : "k: 2\n"));
    // A symbolic link stays a link after the save; the hard link was never one.
    QCOMPARE(QFileInfo(file).isSymLink(), kind.endsWith(QLatin1String("link")) && !unchanged);
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &status), 0);
    // Permission bits that were set before the save are the same afterwards.
    if (!before.isEmpty())
        QCOMPARE(status.st_mode & 0777, mode);
    // Same inode and still two links: the save did not replace the file.
    if (unchanged) {
        QCOMPARE(status.st_ino, old.st_ino);
        QCOMPARE(status.st_nlink, nlink_t(2));
    }
}

// One editor, several saves and files: each save keeps what the ones before
// it wrote; a second load drops the first file's edits; a file deleted since
// load holds nothing, and gets the edits alone.
void tst_Editor::saveAgain_data()
{
    // "contents" compares the editor with the file column at that point, before the last save.
    QTest::addColumn<Script>("steps"); // edits as run() takes them, "save", "load other", "delete", and
                                       // "contents": the bytes the file ends with, before the last save
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("other");
    const QByteArray other = "o: 1\n";
    // The second save keeps a: 2 from the first and adds b: 3.
    QTest::newRow("saves one after another")
            << Script{"set a=2", "save", "set b=3", "contents", "save"} << QByteArray("a: 2\nb: 3\n") << other;
    // The second load drops the unsaved a=2, so the first file keeps its original bytes.
    QTest::newRow("a second load") << Script{"set a=2", "load other", "set o=2", "save"} << QByteArray("a: 1\nb: 2\n")
                                   << QByteArray("o: 2\n");
    // A file deleted since load counts as empty, so b: 2 is lost and only a: 5 is written.
    QTest::newRow("deleted since load") << Script{"set a=5", "delete", "save"} << QByteArray("a: 5\n") << other;
}

void tst_Editor::saveAgain()
{
    QFETCH(Script, steps);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, other);
    const QString path = write("a: 1\nb: 2\n");
    const QString otherPath = write("o: 1\n");
    Editor editor;
    QVERIFY(editor.load(path));
    for (const QString &step : steps) {
        // Throwaway arguments for run(); these steps are checked only by the final file contents.
        Entries entries;
        QSet<QString> keys;
        bool taken = false;
        if (step == QLatin1String("save"))
            QVERIFY2(editor.save(), qPrintable(editor.errorString()));
        else if (step == QLatin1String("load other"))
            QVERIFY(editor.load(otherPath));
        else if (step == QLatin1String("delete"))
            QVERIFY(QFile::remove(path));
        else if (step == QLatin1String("contents"))
            QCOMPARE(editor.contents(), file);
        else
            run(editor, {step}, entries, keys, taken);
    }
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), file);
    QFile savedOther(otherPath);
    QVERIFY(savedOther.open(QIODevice::ReadOnly));
    QCOMPARE(savedOther.readAll(), other);
}

// A live holder of the lock is waited for, then named; an empty lock file
// that no process holds (its holder died before it wrote its id) is not.
void tst_Editor::saveWaitsForALiveLock_data()
{
    QTest::addColumn<int>("links"); // saved through symbolic links: the lock is the target's
    QTest::newRow("the file") << 0;
    QTest::newRow("a link to it") << 1;
    // 40 links chained one to the next.
    QTest::newRow("40 links to it, as many as the system follows") << 40;
}

void tst_Editor::saveWaitsForALiveLock()
{
    QFETCH(int, links);
    const QString file = write("k: 1\n");
    QString link = file;
    // Each link points to the one before it, so the last link reaches the file through every other
    // link.
    for (int i = 1; i <= links; ++i) {
        const QString next = file + QStringLiteral(".link%1").arg(i);
        QVERIFY(QFile::link(link, next));
        link = next;
    }
    Editor editor;
    QVERIFY(editor.load(link));
    QVERIFY(editor.setEntryForKey(QStringLiteral("k"), QStringLiteral("2")));
    {
        // The lock is named after the real file, not the link, so the editor must resolve the
        // whole chain to find it.
        QLockFile holder(file + QStringLiteral(".lock"));
        QVERIFY(holder.lock());
        // QLockFile::lock records this process's id, so the holder the error names is the test
        // itself.
        QVERIFY(!editor.save());
        QVERIFY2(editor.errorString().contains(
                         QStringLiteral("locked by process %1 ").arg(QCoreApplication::applicationPid())),
                 qPrintable(editor.errorString()));
        // A failed save keeps the editor's edit.
        QCOMPARE(editor.reader().entryForKey(QStringLiteral("k")), QStringLiteral("2"));
    }
    // An empty lock file with its time set 10 seconds back: no process id in it and no process
    // holding it.
    write("", QFileInfo(file).fileName() + QStringLiteral(".lock"));
    const utimbuf old{::time(nullptr) - 10, ::time(nullptr) - 10};
    QCOMPARE(::utime(QFile::encodeName(file + QStringLiteral(".lock")).constData(), &old), 0);
    // The save takes over such a lock, then removes it once done.
    QVERIFY2(editor.save(), qPrintable(editor.errorString()));
    QVERIFY(!QFile::exists(file + QStringLiteral(".lock")));
}

void tst_Editor::loadAndSaveFailures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("why");
    // Loading a directory is refused with the system's error text.
    QTest::newRow("directory") << m_dir.path() << false << "cannot read %1: Is a directory";
    // The row name holds that the read fails part of the way through this file.
    QTest::newRow("read error part-way") << "/proc/self/mem" << false << "cannot read %1: Input/output error";
    // A FIFO loads, both writes included, but a save refuses it because it is not a regular file.
    QTest::newRow("a pipe, written in two parts")
            << "pipe" << true << "cannot save %1: it is not a regular file, which a save would replace";
    // /dev/null loads as empty, but a save refuses it for the same reason.
    QTest::newRow("no regular file") << "/dev/null" << true
                                     << "cannot save %1: it is not a regular file, which a save would replace";
    // With nothing loaded, save fails and names load().
    QTest::newRow("no file loaded") << QString() << true << "no file to save: load() names it";
}

// Failures say why, and leave the editor as it was.
void tst_Editor::loadAndSaveFailures()
{
    QFETCH(QString, file);
    QFETCH(bool, loads);
    QFETCH(QString, why);
    Editor editor;
    // When a file is named, the editor first loads a real file and sets j, so a failed load has a
    // state that it must not change.
    if (!file.isEmpty()) {
        QVERIFY(editor.load(write("k: 1\n")));
        QVERIFY(editor.setEntryForKey(QStringLiteral("j"), QStringLiteral("2")));
    }
    QProcess writer; // a writer that pauses: reads that bring less than asked are not the end
    if (file == QLatin1String("pipe")) {
        file = m_dir.filePath(QStringLiteral("pipe-%1").arg(++m_files));
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        // The shell writes the first line, pauses 0.3 s, then writes the second; "sh" fills $0,
        // and the FIFO path is $1.
        writer.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("{ printf 'a: 1\\n'; sleep 0.3; printf 'b: 2\\n'; }"
                                     " > \"$1\""),
                      QStringLiteral("sh"), file});
    }
    const QByteArray before = editor.contents();
    if (!file.isEmpty())
        QCOMPARE(editor.load(file), loads);
    // waitForFinished is false when no process started, so only the pipe row checks that load read
    // past the pause.
    if (writer.waitForFinished())
        QCOMPARE(editor.contents(), QByteArray("a: 1\nb: 2\n"));
    // Any row that loads must then fail to save.
    if (loads)
        QVERIFY(!editor.save());
    // The path fills %1; the no-file row's text has no %1.
    QCOMPARE(editor.errorString(), file.isEmpty() ? why : why.arg(file));
    // A failed load leaves the earlier contents, with its j edit, as they were.
    if (!loads)
        QCOMPARE(editor.contents(), before);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which applicationPid and QProcess use.
QTEST_GUILESS_MAIN(tst_Editor)
#include "tst_editor.moc"
