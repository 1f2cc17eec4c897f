// SPDX-FileCopyrightText: 2026 The tarnwick authors
// SPDX-License-Identifier: MIT

#include <plinto/yaml.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>

using plinto::yaml::Layers;
using plinto::yaml::Reader;

using Entries = QMap<QString, QStringList>;

// A tree under the test's root: each path with its bytes, or "->TARGET" (a
// symbolic link), "<dir>" or "<fifo>".
using Tree = QList<QPair<QByteArray, QByteArray>>;

// Qt Test runs each private slot as a test, and each *_data slot feeds rows to the slot of the
// same name; every tree is made under m_dir, one numbered folder per tree, so rows never see each
// other's files.
class tst_Layers : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test.
    void initTestCase();
    void cleanupTestCase();
    // Runs once after every test: walks the whole temporary folder by bytes with nftw, deepest
    // entries first (FTW_DEPTH) so each folder is empty when remove() reaches it, and without
    // following links (FTW_PHYS) so a link is removed, not its target; at most 16 descriptors stay
    // open, and a failed remove stops the walk.
    void rule_data();
    void rule();
    void failures_data();
    void failures();
    void manyDropIns();
    void changes_data();
    void changes();

private:
    // Aborts the whole run if any node cannot be made, so a test never runs on a half-built tree.
    QString makeTree(const Tree &tree, QString root = QString());
    // Returns the name that load() should take, which the options may change.
    QString configure(Layers &layers, const QString &root, const QString &options) const;
    // Holds every tree; cleanupTestCase empties it by bytes before it goes.
    QTemporaryDir m_dir;
    // The number of the last tree made, so the first tree gets the folder "1".
    int m_trees = 0;
};

void tst_Layers::initTestCase()
{
    // A locale whose collation is not the bytes' order ("B" after "a"), where
    // there is one: the drop-ins must be sorted by bytes all the same.
    for (const char *locale : {"de_DE.UTF-8", "C.UTF-8"}) {
        // setlocale returns null for a locale that is not installed, so the loop keeps the first
        // one present; with neither, the program's starting "C" locale stays.
        if (std::setlocale(LC_ALL, locale))
            break;
    }
}

// Makes the tree, under a new root or the one given.
// Removes the trees by their bytes, which QDir cannot name where they are not
// UTF-8.
void tst_Layers::cleanupTestCase()
{
    ::nftw(
            QFile::encodeName(m_dir.path()).constData(),
            [](const char *path, const struct stat *, int, struct FTW *) { return std::remove(path) == 0 ? 0 : 1; }, 16,
            FTW_DEPTH | FTW_PHYS);
}

// Nodes are made in list order, each path built as bytes (the encoded root, a slash, then the
// node's bytes) so names that are not UTF-8 reach the file system unchanged; e.g.
// {"usr/lib/robot/params.yaml", "a: 1\n"} under root ".../3" makes .../3/usr/lib/robot, then
// writes those 5 bytes.
QString tst_Layers::makeTree(const Tree &tree, QString root)
{
    // An empty root means a new tree; failures() passes the root back so its second tree lands
    // inside the first.
    if (root.isEmpty())
        root = m_dir.filePath(QString::number(++m_trees));
    for (const auto &node : tree) {
        const QByteArray path = QFile::encodeName(root) + '/' + node.first;
        // Makes every folder above the node first, so the list needs no "<dir>" entries for
        // parents.
        QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
        bool made = true;
        if (node.second == "<dir>")
            made = QDir().mkpath(QFile::decodeName(path));
        else if (node.second == "<fifo>")
            made = ::mkfifo(path.constData(), 0600) == 0;
        else if (node.second.startsWith("->"))
            made = ::symlink(node.second.mid(2).constData(), path.constData()) == 0;
        else if (FILE *file = std::fopen(path.constData(), "wb"))
            made = std::fwrite(node.second.constData(), 1, size_t(node.second.size()), file)
                            == size_t(node.second.size())
                    && std::fclose(file) == 0;
        else
            made = false;
        if (!made)
            qFatal("cannot make %s", path.constData());
    }
    return root;
}

