#include "Installer.h"

#include "InstallerHead.h"

#include <QCryptographicHash>

#include <cstring>
#include <stdexcept>

namespace {

constexpr int kBlock = 512;

void PutOctal(char *field, int width, qint64 value) {
    // width - 1 digits and a NUL, as tar writes its numbers.
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(width - 1, '0');
    std::memcpy(field, digits.constData(), size_t(width - 1));
}

// One regular file of a ustar archive: its header block and its content padded to whole blocks.
QByteArray TarEntry(const QByteArray &name, const QByteArray &content) {
    QByteArray header(kBlock, '\0');
    char *h = header.data();
    std::memcpy(h, name.constData(), size_t(std::min<qsizetype>(name.size(), 99)));
    PutOctal(h + 100, 8, 0644); // mode
    PutOctal(h + 108, 8, 0);    // uid
    PutOctal(h + 116, 8, 0);    // gid
    PutOctal(h + 124, 12, content.size());
    PutOctal(h + 136, 12, 1700000000); // a fixed time: the same release gives the same bytes
    h[156] = '0';                      // regular file
    std::memcpy(h + 257, "ustar", 6);
    std::memcpy(h + 263, "00", 2);
    std::memset(h + 148, ' ', 8); // the checksum counts its own field as blanks
    unsigned sum = 0;
    for (const char c : header)
        sum += uchar(c);
    PutOctal(h + 148, 7, sum);
    QByteArray entry = header + content;
    entry.append(QByteArray((kBlock - content.size() % kBlock) % kBlock, '\0'));
    return entry;
}

} // namespace

QByteArray InstallerFile(const QString &version, const QString &notes) {
    const QByteArray release = "DUKAPO " + version.toUtf8() + '\n' + notes.toUtf8() + '\n';
    QByteArray file(kInstallerHead); // ends with its payload marker line
    file += TarEntry("RELEASE.txt", release);
    file += QByteArray(2 * kBlock, '\0'); // end of archive
    return file;
}

TInstallerDamage InstallerDamageNamed(const QString &name) {
    if (name == QLatin1String("none"))
        return TInstallerDamage::None;
    if (name == QLatin1String("corrupt"))
        return TInstallerDamage::Corrupt;
    if (name == QLatin1String("short"))
        return TInstallerDamage::Short;
    throw std::invalid_argument("installer damage is none, corrupt or short, not " + name.toStdString());
}

QByteArray Damaged(QByteArray installer, TInstallerDamage damage) {
    switch (damage) {
    case TInstallerDamage::None:
        break;
    case TInstallerDamage::Corrupt:
        installer[installer.size() - 3 * kBlock] ^= 0x20;
        break;
    case TInstallerDamage::Short:
        installer.truncate(installer.size() / 2);
        break;
    }
    return installer;
}

QString Sha256Hex(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
