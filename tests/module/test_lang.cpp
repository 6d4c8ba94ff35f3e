// The language dispatcher and the translation file of the widgets.

#include "platform/lang/LangDispatcher.h"
#include "platform/lang/Localizer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using tavro::lang::LangDispatcher;
using tavro::lang::Localizer;
using tavro::lang::LocalizerError;

namespace {

// Checks the change notices of the language dispatcher and the way the localizer reads a sectioned
// key=value file. The localizer tests write raw bytes to a temporary folder, load the path, pick a
// language index and activate; only then do translations replace the built-in texts. Raw bytes
// leave encoding and line ends to the test. The file name is fixed, so a second write in the same
// folder replaces the first.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is flushed and closed when f goes out of scope, so it is complete before the caller
    // loads it.
    f.write(bytes);
    return path;
}

} // namespace

TEST(LangDispatcherTest, SettingALanguageTellsListenersOnlyOnAChange)
{
    LangDispatcher d;
    d.setLanguageNames({"Portuguese", "Spanish", "English"});
    EXPECT_EQ(d.activeLanguage(), 1);
    // Languages count from 1 here: 3 is the last of the three names and 4 has none.
    EXPECT_EQ(d.languageName(3), QStringLiteral("English"));
    EXPECT_EQ(d.languageName(4), QString());

    QList<int> told;
    const int id = d.addListener([&](int language) { told.append(language); });
    // Starting from 1, the calls 1, 3, 3, 7 change the value twice, so the listener hears 3 and 7.
    d.setActiveLanguage(1); // already active
    d.setActiveLanguage(3);
    d.setActiveLanguage(3);
    d.setActiveLanguage(7); // not validated
    EXPECT_EQ(told, (QList<int>{3, 7}));
    EXPECT_EQ(d.property("activeLanguage").toInt(), 7);

    d.removeListener(id);
    // This is a real change, but the listener is gone, so the count stays at 2.
    d.setActiveLanguage(2);
    EXPECT_EQ(told.size(), 2);
}

TEST(LocalizerTest, SectionsAreLanguagesInFileOrderAndTranslateOnlyWhenActive)
{
    QTemporaryDir dir;
    // One file mixes a byte order mark, a comment, both kinds of line end, blanks around the
    // equals sign and an empty line; none of them may end up in a name or text.
    const QString path = writeFile(dir,
                                   "\xEF\xBB\xBF; widget texts\n"
                                   "[Inglês]\r\n"
                                   "Group By Box=Drag a column here\r\n"
                                   "[Português]\n"
                                   "Group By Box = Arraste um cabeçalho de coluna aqui\n"
                                   "\n"
                                   "Cancel=Cancelar\n"
                                   "[Español]\n"
                                   "Cancel=Cancelar\n");
    Localizer l;
    l.load(path);
    EXPECT_EQ(l.languageNames(), (QStringList{QStringLiteral("Inglês"), QStringLiteral("Português"), QStringLiteral("Español")}));

    // The localizer counts from 0, unlike the dispatcher, so 1 picks the second section,
    // Português.
    l.setLanguageIndex(1);
    EXPECT_EQ(l.translate(QStringLiteral("Cancel")), QStringLiteral("Cancel")); // not active yet
    // The static lookup follows whichever localizer is active and returns the text it was asked
    // for when there is none.
    EXPECT_EQ(Localizer::text(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
    l.activate();
    EXPECT_EQ(l.translate(QStringLiteral("Group By Box")), QStringLiteral("Arraste um cabeçalho de coluna aqui"));
    EXPECT_EQ(Localizer::text(QStringLiteral("Cancel")), QStringLiteral("Cancelar"));
    EXPECT_EQ(l.translate(QStringLiteral("OK")), QStringLiteral("OK")); // no translation: built-in text
    l.deactivate();
    EXPECT_EQ(Localizer::text(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
}

TEST(LocalizerTest, LanguageIndexIsClampedToTheFilesLanguages)
{
    QTemporaryDir dir;
    Localizer l;
    l.load(writeFile(dir, "[Only]\nCancel=Annuler\n"));
    // With one language the highest index is 0, so 1 becomes 0. Below the range, -5 becomes -1,
    // which selects no language and leaves texts untranslated even when active.
    l.setLanguageIndex(1);
    EXPECT_EQ(l.languageIndex(), 0);
    l.setLanguageIndex(-5);
    EXPECT_EQ(l.languageIndex(), -1);
    l.activate();
    EXPECT_EQ(l.translate(QStringLiteral("Cancel")), QStringLiteral("Cancel"));

    // Without any section the upper bound itself is -1, so even a positive index selects nothing.
    Localizer empty;
    empty.load(writeFile(dir, "; nothing yet\n"));
    empty.setLanguageIndex(1);
    EXPECT_EQ(empty.languageIndex(), -1);
}

TEST(LocalizerTest, LatinOneFileIsRead)
{
    QTemporaryDir dir;
    Localizer l;
    // The byte EA followed by a plain letter is not valid UTF-8, so the reader has to take the
    // file as Latin-1 to get the accents right.
    l.load(writeFile(dir, "[Portugu\xEAs]\nCancel=Cancelar opera\xE7\xE3o\n"));
    l.setLanguageIndex(0);
    l.activate();
    EXPECT_EQ(l.translate(QStringLiteral("Cancel")), QStringLiteral("Cancelar operação"));
}

TEST(LocalizerTest, UnreadableOrMalformedFileRaisesAndKeepsWhatWasLoaded)
{
    QTemporaryDir dir;
    Localizer l;
    l.load(writeFile(dir, "[A]\nx=y\n"));
    // The section name made of a single blank counts as empty, so names are trimmed before they
    // are checked.
    const struct {
        const char* what;
        QByteArray bytes;
    } bad[] = {
        {"text outside a section", "x=y\n[A]\n"},
        {"line without '='", "[A]\njust text\n"},
        {"unclosed section", "[A\nx=y\n"},
        {"empty section name", "[ ]\nx=y\n"},
        {"empty key", "[A]\n=y\n"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        // The bad bytes overwrite the file that was loaded before, so the surviving language list
        // comes from memory and not from disk.
        EXPECT_THROW(l.load(writeFile(dir, c.bytes)), LocalizerError);
        EXPECT_EQ(l.languageNames(), QStringList{QStringLiteral("A")});
    }
    // A folder where the file should be cannot be read.
    const QString folder = dir.filePath(QStringLiteral("sub"));
    // A folder exists but cannot be read as a file, while the next path does not exist at all;
    // both give the same error type as malformed content.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_THROW(l.load(folder), LocalizerError);
    EXPECT_THROW(l.load(dir.filePath(QStringLiteral("missing.ini"))), LocalizerError);
}