// Options as words: "user", "file=PATH" (under the root), "env=PREFIX",
// "name=NAME". The name to load: robot/params.yaml unless named.
QString tst_Layers::configure(Layers &layers, const QString &root, const QString &options) const
{
    QString name = QStringLiteral("robot/params.yaml");
    layers.setRoot(root);
    // Words are split on spaces with empties skipped, so "" sets nothing and unknown words (such
    // as changes()' "into=") are passed over; each "file=" adds one file, in the order given.
    for (const QString &option : options.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (option == QLatin1String("user"))
            layers.setUserLayer(true);
        else if (option.startsWith(QLatin1String("file=")))
            layers.addFile(root + QLatin1Char('/') + option.mid(5));
        else if (option.startsWith(QLatin1String("env=")))
            layers.setEnvironmentPrefix(option.mid(4));
        else if (option.startsWith(QLatin1String("name=")))
            name = option.mid(5);
    }
    return name;
}

void tst_Layers::rule_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QString>("options");
    QTest::addColumn<Entries>("expected");
    QTest::addColumn<QStringList>("files");   // read, in order, under the root
    QTest::addColumn<QStringList>("origins"); // "key FILE:LINE" or "key environment:VARIABLE"

    // The system layers in the rows: /etc above /run above /usr/local/lib above /usr/lib; the
    // user's file sits under HOME, which rule() sets to /home/u.
    const QByteArray etc = "etc/robot/params.yaml";
    const QByteArray run = "run/robot/params.yaml";
    const QByteArray lib = "usr/lib/robot/params.yaml";
    const QByteArray user = "home/u/.config/robot/params.yaml";

    // Nothing to read is no error: the load succeeds with an empty store, even with the user's
    // layer on.
    QTest::newRow("nothing anywhere") << Tree{} << "user" << Entries{} << QStringList{} << QStringList{};
    QTest::newRow("the highest main file wins whole")
            << Tree{{lib, "a: 1\nb: 1\n"}, {run, "a: 2\n"}, {etc, "c: 3\n"}} << "" << Entries{{"c", {"3"}}}
            << QStringList{etc} << QStringList{"c " + etc + ":1"};
    QTest::newRow("a lower main file where the higher are missing")
            << Tree{{lib, "a: 1\n"}, {"usr/local/lib/robot/params.yaml", "a: 2\n"}} << "" << Entries{{"a", {"2"}}}
            << QStringList{"usr/local/lib/robot/params.yaml"} << QStringList{};
    // The empty file hides the vendor's main file and is itself not listed as read, yet the
    // drop-ins are still read.
    QTest::newRow("an empty main file masks")
            << Tree{{lib, "a: 1\n"}, {etc, ""}, {lib + ".d/1.yaml", "b: 1\n"}} << "" << Entries{{"b", {"1"}}}
            << QStringList{lib + ".d/1.yaml"} << QStringList{};
    QTest::newRow("a link to /dev/null masks the main file")
            << Tree{{lib, "a: 1\n"}, {etc, "->/dev/null"}} << "" << Entries{} << QStringList{} << QStringList{};
    QTest::newRow("drop-ins by name, whatever folder")
            << Tree{{lib, "k: main\n"},
                    {lib + ".d/30-c.yaml", "k: c\n"},
                    {"etc/robot/params.yaml.d/20-b.yaml", "k: b\nb: 1\n"},
                    {lib + ".d/10-a.yaml", "k: a\na: 1\n"}}
            << "" << Entries{{"a", {"1"}}, {"b", {"1"}}, {"k", {"c"}}}
            << QStringList{lib, lib + ".d/10-a.yaml", "etc/robot/params.yaml.d/20-b.yaml", lib + ".d/30-c.yaml"}
            << QStringList{"k " + lib + ".d/30-c.yaml:1", "b etc/robot/params.yaml.d/20-b.yaml:2"};
    // Byte order traced: "10" before "9" ('1' is 0x31, '9' 0x39), digits before "B" (0x42), "B"
    // before "a" and "z", and the name whose first byte is 0xC3 after every ASCII name, so its k
    // wins.
    QTest::newRow("drop-ins by bytes, not the locale nor numbers")
            << Tree{{lib + ".d/a.yaml", "k: a\n"},        {lib + ".d/B.yaml", "k: B\n"},
                    {lib + ".d/9.yaml", "k: 9\n"},        {lib + ".d/10.yaml", "k: 10\n"},
                    {lib + ".d/\xc3\xa9.yaml", "k: e\n"}, {lib + ".d/z.yaml", "k: z\n"}}
            << "" << Entries{{"k", {"e"}}}
            << QStringList{lib + ".d/10.yaml", lib + ".d/9.yaml", lib + ".d/B.yaml",
                           lib + ".d/a.yaml",  lib + ".d/z.yaml", QString::fromUtf8(lib + ".d/\xc3\xa9.yaml")}
            << QStringList{};
    // 'e' (0x65) sorts before the byte 0xE9, so the name that is not UTF-8 is read last and its
    // value wins.
    QTest::newRow("a name not UTF-8, read and sorted by its bytes")
            << Tree{{lib + ".d/caf\xe9.yaml", "k: latin1\n"}, {lib + ".d/cafe.yaml", "k: ascii\n"}} << ""
            << Entries{{"k", {"latin1"}}}
            << QStringList{lib + ".d/cafe.yaml", QFile::decodeName(lib + ".d/caf\xe9.yaml")} << QStringList{};
    // Only the /run drop-in of that name is read, so l of the /usr/lib one is absent.
    QTest::newRow("the highest folder's drop-in of a name wins")
            << Tree{{lib + ".d/50.yaml", "k: lib\nl: 1\n"}, {"run/robot/params.yaml.d/50.yaml", "k: run\n"}} << ""
            << Entries{{"k", {"run"}}} << QStringList{"run/robot/params.yaml.d/50.yaml"} << QStringList{};
    QTest::newRow("an empty drop-in and a link to /dev/null mask their names")
            << Tree{{lib + ".d/1.yaml", "a: 1\n"},
                    {"etc/robot/params.yaml.d/1.yaml", ""},
                    {lib + ".d/2.yaml", "b: 1\n"},
                    {"etc/robot/params.yaml.d/2.yaml", "->/dev/null"},
                    {lib + ".d/3.yaml", "c: 1\n"}}
            << "" << Entries{{"c", {"1"}}} << QStringList{lib + ".d/3.yaml"} << QStringList{};
    // Only regular files ending in ".yaml" and not starting with a dot count; a folder among the
    // drop-ins is skipped, and folders inside are not walked.
    QTest::newRow("no backups, hidden files, other suffixes or folders")
            << Tree{{lib + ".d/x.yml", "a: 1\n"},   {lib + ".d/a.yaml~", "a: 2\n"},
                    {lib + ".d/.a.yaml", "a: 3\n"}, {lib + ".d/a.yaml.dpkg-old", "a: 4\n"},
                    {lib + ".d/d.yaml", "<dir>"},   {lib + ".d/x.yaml.d/y.yaml", "a: 5\n"},
                    {lib + ".d/ok.yaml", "b: 1\n"}}
            << "" << Entries{{"b", {"1"}}} << QStringList{lib + ".d/ok.yaml"} << QStringList{};
    // A plain file named like the drop-in folder is ignored, not an error.
    QTest::newRow("a file where the drop-in folder belongs")
            << Tree{{lib, "a: 1\n"}, {lib + ".d", "b: 1\n"}} << "" << Entries{{"a", {"1"}}} << QStringList{lib}
            << QStringList{};
    // The drop-in suffix comes from the name's last part, here ".robotrc", so b.yaml is not read.
    QTest::newRow("a name whose last part begins with a dot")
            << Tree{{"etc/robot/.robotrc.d/a.robotrc", "a: 1\n"}, {"etc/robot/.robotrc.d/b.yaml", "b: 1\n"}}
            << "name=robot/.robotrc" << Entries{{"a", {"1"}}} << QStringList{"etc/robot/.robotrc.d/a.robotrc"}
            << QStringList{};
    QTest::newRow("a suffix of the name's own")
            << Tree{{"etc/robot/params.conf.d/a.conf", "a: 1\n"}, {"etc/robot/params.conf.d/b.yaml", "b: 1\n"}}
            << "name=robot/params.conf" << Entries{{"a", {"1"}}} << QStringList{"etc/robot/params.conf.d/a.conf"}
            << QStringList{};
    // A dot in the folder part gives no suffix, so the drop-ins fall back to ".yaml".
    QTest::newRow("a dot at the end of the name's folder, none in its file")
            << Tree{{"etc/robot./params.d/a.yaml", "a: 1\n"}, {"etc/robot./params.d/b.conf", "b: 1\n"}}
            << "name=robot./params" << Entries{{"a", {"1"}}} << QStringList{"etc/robot./params.d/a.yaml"}
            << QStringList{};
    QTest::newRow("the user's layer, key by key, an empty file masking nothing")
            << Tree{{lib, "a: 1\nb: 1\n"},
                    {user, "b: 2\n"},
                    {"home/u/.config/robot/params.yaml.d/x.yaml", ""},
                    {"home/u/.config/robot/params.yaml.d/y.yaml", "c: 3\n"}}
            << "user" << Entries{{"a", {"1"}}, {"b", {"2"}}, {"c", {"3"}}}
            << QStringList{lib, user, "home/u/.config/robot/params.yaml.d/x.yaml",
                           "home/u/.config/robot/params.yaml.d/y.yaml"}
            << QStringList{"b " + user + ":1"};
    QTest::newRow("no user's layer unless asked") << Tree{{lib, "a: 1\n"}, {user, "a: 2\n"}} << ""
                                                  << Entries{{"a", {"1"}}} << QStringList{lib} << QStringList{};
    // Given files come after the user's, in the order named, so c from f2 beats f1's.
    QTest::newRow("files given, in order, after the user's")
            << Tree{{lib, "a: 1\nb: 1\nc: 1\n"}, {user, "a: 2\nb: 2\n"}, {"f1", "b: 3\nc: 3\n"}, {"f2", "c: 4\n"}}
            << "user file=f1 file=f2" << Entries{{"a", {"2"}}, {"b", {"3"}}, {"c", {"4"}}}
            << QStringList{lib, user, "f1", "f2"} << QStringList{"a " + user + ":1", "b f1:1", "c f2:1"};
    // Each held key is looked up as the prefix plus the key upper-cased with '-' made '_'
    // (max-speed → TST_LAYERS_MAX_SPEED); "[3, 4, 5]" gives three items, and TST_LAYERS_NOT_HELD
    // adds no key.
    QTest::newRow("the environment over keys held, and only those")
            << Tree{{lib, "max-speed: 1\ngains: [1, 2]\nname: x\n"}} << "env=TST_LAYERS_"
            << Entries{{"gains", {"3", "4", "5"}}, {"max-speed", {"2.5"}}, {"name", {"x"}}} << QStringList{lib}
            << QStringList{"max-speed environment:TST_LAYERS_MAX_SPEED", "gains environment:TST_LAYERS_GAINS",
                           "name " + lib + ":3"};
    QTest::newRow("origins: the winning line, CRLF, a byte-order mark, a comment line, NUL")
            << Tree{{lib, QByteArray("\xef\xbb\xbfk: 1\r\nj: 1\r\nk: 2\r\nl: 1\r\n# note: x\r\nn: v\0: w\nm: 1", 51)}}
            << "" << Entries{{"k", {"2"}}, {"j", {"1"}}, {"l", {"1"}}, {"# note", {"x"}}, {"n", {"v"}}, {"m", {"1"}}}
            << QStringList{lib} << QStringList{"k " + lib + ":3",      "j " + lib + ":2", "l " + lib + ":4",
                                               "# note " + lib + ":5", "n " + lib + ":6", "m " + lib + ":7"};
    // An empty name is accepted when a file is given: only that file is read.
    QTest::newRow("only files given") << Tree{{"f1", "a: 1\n"}} << "name= file=f1" << Entries{{"a", {"1"}}}
                                      << QStringList{"f1"} << QStringList{"a f1:1"};
}

