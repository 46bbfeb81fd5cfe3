/*
 * Writes, removes and checks an XDG autostart desktop entry whose file name comes from the given
 * name. SetAutostart builds the Exec value by quoting each command word and then applying the
 * desktop-entry escapes to the whole value. It writes the entry through QSaveFile, so the new
 * entry appears only when commit succeeds. IsAutostartSet treats the entry as set unless it cannot
 * be opened or has a Hidden=true line.
 */
#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString ConfigHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME counts; an empty or relative value falls back to ~/.config.
    if (QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// A word inside double quotes: ", `, $ and \ take a backslash; "%" is doubled so it is no field code.
QString QuotedWord(const QString &word) {
    QString quoted = QStringLiteral("\"");
    // Example: the word a$b%c becomes "a\$b%%c", including the surrounding quotes.
    for (const QChar c : word) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    return quoted + u'"';
}

// The escapes of every string value of a desktop entry, applied last.
QString EscapedValue(const QString &text) {
    QString escaped;
    for (const QChar c : text) {
        // Only backslash, newline, tab and carriage return are escaped; every other character is
        // copied unchanged.
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

QString AutostartEntryPath(const QString &name) {
    QString fileName = name;
    // A slash would name a subfolder, so it becomes an underscore: "a/b" gives a_b.desktop.
    fileName.replace(QLatin1Char('/'), QLatin1Char('_'));
    return ConfigHome() + QStringLiteral("/autostart/") + fileName + QStringLiteral(".desktop");
}

QString DesktopExecLine(const QStringList &command) {
    QStringList words;
    for (const QString &word : command)
        words << QuotedWord(word);
    // Quoting runs first and the value escapes last, so a backslash added by quoting is doubled
    // again: the word a\b ends up as "a\\\\b".
    return EscapedValue(words.join(QLatin1Char(' ')));
}

bool SetAutostart(const QString &name, const QStringList &command) {
    const QString path = AutostartEntryPath(name);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // The entry is written to a temporary file and replaces the old one only on commit, so a
    // failed write leaves any earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(EscapedValue(name), DesktopExecLine(command));
    file.write(entry.toUtf8());
    return file.commit();
}

bool RemoveAutostart(const QString &name) {
    QFile file(AutostartEntryPath(name));
    // A missing entry counts as already removed.
    return !file.exists() || file.remove();
}

bool IsAutostartSet(const QString &name) {
    QFile file(AutostartEntryPath(name));
    // An entry that cannot be opened counts as not set.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!file.atEnd())
        if (file.readLine().trimmed() == "Hidden=true")
            return false;
    return true;
}
