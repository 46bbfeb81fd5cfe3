/*
 * Tests the autostart helpers against a temporary config folder chosen through XDG_CONFIG_HOME, so
 * no real user entry is touched. The round-trip test writes an entry and checks its exact
 * desktop-file text, overwrites it, removes it twice and checks the set state at each step. The
 * remaining tests cover how an entry marked hidden is read, which folder the path resolves to for
 * set, unset and relative config homes, and how the Exec line quotes and escapes each word of a
 * command.
 */
#include "Autostart.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kEntry = QStringLiteral("青禾触屏软件");

// Sets or clears one environment variable for the life of the object.
class TScopedEnv {
public:
    // had_ records whether the variable existed at all, so the destructor can tell "was unset"
    // apart from "was set to an empty value".
    TScopedEnv(const char *name, const QString &value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
        // A null QString means "clear the variable"; an empty but non-null string sets it to an
        // empty value instead.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    // Restores the exact earlier state, unsetting the variable again if it did not exist before.
    ~TScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

} // namespace

TEST(Autostart, EntryRoundTrip) {
    QTemporaryDir config;
    TScopedEnv xdg("XDG_CONFIG_HOME", config.path());
    // The file name is the entry name plus ".desktop" inside the autostart folder of the config
    // home.
    const QString path = config.path() + QStringLiteral("/autostart/青禾触屏软件.desktop");
    ASSERT_EQ(AutostartEntryPath(kEntry), path);
    EXPECT_FALSE(IsAutostartSet(kEntry));

    ASSERT_TRUE(SetAutostart(kEntry, {QStringLiteral("/opt/till/DUKAPO")}));
    EXPECT_TRUE(IsAutostartSet(kEntry));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("[Desktop Entry]\n"
                                                                "Type=Application\n"
                                                                "Name=青禾触屏软件\n"
                                                                "Exec=\"/opt/till/DUKAPO\"\n"
                                                                "Terminal=false\n"
                                                                "X-GNOME-Autostart-enabled=true\n"));
    file.close();

    // Setting an entry that already exists, with a different command, is expected to succeed and
    // leave it set.
    ASSERT_TRUE(SetAutostart(kEntry, {QStringLiteral("/opt/other/DUKAPO")}));
    EXPECT_TRUE(IsAutostartSet(kEntry));

    EXPECT_TRUE(RemoveAutostart(kEntry));
    EXPECT_FALSE(IsAutostartSet(kEntry));
    EXPECT_FALSE(QFile::exists(path));
    // Removing an entry that is already gone still counts as success.
    EXPECT_TRUE(RemoveAutostart(kEntry)) << "nothing left to remove";
}

TEST(Autostart, HiddenEntryIsNotSet) {
    QTemporaryDir config;
    TScopedEnv xdg("XDG_CONFIG_HOME", config.path());
    ASSERT_TRUE(QDir().mkpath(config.path() + QStringLiteral("/autostart")));
    QFile file(AutostartEntryPath(kEntry));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Hand-written entry with Hidden=true: a file that is present but hidden is expected not to
    // count as set.
    file.write("[Desktop Entry]\nType=Application\nExec=/opt/till/DUKAPO\nHidden=true\n");
    file.close();
    EXPECT_FALSE(IsAutostartSet(kEntry));
}

TEST(Autostart, EntryFolderFollowsTheConfigHome) {
    QTemporaryDir home;
    TScopedEnv homeEnv("HOME", home.path());
    struct Case {
        const char *what;
        QString xdg;
        QString folder;
    };
    // Only an absolute XDG_CONFIG_HOME is followed; unset or relative values fall back to
    // HOME/.config.
    const Case cases[] = {
        {"XDG_CONFIG_HOME set", QStringLiteral("/srv/config"), QStringLiteral("/srv/config/autostart/")},
        {"XDG_CONFIG_HOME unset", QString(), home.path() + QStringLiteral("/.config/autostart/")},
        {"XDG_CONFIG_HOME relative", QStringLiteral("config"), home.path() + QStringLiteral("/.config/autostart/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(AutostartEntryPath(QStringLiteral("till")), c.folder + QStringLiteral("till.desktop"));
    }
}

TEST(Autostart, ExecLineQuotesEveryWord) {
    struct Case {
        QStringList command;
        QString exec;
    };
    // Every word is wrapped in double quotes. "%" is doubled; a quote, "$" or backtick gets a
    // backslash, and then every backslash is doubled, so a quote ends up as \\" and a lone
    // backslash as four backslashes.
    const Case cases[] = {
        {{QStringLiteral("/opt/till/DUKAPO")}, QStringLiteral(R"("/opt/till/DUKAPO")")},
        {{QStringLiteral("/opt/my till/DUKAPO")}, QStringLiteral(R"("/opt/my till/DUKAPO")")},
        {{QStringLiteral("/opt/100%/DUKAPO")}, QStringLiteral(R"("/opt/100%%/DUKAPO")")},
        {{QStringLiteral(R"(/opt/a"b$c`d/DUKAPO)")}, QStringLiteral(R"("/opt/a\\"b\\$c\\`d/DUKAPO")")},
        {{QStringLiteral(R"(/opt/back\slash)")}, QStringLiteral(R"("/opt/back\\\\slash")")},
        {{QStringLiteral("env"), QStringLiteral("DUKAPO_HOME=/srv/青禾"), QStringLiteral("/opt/till/DUKAPO")},
         QStringLiteral(R"("env" "DUKAPO_HOME=/srv/青禾" "/opt/till/DUKAPO")")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopExecLine(c.command), c.exec) << c.command.join(QLatin1Char(' ')).toStdString();
}