void tst_Layers::rule()
{
    QFETCH(Tree, tree);
    QFETCH(QString, options);
    QFETCH(Entries, expected);
    QFETCH(QStringList, files);
    QFETCH(QStringList, origins);
    const QString root = makeTree(tree);
    // The user's layer is found from HOME; the relative XDG_CONFIG_HOME is set so the rows show it
    // does not move the user's file.
    qputenv("HOME", "/home/u");
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    // These are read only in rows that set env=TST_LAYERS_.
    qputenv("TST_LAYERS_MAX_SPEED", "2.5");
    qputenv("TST_LAYERS_GAINS", "[3, 4, 5]");
    qputenv("TST_LAYERS_NOT_HELD", "1");
    Layers layers;
    QVERIFY2(layers.load(configure(layers, root, options)), qPrintable(layers.errorString()));
    QCOMPARE(layers.reader().entries, expected);
    QStringList read;
    for (const QString &file : layers.files())
        read.append(file.mid(root.size() + 1));
    QCOMPARE(read, files);
    for (const QString &origin : origins) {
        // The last space splits off the origin, because keys such as "# note" hold spaces.
        const auto space = origin.lastIndexOf(QLatin1Char(' '));
        const plinto::yaml::Origin got = layers.origin(origin.left(space));
        const QString shown = got.variable.isEmpty()
                ? QStringLiteral("%1:%2").arg(got.fileName.mid(root.size() + 1)).arg(got.line)
                : QStringLiteral("environment:") + got.variable;
        QCOMPARE(shown, origin.mid(space + 1));
        QVERIFY(got.variable.isEmpty() || (got.fileName.isEmpty() && got.line == 0));
    }
    const plinto::yaml::Origin none = layers.origin(QStringLiteral("not held"));
    QVERIFY(none.fileName.isEmpty() && none.line == 0 && none.variable.isEmpty());
    // Without the environment, the store is one Reader's of the files read,
    // in order (where their names can be given to it as text).
    Reader one;
    bool named = true;
    for (const QString &file : layers.files())
        named = one.parse(file) && named;
    if (layers.environmentPrefix().isEmpty() && named)
        QCOMPARE(layers.reader().entries, one.entries);
}

void tst_Layers::failures_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");

    const QByteArray lib = "usr/lib/robot/params.yaml";
    // An empty tree: the second makeTree adds nothing to the first one's folder.
    const Tree good;
    const QString name = QStringLiteral("robot/params.yaml");
    // Load must report the FIFO rather than block opening it.
    QTest::newRow("a FIFO drop-in, never waited on")
            << Tree{{lib + ".d/f.yaml", "<fifo>"}} << "" << name << "params.yaml.d/f.yaml: it is not a regular file";
    QTest::newRow("a link to a device, never read")
            << Tree{{lib + ".d/z.yaml", "->/dev/zero"}} << "" << name << "z.yaml: it is not a regular file";
    QTest::newRow("the user's file a link to a device") << Tree{{"home/u/.config/robot/params.yaml", "->/dev/zero"}}
                                                        << "user" << name << "it is not a regular file";
    // A dangling link is an error, whereas a link to /dev/null is a mask.
    QTest::newRow("a dangling link") << Tree{{"etc/robot/params.yaml", "->nowhere"}} << "" << name
                                     << "etc/robot/params.yaml: a dangling symbolic link";
    // A folder in the main file's place is an error, unlike a folder among the drop-ins, which is
    // skipped.
    QTest::newRow("a folder where the main file belongs")
            << Tree{{"etc/robot/params.yaml", "<dir>"}} << "" << name << "etc/robot/params.yaml: it is a folder";
    QTest::newRow("a folder where the user's file belongs")
            << Tree{{"home/u/.config/robot/params.yaml", "<dir>"}} << "user" << name << "it is a folder";
    QTest::newRow("a .. part") << good << ""
                               << "../../etc/shadow"
                               << "may not hold a \"..\" part";
    QTest::newRow("an absolute name") << good << ""
                                      << "/etc/shadow"
                                      << "not absolute";
    // Without a given file, an empty name fails; compare the "only files given" row of rule_data.
    QTest::newRow("an empty name, no file given") << good << ""
                                                  << ""
                                                  << "the name is empty";
    QTest::newRow("no file name at the end") << good << ""
                                             << "robot/"
                                             << "does not end in a file name";
    // A given file that is missing fails, whereas missing layer files do not.
    QTest::newRow("a file given that is missing")
            << good << "file=missing.yaml" << name << "missing.yaml: No such file or directory";
    // TST_BAD_A is set to "a: b" in failures() and looked up because the first tree holds key a.
    QTest::newRow("a variable that reads as no value")
            << good << "env=TST_BAD_" << name << "the variable TST_BAD_A: a value may not hold a colon";
}

void tst_Layers::failures()
{
    QFETCH(Tree, tree);
    QFETCH(QString, options);
    QFETCH(QString, name);
    QFETCH(QString, error);
    qputenv("HOME", "/home/u");
    qputenv("TST_BAD_A", "a: b");
    // A load that went through, then the fault: the load fails, and what the
    // first one read stays.
    const QString root = makeTree(Tree{{"usr/lib/robot/params.yaml", "a: 1\n"}});
    Layers layers;
    configure(layers, root, QString());
    QVERIFY(layers.load(QStringLiteral("robot/params.yaml")));
    const QStringList files = layers.files();
    // The row's tree is added into the same root, over the first one.
    makeTree(tree, root);
    configure(layers, root, options);
    // The row's name is loaded, not configure's; a failed load must leave the earlier store, file
    // list and origins as they were.
    QVERIFY(!layers.load(name));
    QVERIFY2(layers.errorString().contains(error), qPrintable(layers.errorString()));
    QCOMPARE(layers.reader().entries, (Entries{{"a", {"1"}}}));
    QCOMPARE(layers.files(), files);
    QCOMPARE(layers.origin(QStringLiteral("a")).line, 1);
}

void tst_Layers::manyDropIns()
{
    Tree tree;
    // 10000 drop-ins and no main file; each sets k to its own number and adds one key of its own.
    for (int i = 0; i < 10000; ++i)
        tree.append({QByteArray("usr/lib/robot/params.yaml.d/") + QByteArray::number(i) + ".yaml",
                     "k: " + QByteArray::number(i) + "\nk" + QByteArray::number(i) + ": 1\n"});
    Layers layers;
    layers.setRoot(makeTree(tree));
    QVERIFY(layers.load(QStringLiteral("robot/params.yaml")));
    QCOMPARE(layers.files().size(), 10000);
    // 10000 keys of their own plus k.
    QCOMPARE(layers.reader().entries.size(), 10001);
    QCOMPARE(layers.reader().entryForKey(QStringLiteral("k")), QStringLiteral("9999")); // "9999.yaml" sorts last
    QVERIFY(layers.origin(QStringLiteral("k")).fileName.endsWith(QLatin1String("/9999.yaml")));
}

// Every file under the root, with its bytes.
static QMap<QString, QByteArray> filesUnder(const QString &root)
{
    QMap<QString, QByteArray> files;
    // QDir::Hidden takes dot-files too; a file that will not open is left out. The map keeps the
    // paths sorted, so the list of changes built from it is in path order.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName().mid(root.size() + 1), file.readAll());
    }
    return files;
}

void tst_Layers::changes_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QString>("options");     // as in rule, and "into=PATH" (under the root)
    QTest::addColumn<QStringList>("script");  // "set KEY=VALUE", "remove KEY"
    QTest::addColumn<QStringList>("written"); // the files changed or made, under the root
    QTest::addColumn<QString>("refusal");     // a part of the reason; empty where it is taken

    const QByteArray etc = "etc/robot/params.yaml";
    const QByteArray lib = "usr/lib/robot/params.yaml";
    const QByteArray user = "home/u/.config/robot/params.yaml";
    // The drop-in of /etc where the editor puts a value whose source it will not edit.
    const QString override = QStringLiteral("etc/robot/params.yaml.d/override.yaml");
    // The value's origin is a file of /etc, so that file is edited in place.
    QTest::newRow("in place, where the value comes from")
            << Tree{{lib, "k: 1\nx: 1\n"}, {etc + ".d/50-site.yaml", "k: 2\n"}} << "" << QStringList{"set k=3"}
            << QStringList{etc + ".d/50-site.yaml"} << "";
    // A main file in /etc would hide the vendor's whole, x with it (see "the highest main file
    // wins whole"), so a drop-in is made instead.
    QTest::newRow("the vendor's file not hidden: a drop-in, no main file in /etc")
            << Tree{{lib, "k: 1\nx: 1\n"}} << "" << QStringList{"set k=3"} << QStringList{override} << "";
    // An override.yaml in /etc would mask the lower one of that name, so the next free name is
    // taken.
    QTest::newRow("a drop-in named as a lower one: another name")
            << Tree{{lib + ".d/override.yaml", "x: 1\n"}} << "" << QStringList{"set k=3"}
            << QStringList{"etc/robot/params.yaml.d/override_2.yaml"} << "";
    QTest::newRow("the main file of /etc, where it is read and nothing after holds the key")
            << Tree{{etc, "a: 1\n"}, {lib + ".d/10-a.yaml", "b: 1\n"}} << "" << QStringList{"set k=3"}
            << QStringList{etc} << "";
    // override.yaml sorts after 10-a.yaml ('o' after '1'), so the new value outranks the lower
    // drop-in.
    QTest::newRow("a drop-in after the lower drop-in that holds the key")
            << Tree{{etc, "k: 1\n"}, {lib + ".d/10-a.yaml", "k: 2\n"}} << "" << QStringList{"set k=3"}
            << QStringList{override} << "";
    // "zz.yaml" sorts after "override.yaml", so a write there would be hidden.
    QTest::newRow("a lower drop-in read after the one written: refused")
            << Tree{{lib + ".d/zz.yaml", "k: 2\n"}} << "" << QStringList{"set k=3"} << QStringList{}
            << "would still come from ROOT/usr/lib/robot/params.yaml.d/zz.yaml:1, read after ROOT/" + override
                    + ": name that file with --into ROOT/usr/lib/robot/params.yaml.d/zz.yaml";
    // The editor here runs without the user's layer, while `all` in changes() reads it, so the
    // user's value would still show.
    QTest::newRow("the user's file, not written: refused")
            << Tree{{lib, "k: 1\n"}, {user, "k: 2\n"}} << "" << QStringList{"set k=3"} << QStringList{}
            << "would still come from ROOT/" + user + ":1, read after ROOT/" + override
                    + ": set it in the user's layer with --user";
    QTest::newRow("the user's file, written") << Tree{{lib, "k: 1\n"}, {user, "j: 0\nk: 2\n"}} << "user"
                                              << QStringList{"set k=3"} << QStringList{user} << "";
    QTest::newRow("the user's file made")
            << Tree{{lib, "k: 1\n"}} << "user" << QStringList{"set k=3"} << QStringList{user} << "";
    QTest::newRow("a file given: refused")
            << Tree{{lib, "k: 1\n"}, {"f.yaml", "k: 2\n"}} << "file=f.yaml" << QStringList{"set k=3"} << QStringList{}
            << "would still come from ROOT/f.yaml:1";
    QTest::newRow("a variable: refused") << Tree{{lib, "k: 1\n"}} << "env=TST_CHANGE_" << QStringList{"set k=3"}
                                         << QStringList{} << "would still come from the variable TST_CHANGE_K";
    // b.yaml is read last, so it is the file edited.
    QTest::newRow("only files of /etc hold it: always settable")
            << Tree{{etc + ".d/a.yaml", "k: 1\n"}, {etc + ".d/b.yaml", "k: 2\n"}} << "" << QStringList{"set k=3"}
            << QStringList{etc + ".d/b.yaml"} << "";
    QTest::newRow("into a file it reads") << Tree{{lib, "k: 1\n"}} << QString::fromLatin1("into=" + lib)
                                          << QStringList{"set k=3"} << QStringList{lib} << "";
    QTest::newRow("into a new main file of /etc over the vendor's: refused")
            << Tree{{lib, "k: 1\n"}} << QString::fromLatin1("into=" + etc) << QStringList{"set k=3"} << QStringList{}
            << "is no file of the configuration that a change would show in";
    // The j refusal stops the script; since nothing is saved, the k change taken before is never
    // written either.
    QTest::newRow("several changes, one refused: none written")
            << Tree{{lib, "k: 1\n"}, {user, "j: 2\n"}} << "" << QStringList{"set k=3", "set j=4"} << QStringList{}
            << "key \"j\" would still come from";
    // Every /etc file holding k loses it, and the /usr/lib value shows again; changes() works out
    // that value from the layers below.
    QTest::newRow("remove from every file of /etc")
            << Tree{{lib, "k: 1\nx: 0\n"}, {etc + ".d/a.yaml", "k: 2\nx: 1\n"}, {etc + ".d/b.yaml", "k: 3\n"}} << ""
            << QStringList{"remove k"} << QStringList{etc + ".d/a.yaml", etc + ".d/b.yaml"} << "";
    // a.yaml in /usr/lib is read after the /etc main file, so removing k from /etc changes
    // nothing.
    QTest::newRow("remove where a later file gives the value: refused")
            << Tree{{etc, "k: 2\n"}, {lib + ".d/a.yaml", "k: 3\n"}} << "" << QStringList{"remove k"} << QStringList{}
            << QString::fromLatin1("comes from ROOT/usr/lib/robot/params.yaml.d/a.yaml:1, read after ROOT/" + etc
                                   + ": removing it there would change nothing");
    QTest::newRow("remove of a key no file of /etc holds: refused")
            << Tree{{lib, "k: 1\n"}} << "" << QStringList{"remove k"} << QStringList{} << "is in no file of ROOT/etc";
}

// A change taken shows, in the merged store, and every other key keeps its
// items; only the files named change; a refusal changes no file.
void tst_Layers::changes()
{
    QFETCH(Tree, tree);
    QFETCH(QString, options);
    QFETCH(QStringList, script);
    QFETCH(QStringList, written);
    QFETCH(QString, refusal);
    const QString root = makeTree(tree);
    qputenv("HOME", "/home/u");
    // Empty, so the user's file is the one under HOME's .config.
    qputenv("XDG_CONFIG_HOME", "");
    // Read only by the row with env=TST_CHANGE_.
    qputenv("TST_CHANGE_K", "9");
    Layers layers;
    const QString name = configure(layers, root, options);
    // A copy sharing the settings, with the user's layer on, so the merged store is checked as
    // programs see it.
    Layers all = layers; // as programs read it: the user's layer too
    all.setUserLayer(true);
    QVERIFY(all.load(name));
    const Entries before = all.reader().entries;
    const QMap<QString, QByteArray> filesBefore = filesUnder(root);

    plinto::yaml::LayersEditor editor;
    // The editor works from `layers`, which has the user's layer only where the row says "user".
    QVERIFY2(editor.load(layers, name), qPrintable(editor.errorString()));
    const auto into = options.indexOf(QLatin1String("into="));
    // The path runs from after "into=" to the next space.
    if (into >= 0)
        editor.setTargetFile(root + QLatin1Char('/') + options.mid(into + 5).section(QLatin1Char(' '), 0, 0));
    Entries expected = before;
    QString why;
    for (const QString &step : script) {
        // "set k=3" gives k; "remove k" gives k too, as it has no '='.
        const QString key = step.section(QLatin1Char(' '), 1).section(QLatin1Char('='), 0, 0);
        const QString value = step.section(QLatin1Char('='), 1);
        const bool taken = step.startsWith(QLatin1String("set")) ? editor.setEntryForKey(key, value)
                                                                 : editor.removeEntryForKey(key);
        if (!taken) {
            // The key goes in front so a refusal can be matched by key, as in the "several
            // changes" row.
            why = QStringLiteral("key \"%1\" ").arg(key) + editor.errorString();
            break;
        }
        // Only sets are known here; what a removal leaves is found after the save, from the lower
        // layers.
        if (step.startsWith(QLatin1String("set")))
            expected.insert(key, {value});
    }
    if (!refusal.isEmpty()) {
        // The row's refusal names the root as "ROOT"; it is replaced by the real one before
        // matching.
        QVERIFY2(why.contains(QString(refusal).replace(QLatin1String("ROOT"), root)), qPrintable(why));
        // A refusal leaves every byte under the root as it was, and nothing is saved.
        QCOMPARE(filesUnder(root), filesBefore);
        return;
    }
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY2(editor.save(), qPrintable(editor.errorString()));
    const QMap<QString, QByteArray> filesAfter = filesUnder(root);
    QStringList changed;
    for (auto file = filesAfter.cbegin(); file != filesAfter.cend(); ++file) {
        // A file counts as written when its bytes changed or it is new.
        if (filesBefore.value(file.key()) != file.value() || !filesBefore.contains(file.key()))
            changed.append(file.key());
    }
    QCOMPARE(changed, written);
    QVERIFY(all.load(name));
    if (script.first().startsWith(QLatin1String("remove"))) {
        // `lower` copies `all`'s settings; with the written files deleted, its load shows what the
        // layers below give for the key.
        Layers lower = all; // the key as the layers below give it
        for (const QString &file : written)
            QVERIFY(QFile::remove(root + QLatin1Char('/') + file));
        QVERIFY(lower.load(name));
        const QString key = script.first().section(QLatin1Char(' '), 1);
        // A key the lower layers still hold takes their items; otherwise it leaves the store.
        if (lower.reader().entries.contains(key))
            expected.insert(key, lower.reader().listEntryForKey(key));
        else
            expected.remove(key);
    }
    QCOMPARE(all.reader().entries, expected);
}

// Runs the tests with a QCoreApplication, no GUI.
QTEST_GUILESS_MAIN(tst_Layers)
#include "tst_layers.moc"
